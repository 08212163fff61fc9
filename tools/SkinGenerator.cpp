// Draws the two skins of the editor, "nevy" (a cool grey/blue unit) and "amok" (a warm
// cream/black one), and writes them as the files the editor reads:
//
//   <out>/skins/<skin>/gui_layout.json and one PNG per element
//   <out>/configs/gui_controls.json (knob picture angles, needle geometry per skin)
//
// Both skins share one layout on the 2776 x 1372 canvas. Every element name the editor
// recognises is placed here; knob scales are drawn at the angles the knob table maps the
// parameter values to, so the pictures and the code cannot disagree.
//
// Usage: OrvaneSkinGenerator <output folder>

#include "session/ParameterLayout.h"
#include "gui/editor/EditorTables.h"
#include "gui/skin/KnobTable.h"
#include "gui/skin/SelectorTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

using namespace juce;
namespace og = orvane::gui;

namespace
{
// Every coordinate in this file is a pixel on this canvas, and the faceplate picture is exactly
// this size. Two 96-pixel ears at the sides plus an 8-pixel margin leave the sections from x 104
// to 2672. Row one runs from y 136 to 716 and row two from 728 to 1308, just above the brand strip
// at 1316.
constexpr int kCanvasW = 2776;
constexpr int kCanvasH = 1372;
// Used for the quarter turn of the skin note and the half-circle arcs; polar() itself takes
// degrees.
constexpr float kPi = MathConstants<float>::pi;
// Label heights of the switch buttons and the choice buttons, lit or not.
constexpr float kButtonTextHeight = 14.0f;
constexpr float kChoiceButtonTextHeight = 15.0f;

//==============================================================================
// Parameter ranges, taken from the plug-in's own parameter layout.
struct RangeHost : public AudioProcessor
{
    // The host has no buses and processes nothing. It exists only so an
    // AudioProcessorValueTreeState can be built from the plug-in's parameter layout. The knob
    // scales then convert each printed value to the normalised 0..1 position that the knob table
    // maps to an angle.
    RangeHost() : AudioProcessor (BusesProperties()) {}
    const String getName() const override { return "ranges"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (AudioBuffer<float>&, MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const String getProgramName (int) override { return "default"; }
    void changeProgramName (int, const String&) override {}
    void getStateInformation (MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

//==============================================================================
struct Palette
{
    // Prefixes every element name written to the layout (for example "nevy-input-gain-knob") and
    // names the skin's output folder, so the two palettes never share a file.
    String skin;
    // Switches the light and dark variants of several effects: which way the engraving copy is
    // offset, the grain seed and strength, and the alpha of shadows, socket rims and the preset
    // rail.
    bool lightPlate = false;
    Colour plateTop, plateBottom, grainLight, grainDark;
    Colour sectionFill, sectionEdgeLight, sectionEdgeDark;
    Colour headerFill, headerText, headerNumber;
    Colour legend, legendEngrave, scale, accent;
    Colour knobSkirt, knobSkirtEdge, knobCapLight, knobCapDark, knobPointer, knobGroove, knobRing;
    Colour buttonTop, buttonBottom, buttonText, buttonEdge;
    Colour litTop, litBottom, litText, litGlow;
    Colour ledGreen, ledYellow, ledRed, ledAmber, ledPower, ledBezel;
    Colour vuFace, vuFaceCentre, vuInk, vuRed, needle;
    Colour earFill, earEdge, handleLight, handleDark, screw;
    Colour bayFill;
    float vuNeedleStartDeg = -48.0f; // needle direction at the minimum, clockwise from up
    // The needle travels from vuNeedleStartDeg to start plus this swing, so the nevy scale spans
    // -48 to +48 degrees. vuConfig reports the swing as maxAngleDeg with zero as the minimum,
    // measured from the needle picture's own angle.
    float vuSwingDeg = 96.0f;
    String fontName;
};

// Sets every colour explicitly, so nothing depends on Palette's default-constructed colours. The
// needle geometry repeats the field defaults.
Palette nevyPalette (const String& fontName)
{
    Palette p;
    p.skin = "nevy";
    p.lightPlate = false;
    p.plateTop = Colour (0xFF4D5866);
    p.plateBottom = Colour (0xFF3A434F);
    p.grainLight = Colour (0xFFFFFFFF);
    p.grainDark = Colour (0xFF000000);
    p.sectionFill = Colour (0xFF45505D);
    p.sectionEdgeLight = Colour (0xFF66727F);
    p.sectionEdgeDark = Colour (0xFF232A33);
    p.headerFill = Colour (0xFF262D36);
    p.headerText = Colour (0xFFE9EEF4);
    p.headerNumber = Colour (0xFF7DB6EC);
    p.legend = Colour (0xFFE6EBF1);
    p.legendEngrave = Colour (0xFF1A1F26);
    p.scale = Colour (0xFFC5CED9);
    p.accent = Colour (0xFF7DB6EC);
    p.knobSkirt = Colour (0xFF1D232B);
    p.knobSkirtEdge = Colour (0xFF48525E);
    p.knobCapLight = Colour (0xFFEDF1F5);
    p.knobCapDark = Colour (0xFF8A94A0);
    p.knobPointer = Colour (0xFFFFFFFF);
    p.knobGroove = Colour (0xFF1B2330);
    p.knobRing = Colour (0xFFB3BDC8);
    p.buttonTop = Colour (0xFF3A434E);
    p.buttonBottom = Colour (0xFF252C35);
    p.buttonText = Colour (0xFFC9D2DC);
    p.buttonEdge = Colour (0xFF14181D);
    p.litTop = Colour (0xFFC9E6FF);
    p.litBottom = Colour (0xFF6FB3F0);
    p.litText = Colour (0xFF0B1826);
    p.litGlow = Colour (0xFF7CC4FF);
    p.ledGreen = Colour (0xFF3DFF86);
    p.ledYellow = Colour (0xFFFFD84A);
    p.ledRed = Colour (0xFFFF3B30);
    p.ledAmber = Colour (0xFFFFB02E);
    p.ledPower = Colour (0xFF5CC2FF);
    p.ledBezel = Colour (0xFF151A20);
    p.vuFace = Colour (0xFFDCE7F1);
    p.vuFaceCentre = Colour (0xFFF4F8FB);
    p.vuInk = Colour (0xFF18202A);
    p.vuRed = Colour (0xFFD0342C);
    p.needle = Colour (0xFF10151B);
    p.earFill = Colour (0xFF343C47);
    p.earEdge = Colour (0xFF1E242C);
    p.handleLight = Colour (0xFFD5DBE2);
    p.handleDark = Colour (0xFF6E7883);
    p.screw = Colour (0xFFB9C1CA);
    p.bayFill = Colour (0xFF1B2028);
    p.vuNeedleStartDeg = -48.0f;
    p.vuSwingDeg = 96.0f;
    p.fontName = fontName;
    return p;
}

// The light-plate palette. It differs from nevy in lightPlate, in every colour and in a wider
// needle swing of 104 degrees starting at -52, so its VU scale spans -52 to +52.
Palette amokPalette (const String& fontName)
{
    Palette p;
    p.skin = "amok";
    p.lightPlate = true;
    p.plateTop = Colour (0xFFEFE6CF);
    p.plateBottom = Colour (0xFFDDD1B3);
    p.grainLight = Colour (0xFFFFFFFF);
    p.grainDark = Colour (0xFF6B5B3A);
    p.sectionFill = Colour (0xFFE7DCC0);
    p.sectionEdgeLight = Colour (0xFFFBF5E4);
    p.sectionEdgeDark = Colour (0xFFA99A78);
    p.headerFill = Colour (0xFF1C1A17);
    p.headerText = Colour (0xFFF0E7D0);
    p.headerNumber = Colour (0xFFE58A2E);
    p.legend = Colour (0xFF1E1B17);
    p.legendEngrave = Colour (0xFFFFFBF0);
    p.scale = Colour (0xFF2B2620);
    p.accent = Colour (0xFFC4621B);
    p.knobSkirt = Colour (0xFF111010);
    p.knobSkirtEdge = Colour (0xFF3A3631);
    p.knobCapLight = Colour (0xFF4A4540);
    p.knobCapDark = Colour (0xFF0B0A09);
    p.knobPointer = Colour (0xFFF3E6C4);
    p.knobGroove = Colour (0xFFF3E6C4);
    p.knobRing = Colour (0xFFB8925A);
    p.buttonTop = Colour (0xFFF4ECD8);
    p.buttonBottom = Colour (0xFFCFC2A2);
    p.buttonText = Colour (0xFF2A2520);
    p.buttonEdge = Colour (0xFF6F6250);
    p.litTop = Colour (0xFFFFE2A8);
    p.litBottom = Colour (0xFFFF9F2E);
    p.litText = Colour (0xFF2A1500);
    p.litGlow = Colour (0xFFFFA53A);
    p.ledGreen = Colour (0xFF86FF4E);
    p.ledYellow = Colour (0xFFFFC93D);
    p.ledRed = Colour (0xFFFF4426);
    p.ledAmber = Colour (0xFFFF9A1C);
    p.ledPower = Colour (0xFFFF7A1A);
    p.ledBezel = Colour (0xFF2A2520);
    p.vuFace = Colour (0xFFF2CF86);
    p.vuFaceCentre = Colour (0xFFFFEBC0);
    p.vuInk = Colour (0xFF2A1C0E);
    p.vuRed = Colour (0xFFB5261B);
    p.needle = Colour (0xFF1A130C);
    p.earFill = Colour (0xFF1E1C19);
    p.earEdge = Colour (0xFF0C0B0A);
    p.handleLight = Colour (0xFFE9DDBE);
    p.handleDark = Colour (0xFF8C7C5C);
    p.screw = Colour (0xFFCFC4AA);
    p.bayFill = Colour (0xFF26221D);
    p.vuNeedleStartDeg = -52.0f;
    p.vuSwingDeg = 104.0f;
    p.fontName = fontName;
    return p;
}

//==============================================================================
// Small drawing helpers.
Point<float> polar (Point<float> centre, float radius, float angleDeg)
{
    // Angles run clockwise from straight up, as on a dial: 0 gives the point above the centre and
    // 90 the point to its right. With centre (100, 100), radius 10 and 90 degrees, sin is 1 and
    // cos is 0, giving (110, 100); at 0 degrees the result is (100, 90).
    const auto a = degreesToRadians (angleDeg);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

Font makeFont (const Palette& p, float height, bool bold = true)
{
    // All text uses the one family chosen at start-up; only the height and weight vary, and the
    // weight is bold unless the caller asks otherwise.
    return Font (p.fontName, height, bold ? Font::bold : Font::plain);
}

// Text cut into the plate: a one-unit offset copy in the engraving colour under the legend.
void engrave (Graphics& g, const Palette& p, const String& text, Rectangle<float> area, float height,
              Justification just = Justification::centred, bool bold = true, Colour colour = {})
{
    g.setFont (makeFont (p, height, bold));
    // The engraving copy is drawn first so the legend lands on top of it. On a light plate it sits
    // 1.2 pixels lower and reads as the lit lower lip of a cut. On a dark plate it sits one pixel
    // higher and reads as a shadow above.
    g.setColour (p.legendEngrave.withAlpha (p.lightPlate ? 0.9f : 0.75f));
    g.drawText (text, area.translated (0.0f, p.lightPlate ? 1.2f : -1.0f), just, false);
    // A transparent colour, which is the default argument, means the palette's legend colour; the
    // EQ band titles pass the accent instead.
    g.setColour (colour.isTransparent() ? p.legend : colour);
    g.drawText (text, area, just, false);
}

Rectangle<float> centredBox (Point<float> c, float w, float h)
{
    // Example: centre (50, 40), width 20 and height 10 give the rectangle at (40, 35) sized 20 by
    // 10. Captions, lamps and knobs all use it to place boxes by their centre.
    return { c.x - w * 0.5f, c.y - h * 0.5f, w, h };
}

//==============================================================================
// One skin being drawn.
class SkinArt
{
public:
    // One entry of the layout JSON together with its picture. Click areas carry no image and so
    // produce no PNG. The pivot stays (0, 0) except on knobs and selectors, which use (0.5, 0.5),
    // and write() emits it only when it is non-zero.
    struct Element
    {
        String shortName;
        Rectangle<int> bounds;
        float pivotX = 0.0f, pivotY = 0.0f;
        String type, parameter;
        Image image;
    };

    // Members are built in declaration order, so face exists before g is bound to it. From then on
    // g draws straight into the faceplate, and each section method both paints the plate and
    // records the elements it places on it.
    SkinArt (Palette palette, const AudioProcessorValueTreeState& parameters)
        : p (std::move (palette)), state (parameters), face (Image::ARGB, kCanvasW, kCanvasH, true), g (face)
    {
    }

    // The plate, ears and brand strip go first because the sections paint over them, and
    // toggleLever copies the plate beneath its lever. Sections sit on two rows 580 high with
    // 8-pixel gaps; for example, the input section ends at 604 and the input transformer starts at
    // 612.
    void build()
    {
        drawPlate();
        drawEars();
        drawBrandStrip();

        // Row one: input to soft clipper.
        sectionInput ({ 104, 136, 500, 580 });
        sectionTransformer ({ 612, 136, 330, 580 }, "02", "INPUT TX", "inputtransformer");
        sectionFilter ({ 950, 136, 340, 580 });
        sectionBandCompressor ({ 1298, 136, 470, 580 }, "04", "SUB COMP", "subcomp");
        sectionBandCompressor ({ 1776, 136, 470, 580 }, "05", "HF COMP", "hfcomp");
        sectionSoftClip ({ 2254, 136, 418, 580 });

        // Row two: main compressor to output.
        sectionCompressor ({ 104, 728, 560, 580 });
        sectionEqualiser ({ 672, 728, 640, 580 });
        sectionWidth ({ 1320, 728, 400, 580 });
        sectionTransformer ({ 1728, 728, 330, 580 }, "10", "OUTPUT TX", "outputtransformer");
        sectionOutput ({ 2066, 728, 606, 580 });
    }

    bool write (const File& folder) const
    {
        // createDirectory also succeeds when the folder already exists; if it fails, nothing is
        // written and the caller gets false.
        if (! folder.createDirectory())
            return false;
        // PNGs from an earlier run are deleted first, so a picture of an element no longer placed
        // does not linger beside the fresh layout.
        for (const auto& child : folder.findChildFiles (File::findFiles, false, "*.png"))
            child.deleteFile();

        Array<var> list;
        // Adds the element's JSON entry, then writes its picture as
        // "<skin>-<shortName>_<type>.png". The type in the file name keeps a button's lit picture
        // ("..._sprite.png") apart from its click area, which has the same name but no picture. A
        // PNG that cannot be written makes the whole write fail.
        auto writeElement = [&] (const Element& e)
        {
            const auto name = p.skin + "-" + e.shortName;
            auto* object = new DynamicObject();
            object->setProperty ("name", name);
            object->setProperty ("x", e.bounds.getX());
            object->setProperty ("y", e.bounds.getY());
            object->setProperty ("width", e.bounds.getWidth());
            object->setProperty ("height", e.bounds.getHeight());
            // Elements placed at pivot (0, 0) omit both pivot keys; only knobs and selectors write
            // them.
            if (e.pivotX != 0.0f || e.pivotY != 0.0f)
            {
                object->setProperty ("pivotX", e.pivotX);
                object->setProperty ("pivotY", e.pivotY);
            }
            object->setProperty ("type", e.type);
            // Plate decoration such as the needles, covers and skin switch has no parameter, and
            // the key is left out for them.
            if (e.parameter.isNotEmpty())
                object->setProperty ("parameter", e.parameter);
            list.add (var (object));

            if (e.image.isValid())
            {
                const auto file = folder.getChildFile (name + "_" + e.type + ".png");
                FileOutputStream stream (file);
                // A FileOutputStream on an existing file continues at its end. Seeking to the
                // start and truncating makes the PNG replace any file of that name instead of
                // being appended to it.
                if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
                    return false;
                PNGImageFormat png;
                if (! png.writeImageToStream (e.image, stream))
                    return false;
            }
            return true;
        };

        // The faceplate entry wraps the canvas image that g has drawn into. It covers the whole
        // canvas, has no parameter and is written first.
        Element plate { "faceplate", { 0, 0, kCanvasW, kCanvasH }, 0.0f, 0.0f, "faceplate", {}, face };
        if (! writeElement (plate))
            return false;
        // Entries follow this fixed group order after the faceplate: lit pictures, knobs, lamps,
        // needles, covers, transformer layers, selectors, then click areas. The first element that
        // fails stops the write before gui_layout.json exists.
        for (const auto* group : { &pictures, &knobs, &lamps, &needles, &covers, &layers, &selectors, &clickAreas })
            for (const auto& e : *group)
                if (! writeElement (e))
                    return false;

        auto* root = new DynamicObject();
        root->setProperty ("skin", p.skin);
        auto* canvas = new DynamicObject();
        canvas->setProperty ("width", kCanvasW);
        canvas->setProperty ("height", kCanvasH);
        root->setProperty ("canvas", var (canvas));
        root->setProperty ("elements", list);
        // The layout file is written last, only after every picture was written.
        return folder.getChildFile ("gui_layout.json").replaceWithText (JSON::toString (var (root), false));
    }

    // Knobs whose printed caption differs from what the editor calls them.
    const StringArray& getCaptionMismatches() const noexcept { return captionMismatches; }

    // The needle geometry this skin's pictures are drawn for.
    var vuConfig() const
    {
        // The needle picture is already drawn at the bottom of the scale, so these angles are
        // relative to it: 0 up to the swing (96 for nevy). Input and output share one pivot offset
        // because both VU windows have the same size and the same pivot position. vuPivotOffset
        // holds what the last drawVuMeter call left, so call this only after build().
        auto* object = new DynamicObject();
        object->setProperty ("minAngleDeg", 0.0);
        object->setProperty ("maxAngleDeg", p.vuSwingDeg);
        object->setProperty ("inputPivotOffsetX", vuPivotOffset.x);
        object->setProperty ("inputPivotOffsetY", vuPivotOffset.y);
        object->setProperty ("outputPivotOffsetX", vuPivotOffset.x);
        object->setProperty ("outputPivotOffsetY", vuPivotOffset.y);
        return var (object);
    }

private:
    //==========================================================================
    // Element bookkeeping.
    void addPicture (const String& name, Rectangle<int> r, Image image, const String& parameter = {})
    {
        // Pictures are typed "sprite". switchButton and toggleLever each add one that shares its
        // name and rectangle with a click area.
        pictures.push_back ({ name, r, 0.0f, 0.0f, "sprite", parameter, std::move (image) });
    }

    void addLamp (const String& name, Rectangle<int> r, Image image, const String& parameter = {})
    {
        // Typed "led". Besides real lamps, the choice buttons and labelled lamps register their
        // lit faces here.
        lamps.push_back ({ name, r, 0.0f, 0.0f, "led", parameter, std::move (image) });
    }

    void addClickArea (const String& name, Rectangle<int> r, const String& parameter = {})
    {
        // Typed "button" with no image, so write() records only the rectangle and parameter.
        clickAreas.push_back ({ name, r, 0.0f, 0.0f, "button", parameter, {} });
    }

    //==========================================================================
    // The plate, the rack ears and the brand strip.
    void drawPlate()
    {
        // A vertical gradient from the plate's top colour to its bottom colour over the full
        // canvas, under everything else.
        g.setGradientFill (ColourGradient (p.plateTop, 0.0f, 0.0f, p.plateBottom, 0.0f, (float) kCanvasH, false));
        g.fillAll();

        // Brushed finish: fine horizontal streaks.
        Random random (p.lightPlate ? 1717 : 4242);
        // The fixed seed per skin makes the grain identical on every run, so regenerated pictures
        // change only when the drawing does. Each of the 1372 rows gets one 1-pixel streak, light
        // or dark at random. Its alpha is 0.015 to 0.05 on the light plate or 0.015 to 0.045 on
        // the dark one, and it starts up to 300 pixels in and stops up to 300 short of the right
        // edge.
        for (int y = 0; y < kCanvasH; ++y)
        {
            const auto light = random.nextBool();
            const auto alpha = 0.015f + random.nextFloat() * (p.lightPlate ? 0.035f : 0.03f);
            g.setColour ((light ? p.grainLight : p.grainDark).withAlpha (alpha));
            const auto x0 = random.nextFloat() * 300.0f;
            g.fillRect (x0, (float) y, (float) kCanvasW - x0 - random.nextFloat() * 300.0f, 1.0f);
        }

        // The area behind the preset bar: a slightly darker rail.
        g.setColour (Colours::black.withAlpha (p.lightPlate ? 0.05f : 0.12f));
        // The rail spans between the two 96-pixel ears and down to y 126, above row one's sections
        // at 136. A dark line at 126 and a light line at 128 give it a lower edge.
        g.fillRect (96.0f, 0.0f, (float) kCanvasW - 192.0f, 126.0f);
        g.setColour (p.sectionEdgeDark.withAlpha (0.6f));
        g.fillRect (96.0f, 126.0f, (float) kCanvasW - 192.0f, 2.0f);
        g.setColour (p.sectionEdgeLight.withAlpha (0.5f));
        g.fillRect (96.0f, 128.0f, (float) kCanvasW - 192.0f, 1.0f);
    }

    // A shadow 1.5 pixels lower and one pixel wider all round, then an off-centre radial gradient
    // for the domed head. Two slot lines cross at slotAngleDeg and 90 degrees later, each 1.5 r
    // long and 0.28 r thick.
    void drawScrew (Point<float> c, float r, float slotAngleDeg)
    {
        g.setColour (Colours::black.withAlpha (0.35f));
        g.fillEllipse (centredBox (c.translated (0.0f, 1.5f), 2.0f * r + 2.0f, 2.0f * r + 2.0f));
        ColourGradient head (p.screw.brighter (0.4f), c.x - r * 0.4f, c.y - r * 0.5f, p.screw.darker (0.6f), c.x + r,
                             c.y + r, true);
        g.setGradientFill (head);
        g.fillEllipse (centredBox (c, 2.0f * r, 2.0f * r));
        g.setColour (Colours::black.withAlpha (0.55f));
        const auto a = polar (c, r * 0.75f, slotAngleDeg);
        const auto b = polar (c, r * 0.75f, slotAngleDeg + 180.0f);
        g.drawLine (a.x, a.y, b.x, b.y, r * 0.28f);
        const auto d = polar (c, r * 0.75f, slotAngleDeg + 90.0f);
        const auto e = polar (c, r * 0.75f, slotAngleDeg + 270.0f);
        g.drawLine (d.x, d.y, e.x, e.y, r * 0.28f);
    }

    // The first block ends 4 pixels into the top of the bar and the second starts 4 pixels above
    // its bottom; both are 30 high and 8 wider on each side. The bar then gets a shadow offset by
    // (4, 6), fully rounded ends (corner radius of half its width), and a horizontal metal
    // gradient brightest at 35 percent.
    void drawHandle (Rectangle<float> bar)
    {
        // Mounting blocks.
        for (const auto y : { bar.getY() - 26.0f, bar.getBottom() - 4.0f })
        {
            const Rectangle<float> block (bar.getX() - 8.0f, y, bar.getWidth() + 16.0f, 30.0f);
            g.setGradientFill (ColourGradient (p.handleDark.brighter (0.2f), block.getX(), 0.0f, p.handleDark.darker (0.5f),
                                               block.getRight(), 0.0f, false));
            g.fillRoundedRectangle (block, 6.0f);
        }
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (bar.translated (4.0f, 6.0f), bar.getWidth() * 0.5f);
        ColourGradient metal (p.handleDark, bar.getX(), 0.0f, p.handleDark, bar.getRight(), 0.0f, false);
        metal.addColour (0.35, p.handleLight);
        metal.addColour (0.55, p.handleLight.darker (0.15f));
        g.setGradientFill (metal);
        g.fillRoundedRectangle (bar, bar.getWidth() * 0.5f);
        g.setColour (Colours::black.withAlpha (0.3f));
        g.drawRoundedRectangle (bar, bar.getWidth() * 0.5f, 1.5f);
    }

    // One loop draws both ears. The 3-pixel dark edge goes on each ear's inner side: the right
    // edge of the left ear and the left edge of the right one.
    void drawEars()
    {
        for (const auto x : { 0.0f, (float) kCanvasW - 96.0f })
        {
            const Rectangle<float> ear (x, 0.0f, 96.0f, (float) kCanvasH);
            g.setGradientFill (ColourGradient (p.earFill.brighter (0.12f), ear.getX(), 0.0f, p.earFill.darker (0.2f),
                                               ear.getRight(), 0.0f, false));
            g.fillRect (ear);
            g.setColour (p.earEdge);
            g.fillRect (x == 0.0f ? ear.getRight() - 3.0f : ear.getX(), 0.0f, 3.0f, (float) kCanvasH);

            // Rack slots.
            for (const auto y : { 60.0f, (float) kCanvasH - 60.0f })
            {
                // Rack slots at y 60 and 1312, 30 by 56 with fully rounded ends, each with a screw
                // at its centre.
                const auto slot = centredBox ({ ear.getCentreX(), y }, 30.0f, 56.0f);
                g.setColour (Colours::black.withAlpha (0.75f));
                g.fillRoundedRectangle (slot, 15.0f);
                drawScrew ({ ear.getCentreX(), y }, 12.0f, 30.0f);
            }
            // The handle runs from y 380 to 992, centred on the ear; on the right ear that is x
            // 2711 to 2745.
            drawHandle ({ ear.getCentreX() - 17.0f, 380.0f, 34.0f, 612.0f });
        }

        // The right handle swaps the skin: a small engraved note beside it.
        Graphics::ScopedSaveState save (g);
        // The rotation is a quarter turn anticlockwise about (2761, 686), so the note reads bottom
        // to top along the right ear beside the handle. The scoped save state undoes the transform
        // before any later drawing.
        g.addTransform (AffineTransform::rotation (-kPi * 0.5f, (float) kCanvasW - 15.0f, 686.0f));
        g.setFont (makeFont (p, 15.0f));
        g.setColour ((p.lightPlate ? p.headerText : p.legend).withAlpha (0.75f));
        g.drawText ("SKIN  NEVY / AMOK", Rectangle<float> ((float) kCanvasW - 115.0f, 678.0f, 200.0f, 18.0f),
                    Justification::centred, false);
        // Spans x 2711 to 2745, the right handle's width, and y 370 to 1002, ten pixels beyond
        // each end of the handle. It carries no parameter.
        addClickArea (og::kSkinSwitchArea, { kCanvasW - 65, 370, 34, 632 });
    }

    void drawBrandStrip()
    {
        // The strip runs from y 1316 to 1366 across the sections' width, 104 to 2672. The small
        // bar at its left takes the header number colour, and the three texts are placed left,
        // centre and right within it.
        const Rectangle<float> strip (104.0f, 1316.0f, (float) kCanvasW - 208.0f, 50.0f);
        g.setColour (p.headerFill);
        g.fillRoundedRectangle (strip, 6.0f);
        g.setColour (p.headerNumber);
        g.fillRect (strip.getX() + 14.0f, strip.getY() + 12.0f, 6.0f, 26.0f);

        g.setFont (makeFont (p, 30.0f).withExtraKerningFactor (0.12f));
        g.setColour (p.headerText);
        g.drawText ("ORVANE 7", strip.withX (strip.getX() + 32.0f).withWidth (240.0f), Justification::centredLeft);
        g.setFont (makeFont (p, 16.0f, false).withExtraKerningFactor (0.18f));
        g.setColour (p.headerText.withAlpha (0.75f));
        g.drawText ("ANALOGUE MASTERING CHANNEL STRIP", strip.withX (strip.getX() + 250.0f).withWidth (560.0f),
                    Justification::centredLeft);
        g.drawText ("SIGNAL FLOW  01 > 11", strip.withX (strip.getCentreX() - 200.0f).withWidth (400.0f),
                    Justification::centred);
        g.drawText ("HALVARD AUDIO WORKS", strip.withTrimmedRight (24.0f), Justification::centredRight);
    }

    //==========================================================================
    // Sections.
    struct Section
    {
        Rectangle<float> r;
        // The y where a section's own controls may start, just below its 40-pixel header.
        float contentTop;
    };

    // Paints the recessed panel and header, and places the clip lamp. When hasEnable is set it
    // also places the enable lamp and the IN button with its click area, all named from stage.
    // Every section method calls it first and positions its controls from the returned rectangle
    // and contentTop.
    Section beginSection (Rectangle<int> area, const String& number, const String& title, const String& stage,
                          bool hasEnable = true)
    {
        const auto r = area.toFloat();
        // Recessed panel with a bevel.
        g.setColour (Colours::black.withAlpha (p.lightPlate ? 0.10f : 0.22f));
        g.fillRoundedRectangle (r.translated (0.0f, 3.0f), 10.0f);
        g.setColour (p.sectionFill);
        g.fillRoundedRectangle (r, 10.0f);
        g.setColour (p.sectionEdgeLight.withAlpha (0.8f));
        g.drawRoundedRectangle (r.reduced (1.0f), 10.0f, 1.5f);
        g.setColour (p.sectionEdgeDark.withAlpha (0.7f));
        g.drawRoundedRectangle (r, 10.0f, 1.5f);

        const Rectangle<float> header (r.getX() + 6.0f, r.getY() + 6.0f, r.getWidth() - 12.0f, 40.0f);
        g.setGradientFill (ColourGradient (p.headerFill.brighter (0.12f), 0.0f, header.getY(), p.headerFill,
                                           0.0f, header.getBottom(), false));
        g.fillRoundedRectangle (header, 6.0f);

        g.setFont (makeFont (p, 23.0f));
        g.setColour (p.headerNumber);
        g.drawText (number, header.withX (header.getX() + 12.0f).withWidth (40.0f), Justification::centredLeft);
        g.setColour (p.headerText);
        // The title fits between the 48-pixel number column and 176 pixels kept at the right for
        // the lamps and button. The 500-wide input section has a 488-wide header, leaving 264; a
        // 330-wide transformer section leaves only 94.
        const auto titleRoom = header.getWidth() - 48.0f - 176.0f;
        auto titleFont = makeFont (p, 23.0f).withExtraKerningFactor (0.06f);
        // The title font shrinks one unit at a time, with tighter kerning, until the title fits or
        // the height reaches 16. Below 16 it stops shrinking whatever the width.
        while (titleFont.getStringWidthFloat (title) > titleRoom && titleFont.getHeight() > 16.0f)
            titleFont = makeFont (p, titleFont.getHeight() - 1.0f).withExtraKerningFactor (0.03f);
        g.setFont (titleFont);
        g.drawText (title, header.withX (header.getX() + 48.0f).withWidth (titleRoom), Justification::centredLeft);

        // Clip lamp, enable lamp and the IN button at the header's right end.
        const auto clipCentre = Point<float> (header.getRight() - 150.0f, header.getY() + 15.0f);
        // The socket is painted into the plate and the lit picture is placed over it. For the
        // input section the clip centre is (448, 157), and the lamp is named "input-clip-led" with
        // no parameter.
        drawLedSocket (clipCentre, 7.0f);
        lampAt (stage + "-clip-led", clipCentre, 7.0f, p.ledRed, 26);
        g.setFont (makeFont (p, 12.0f));
        g.setColour (p.headerText.withAlpha (0.8f));
        g.drawText ("CLIP", centredBox (clipCentre.translated (0.0f, 18.0f), 40.0f, 12.0f), Justification::centred);

        if (hasEnable)
        {
            const auto ledCentre = Point<float> (header.getRight() - 104.0f, header.getCentreY());
            drawLedSocket (ledCentre, 8.0f);
            // The enable lamp and the IN button's click area both carry "<stage>-enable", so one
            // parameter drives both; the lamp, not the button, shows the state.
            lampAt (stage + "-enable-led", ledCentre, 8.0f, p.ledPower, 30, stage + "-enable");

            const Rectangle<float> button (header.getRight() - 84.0f, header.getY() + 6.0f, 74.0f, 28.0f);
            // The IN button is painted unlit into the plate and gets only a click area, with no
            // lit picture.
            drawButton (button, "IN", false, 15.0f);
            addClickArea (stage + "-enable-button", button.toNearestInt(), stage + "-enable");
        }
        // contentTop lies 46 below the section top: a 6-pixel margin plus the 40-pixel header.
        // That gives 182 for row one and 774 for row two.
        return { r, r.getY() + 46.0f };
    }

    void sectionInput (Rectangle<int> area)
    {
        // The gain knob centre (x + 112, contentTop + 382) lands at (216, 564) for this section at
        // x 104.
        const auto s = beginSection (area, "01", "INPUT", "input");
        const auto x = s.r.getX();

        drawVuMeter ({ x + 20.0f, s.contentTop + 16.0f, 300.0f, 176.0f }, "input");
        drawLevelLadder ("input", x + 350.0f, s.contentTop + 30.0f);

        knob ("input-gain", { x + 112.0f, s.contentTop + 382.0f }, 132.0f, "INPUT GAIN",
              { { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" } });

        // The caption order must follow the angle list the selector table holds for
        // "input-circuit-selector"; the assertion in selector() checks only that the two counts
        // agree.
        selector ("input-circuit-selector", { x + 338.0f, s.contentTop + 352.0f }, 78.0f, "CIRCUIT",
                  { { "SLL", "input-circuit-sll-click-area" },
                    { "NEVY", "input-circuit-nevy-click-area" },
                    { "AMOK", "input-circuit-amok-click-area" } },
                  80.0f);

        engrave (g, p, "TRUERAIL", { x + 240.0f, s.contentTop + 448.0f, 200.0f, 20.0f }, 17.0f);
        const char* rails[] = { "A", "B", "C" };
        // Three TRUERAIL choice buttons 50 wide at a 58-pixel pitch, 8 apart, each lit as a lamp
        // for its own value of "input-truerail".
        for (int i = 0; i < 3; ++i)
        {
            const Rectangle<float> button (x + 255.0f + (float) i * 58.0f, s.contentTop + 474.0f, 50.0f, 36.0f);
            choiceButton (String ("input-truerail-") + rails[i] + "-button", button, rails[i], "input-truerail");
        }
    }

    void sectionTransformer (Rectangle<int> area, const String& number, const String& title, const String& stage)
    {
        // Shared by the input and output transformers, which differ only in number, title and
        // stage prefix, so their element names differ only in that prefix.
        const auto s = beginSection (area, number, title, stage);
        const auto x = s.r.getX();

        // The bay background is painted into the plate, and every heat picture covers exactly this
        // rectangle on top of it.
        const Rectangle<int> bay ((int) x + 45, (int) s.contentTop + 14, 240, 196);
        drawTransformerBay (bay.toFloat());
        // Twelve layer pictures per transformer, one per model and heat, all at the bay's bounds
        // and all tied to "<stage>-model". The model index picks both the name from the editor's
        // table and the drawing in drawTransformerLayer.
        for (int model = 0; model < 4; ++model)
            for (int heat = 0; heat < 3; ++heat)
                layers.push_back ({ stage + "-" + og::kTransformerModelNames[model] + "-" + og::kTransformerHeatNames[heat]
                                        + "-visual",
                                    bay, 0.0f, 0.0f, "visual", stage + "-model",
                                    drawTransformerLayer (bay.getWidth(), bay.getHeight(), model, heat) });

        // The captions follow the order in which drawTransformerLayer draws the models, so button
        // i and layer model i show the same label.
        const char* labels[] = { "M1166", "C9049", "K1166", "L1544" };
        for (int i = 0; i < 4; ++i)
        {
            // Buttons 68 wide at a 74-pixel pitch from x + 18; the fourth ends at x + 308, inside
            // the 330-wide section.
            const Rectangle<float> button (x + 18.0f + (float) i * 74.0f, s.contentTop + 228.0f, 68.0f, 34.0f);
            choiceButton (stage + "-" + og::kTransformerModelNames[i] + "-button", button, labels[i], stage + "-model");
        }

        knob (stage + "-drive", { x + 165.0f, s.contentTop + 418.0f }, 104.0f, "DRIVE",
              { { 0, "0" }, { 50, "50" }, { 100, "100" }, { 150, "150" }, { 200, "200" } }, "%");
    }

    void sectionFilter (Rectangle<int> area)
    {
        const auto s = beginSection (area, "03", "FILTER", "filter");
        const auto x = s.r.getX();

        // Each cut knob prints OFF at one end of its range (22000 for high cut, 15 for low cut).
        // These values go through the parameter's own range like any other label.
        knob ("filter-highcut", { x + 88.0f, s.contentTop + 150.0f }, 92.0f, "HIGH CUT",
              { { 16000, "16k" }, { 18000, "18k" }, { 20000, "20k" }, { 22000, "OFF" } });
        knob ("filter-lowcut", { x + 252.0f, s.contentTop + 150.0f }, 92.0f, "LOW CUT",
              { { 15, "OFF" }, { 50, "50" }, { 100, "100" }, { 150, "150" }, { 200, "200" } });

        selector ("filter-model-selector", { x + 112.0f, s.contentTop + 390.0f }, 74.0f, "MODEL",
                  { { "PULTEY", "filter-model-pultey-click-area" },
                    { "MANEY", "filter-model-maney-click-area" },
                    { "SLL/AMOK", "filter-model-sllamok-click-area" },
                    { "NEVY", "filter-model-nevy-click-area" } },
                  66.0f);

        switchButton ("filter-sharp-button", { x + 236.0f, s.contentTop + 326.0f, 88.0f, 36.0f }, "SHARP", "filter-sharp");
        switchButton ("filter-pretx-button", { x + 236.0f, s.contentTop + 384.0f, 88.0f, 36.0f }, "PRE TX", "filter-pretx");
    }

    void sectionBandCompressor (Rectangle<int> area, const String& number, const String& title, const String& stage)
    {
        // Shared by the sub and HF band compressors; only the crossover scale and the selector's
        // caption order depend on isSub.
        const auto s = beginSection (area, number, title, stage);
        const auto x = s.r.getX();
        const auto top = s.contentTop;
        const auto isSub = stage == "subcomp";

        knob (stage + "-threshold", { x + 72.0f, top + 100.0f }, 84.0f, "THRESHOLD",
              { { -18, "-18" }, { -6, "-6" }, { 6, "+6" } });
        knob (stage + "-ratio", { x + 196.0f, top + 100.0f }, 84.0f, "RATIO", { { 1, "1" }, { 3.5, "3.5" }, { 12, "12" } });
        knob (stage + "-makeup", { x + 320.0f, top + 100.0f }, 84.0f, "MAKEUP", { { -12, "-12" }, { 0, "0" }, { 12, "+12" } });

        knob (stage + "-attack", { x + 72.0f, top + 278.0f }, 84.0f, "ATTACK", { { 1, "1" }, { 250, "250" }, { 500, "500" } });
        knob (stage + "-release", { x + 196.0f, top + 278.0f }, 84.0f, "RELEASE",
              { { 1, "1" }, { 500, "500" }, { 1000, "1k" } });
        if (isSub)
            knob (stage + "-xover", { x + 320.0f, top + 278.0f }, 84.0f, "XOVER", { { 40, "40" }, { 150, "150" }, { 250, "250" } });
        else
            knob (stage + "-xover", { x + 320.0f, top + 278.0f }, 84.0f, "XOVER", { { 6000, "6k" }, { 13000, "13k" }, { 20000, "20k" } });

        knob (stage + "-parallel", { x + 72.0f, top + 456.0f }, 84.0f, "PARALLEL", { { 0, "0" }, { 50, "50" }, { 100, "100" } });

        // The four engines sit at the same places on both band compressors.
        std::vector<std::pair<String, String>> labels;
        // Each pair is a caption and its click-area name. The order must follow the angle order in
        // that stage's selector table entry, which is why the two lists differ.
        if (isSub)
            labels = { { "SLL", stage + "-model-sll-click-area" }, { "NEVY", stage + "-model-nevy-click-area" },
                       { "AMOK", stage + "-model-amok-click-area" }, { "MANEY", stage + "-model-maney-click-area" } };
        else
            labels = { { "NEVY", stage + "-model-nevy-click-area" }, { "AMOK", stage + "-model-amok-click-area" },
                       { "MANEY", stage + "-model-maney-click-area" }, { "SLL", stage + "-model-sll-click-area" } };
        // No legend is passed, so nothing is engraved above this selector.
        selector (stage + "-model-selector", { x + 212.0f, top + 456.0f }, 66.0f, {}, labels, 58.0f);

        switchButton (stage + "-soft-button", { x + 298.0f, top + 396.0f, 76.0f, 32.0f }, "SOFT", stage + "-soft");
        switchButton (stage + "-postcomp-button", { x + 298.0f, top + 440.0f, 76.0f, 32.0f }, "POST", stage + "-postcomp");
        switchButton (stage + "-link-button", { x + 298.0f, top + 484.0f, 76.0f, 32.0f }, "LINK", stage + "-link");

        // Gain-reduction lamps at the section's right edge, six rows from 1 to 8 dB.
        drawGainReductionMeter (stage, x + 388.0f, top + 22.0f, { 1, 2, 3, 4, 6, 8 });
    }

    void sectionSoftClip (Rectangle<int> area)
    {
        // There is no attack, release or model selector here. The lever takes the selector's place
        // and switches the soft clipper's model parameter between its two engraved positions.
        const auto s = beginSection (area, "06", "HF SOFT CLIP", "hfsoftclip");
        const auto x = s.r.getX();
        const auto top = s.contentTop;

        knob ("hfsoftclip-threshold", { x + 80.0f, top + 100.0f }, 84.0f, "THRESHOLD",
              { { -18, "-18" }, { -6, "-6" }, { 6, "+6" } });
        knob ("hfsoftclip-makeup", { x + 214.0f, top + 100.0f }, 84.0f, "MAKEUP", { { -12, "-12" }, { 0, "0" }, { 12, "+12" } });
        knob ("hfsoftclip-xover", { x + 80.0f, top + 278.0f }, 84.0f, "XOVER", { { 6000, "6k" }, { 14000, "14k" }, { 22000, "22k" } });
        knob ("hfsoftclip-parallel", { x + 214.0f, top + 278.0f }, 84.0f, "PARALLEL", { { 0, "0" }, { 50, "50" }, { 100, "100" } });

        // The lever must be placed after the plate under it is painted, because toggleLever copies
        // that part of the plate for its switched picture.
        toggleLever ({ x + 80.0f, top + 452.0f });

        switchButton ("hfsoftclip-soft-button", { x + 176.0f, top + 396.0f, 78.0f, 32.0f }, "SOFT", "hfsoftclip-soft");
        switchButton ("hfsoftclip-postcomp-button", { x + 176.0f, top + 440.0f, 78.0f, 32.0f }, "POST", "hfsoftclip-postcomp");
        switchButton ("hfsoftclip-link-button", { x + 176.0f, top + 484.0f, 78.0f, 32.0f }, "LINK", "hfsoftclip-link");

        drawGainReductionMeter ("hfsoftclip", x + 336.0f, top + 22.0f, { 1, 2, 3, 4, 6, 8 });
    }

    void sectionCompressor (Rectangle<int> area)
    {
        // Row two's first section; its top-row knobs are 100 wide, larger than those of the band
        // compressors.
        const auto s = beginSection (area, "07", "COMPRESSOR", "compressor");
        const auto x = s.r.getX();
        const auto top = s.contentTop;

        knob ("compressor-threshold", { x + 86.0f, top + 108.0f }, 100.0f, "THRESHOLD",
              { { -18, "-18" }, { -6, "-6" }, { 6, "+6" } });
        knob ("compressor-ratio", { x + 236.0f, top + 108.0f }, 100.0f, "RATIO", { { 1, "1" }, { 3.5, "3.5" }, { 12, "12" } });
        knob ("compressor-makeup", { x + 386.0f, top + 108.0f }, 100.0f, "MAKEUP",
              { { -12, "-12" }, { 0, "0" }, { 12, "+12" } });

        knob ("compressor-attack", { x + 86.0f, top + 286.0f }, 84.0f, "ATTACK", { { 1, "1" }, { 250, "250" }, { 500, "500" } });
        knob ("compressor-release", { x + 236.0f, top + 286.0f }, 84.0f, "RELEASE",
              { { 1, "1" }, { 500, "500" }, { 1000, "1k" } });
        // The printed caption "SC XOVER" must equal the editor's caption for "compressor-xover",
        // or main() stops before writing.
        knob ("compressor-xover", { x + 386.0f, top + 286.0f }, 84.0f, "SC XOVER", { { 20, "20" }, { 200, "200" }, { 400, "400" } });

        knob ("compressor-parallel", { x + 86.0f, top + 456.0f }, 84.0f, "PARALLEL", { { 0, "0" }, { 50, "50" }, { 100, "100" } });
        selector ("compressor-model-selector", { x + 236.0f, top + 456.0f }, 66.0f, {},
                  { { "MANEY", "compressor-model-maney-click-area" },
                    { "SLL", "compressor-model-sll-click-area" },
                    { "NEVY", "compressor-model-nevy-click-area" },
                    { "AMOK", "compressor-model-amok-click-area" } },
                  58.0f);
        switchButton ("compressor-soft-button", { x + 338.0f, top + 424.0f, 84.0f, 34.0f }, "SOFT", "compressor-soft");
        switchButton ("compressor-link-button", { x + 338.0f, top + 472.0f, 84.0f, 34.0f }, "LINK", "compressor-link");

        // Eight rows reaching 12 dB, two more than the band compressors, so the "dB" caption sits
        // 50 pixels lower.
        drawGainReductionMeter ("compressor", x + 476.0f, top + 22.0f, { 1, 2, 3, 4, 6, 8, 10, 12 });
    }

    void sectionEqualiser (Rectangle<int> area)
    {
        const auto s = beginSection (area, "08", "EQUALISER", "eq");
        const auto x = s.r.getX();
        const auto top = s.contentTop;

        // Element names and parameter ids are kept apart because they differ for the high-mid
        // band. Its knobs are named "eq-midhigh-..." but drive "eq-mid-freq" and "eq-mid-gain".
        struct Band
        {
            const char* title;
            const char* freqElement;
            const char* freqId;
            const char* gainElement;
            const char* gainId;
            std::vector<std::pair<double, String>> freqLabels;
        };
        const Band bands[] = {
            { "LOW", "eq-low-freq", "eq-low-freq", "eq-low-gain", "eq-low-gain", { { 20, "20" }, { 200, "200" }, { 400, "400" } } },
            { "LOW MID", "eq-midlow-freq", "eq-midlow-freq", "eq-midlow-gain", "eq-midlow-gain",
              { { 200, "200" }, { 6000, "6k" }, { 12000, "12k" } } },
            { "HIGH MID", "eq-midhigh-freq", "eq-mid-freq", "eq-midhigh-gain", "eq-mid-gain",
              { { 200, "200" }, { 6000, "6k" }, { 12000, "12k" } } },
            { "HIGH", "eq-hi-freq", "eq-hi-freq", "eq-hi-gain", "eq-hi-gain", { { 4000, "4k" }, { 11000, "11k" }, { 18000, "18k" } } },
        };

        // Bands sit 148 pixels apart from x + 80. A divider is painted 74 pixels left of each band
        // after the first, halfway between neighbours.
        for (int i = 0; i < 4; ++i)
        {
            const auto cx = x + 80.0f + (float) i * 148.0f;
            engrave (g, p, bands[i].title, centredBox ({ cx, top + 16.0f }, 140.0f, 22.0f), 19.0f, Justification::centred,
                     true, p.accent);
            // The band's element name makes knob() name the picture "<element>-knob", while the
            // table row and range are still looked up by parameter id.
            knob (bands[i].freqId, { cx, top + 130.0f }, 84.0f, "FREQ", bands[i].freqLabels, {}, bands[i].freqElement);
            knob (bands[i].gainId, { cx, top + 304.0f }, 92.0f, "GAIN",
                  { { -12, "-12" }, { 0, "0" }, { 12, "+12" } }, {}, bands[i].gainElement);
            if (i > 0)
            {
                g.setColour (p.sectionEdgeDark.withAlpha (0.35f));
                g.fillRect (cx - 74.0f, top + 6.0f, 1.5f, 370.0f);
            }
        }

        // Captions follow the angle order of the EQ selector's table entry; the "MODEL" legend is
        // engraved to its left by hand instead of above it.
        selector ("eq-model-selector", { x + 160.0f, top + 452.0f }, 66.0f, {},
                  { { "MANEY", "eq-model-maney-click-area" },
                    { "SLL/AMOK", "eq-model-sllamok-click-area" },
                    { "NEVY", "eq-model-nevy-click-area" },
                    { "PULTEY", "eq-model-pultey-click-area" } },
                  58.0f);
        engrave (g, p, "MODEL", centredBox ({ x + 48.0f, top + 452.0f }, 80.0f, 20.0f), 17.0f);
        switchButton ("eq-sharp-button", { x + 330.0f, top + 434.0f, 104.0f, 36.0f }, "SHARP", "eq-sharp");
        switchButton ("eq-precomp-button", { x + 454.0f, top + 434.0f, 124.0f, 36.0f }, "PRE COMP", "eq-precomp");
    }

    void sectionWidth (Rectangle<int> area)
    {
        const auto s = beginSection (area, "09", "WIDTH", "width");
        const auto x = s.r.getX();
        const auto top = s.contentTop;

        // Correlation arc: +1 on the right, 0 at the top, -1 on the left.
        const Point<float> centre (x + 200.0f, top + 232.0f);
        const auto radius = 146.0f;
        g.setColour (p.scale.withAlpha (0.5f));
        Path arc;
        // JUCE arc angles run clockwise from 12 o'clock, so -pi/2 to pi/2 traces the upper half
        // circle, 22 pixels outside the lamps.
        arc.addCentredArc (centre.x, centre.y, radius + 22.0f, radius + 22.0f, 0.0f, -kPi * 0.5f, kPi * 0.5f, true);
        g.strokePath (arc, PathStrokeType (1.5f));
        for (const auto& [name, position] : og::correlationLampPositions())
        {
            // Positions map onto the upper half circle in 22.5-degree steps. Position 8 gives
            // theta 0 and polar angle 90, the +1 end at the right. Position 4 gives 90 and angle
            // 0, the top. Position 0 gives 180 and angle -90, the left.
            const auto theta = (8 - position) * 22.5f; // degrees from the +1 end
            const auto led = polar (centre, radius, 90.0f - theta);
            // Positions 4 and up are green, 2 and 3 yellow, and lower ones red.
            const auto colour = position >= 4 ? p.ledGreen : (position >= 2 ? p.ledYellow : p.ledRed);
            drawLedSocket (led, 9.0f);
            lampAt (name, led, 9.0f, colour, 34);
        }
        // The end labels sit 26 pixels outward and 20 below the end lamps; the "0" label sits 42
        // beyond the top lamp.
        engrave (g, p, "+1", centredBox (polar (centre, radius, 90.0f).translated (26.0f, 20.0f), 40.0f, 20.0f), 17.0f);
        engrave (g, p, "0", centredBox (polar (centre, radius + 42.0f, 0.0f), 40.0f, 20.0f), 17.0f);
        engrave (g, p, "-1", centredBox (polar (centre, radius, -90.0f).translated (-26.0f, 20.0f), 40.0f, 20.0f), 17.0f);
        engrave (g, p, "CORRELATION", centredBox (centre.translated (0.0f, -20.0f), 200.0f, 22.0f), 17.0f);

        knob ("width-width", { x + 75.0f, top + 420.0f }, 88.0f, "WIDTH",
              { { -100, "-100" }, { 0, "0" }, { 100, "+100" } }, "%");
        knob ("width-space", { x + 200.0f, top + 420.0f }, 88.0f, "SPACE",
              { { -100, "-100" }, { 0, "0" }, { 100, "+100" } }, "%");
        knob ("width-monosum", { x + 325.0f, top + 420.0f }, 88.0f, "MONO BASS", { { 20, "OFF" }, { 110, "110" }, { 200, "200" } });
    }

    void sectionOutput (Rectangle<int> area)
    {
        // hasEnable is false here, so the output gets only the clip lamp, with no enable lamp or
        // IN button.
        const auto s = beginSection (area, "11", "OUTPUT", "output", false);
        const auto x = s.r.getX();
        const auto top = s.contentTop;

        drawVuMeter ({ x + 20.0f, top + 16.0f, 300.0f, 176.0f }, "output");
        drawLevelLadder ("output", x + 350.0f, top + 30.0f);

        knob ("output-gain", { x + 112.0f, top + 382.0f }, 132.0f, "OUTPUT GAIN",
              { { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" } });
        knob ("output-parallel-mix", { x + 310.0f, top + 400.0f }, 100.0f, "MIX",
              { { 0, "DRY" }, { 50, "50" }, { 100, "WET" } }, "%");

        // Oversampling and device age: lamps that are also the click areas. Each caption
        // keeps a clear gap above its row of lamp sockets.
        const auto column = x + 448.0f;
        // The caption starts 10 left of the column and 38 above the lamp row, the gap the comment
        // above asks for.
        engrave (g, p, "OVERSAMPLING", { column - 10.0f, top + 2.0f, 160.0f, 20.0f }, 16.0f);
        const char* factors[] = { "2x", "4x", "8x", "16x" };
        for (int i = 0; i < 4; ++i)
            labelledLamp (String ("output-oversampling-") + factors[i] + "-led",
                          { column + (float) i * 36.0f, top + 40.0f }, factors[i], p.ledAmber, "output-oversampling");
        engrave (g, p, "DEVICE AGE", { column - 10.0f, top + 90.0f, 160.0f, 20.0f }, 16.0f);
        for (int i = 0; i < 4; ++i)
            labelledLamp ("output-age-" + String (i + 1) + "-led", { column + (float) i * 36.0f, top + 130.0f },
                          String (i + 1), p.ledAmber, "output-age");

        // AUTO GAIN is an unlit painted button with a click area; its state shows on the lamp
        // beside it, which follows "output-autogain".
        const Rectangle<float> autoGain (column - 6.0f, top + 212.0f, 114.0f, 34.0f);
        drawButton (autoGain, "AUTO GAIN", false, 14.0f);
        addClickArea ("output-autogain-click-area", autoGain.toNearestInt(), "output-autogain");
        const Point<float> autoLed (column + 128.0f, autoGain.getCentreY());
        drawLedSocket (autoLed, 8.0f);
        lampAt ("output-autogain-led", autoLed, 8.0f, p.ledPower, 30, "output-autogain");

        switchButton ("output-noise-enabled-button", { column - 6.0f, top + 262.0f, 114.0f, 34.0f }, "NOISE",
                     "output-noise-enabled");

        // The guide button carries no parameter; its click area uses the editor's fixed area name.
        const Rectangle<float> guideButton (column - 6.0f, top + 470.0f, 114.0f, 34.0f);
        drawButton (guideButton, "GUIDE", false, 14.0f);
        addClickArea (og::kGuideArea, guideButton.toNearestInt());
    }

    //==========================================================================
    // Knobs.
    void knob (const String& parameterId, Point<float> centre, float diameter, const String& legend,
               std::vector<std::pair<double, String>> labels, const String& unit = {}, const String& elementId = {})
    {
        const auto* row = og::findKnobEntry (parameterId);
        auto* parameter = state.getParameter (parameterId);
        // In a release build, a knob missing from the knob table or the layout is skipped
        // silently, with nothing drawn or recorded.
        jassert (row != nullptr && parameter != nullptr);
        if (row == nullptr || parameter == nullptr)
            return;

        // The editor names the knob by the caption printed here.
        const auto* caption = og::findKnobCaption (parameterId);
        // A knob with no caption entry, or one whose text differs from the printed legend, is
        // recorded; main() then refuses to write the skin.
        if (caption == nullptr || legend != caption->caption)
            captionMismatches.add (parameterId + " is captioned \"" + legend + "\"");

        const auto r = diameter * 0.5f;
        // Maps a printed value through the parameter's range to 0..1, then through the table row
        // to an angle. A 0 dB label on a symmetric -12..+12 range therefore lands at the angle the
        // row gives 0.5.
        auto angleFor = [&] (double value)
        {
            return og::knobPointerAngle (*row, parameter->convertTo0to1 ((float) value));
        };

        // Scale: minor ticks every 5 % of the travel, major ticks at the labels.
        g.setColour (p.scale.withAlpha (0.8f));
        // 21 minor ticks at 0, 0.05, ... 1.0 of the normalised travel, so they are even in travel,
        // not in value, on skewed ranges.
        for (int i = 0; i <= 20; ++i)
        {
            const auto a = og::knobPointerAngle (*row, i / 20.0);
            const auto inner = polar (centre, r + 9.0f, a);
            const auto outer = polar (centre, r + 15.0f, a);
            g.drawLine (inner.x, inner.y, outer.x, outer.y, 1.6f);
        }
        const auto labelRadius = r + 24.0f;
        // Major ticks are longer and thicker than minor ones, each with its value engraved at r +
        // 24.
        for (const auto& [value, text] : labels)
        {
            const auto a = angleFor (value);
            const auto inner = polar (centre, r + 8.0f, a);
            const auto outer = polar (centre, r + 19.0f, a);
            g.setColour (p.scale);
            g.drawLine (inner.x, inner.y, outer.x, outer.y, 2.6f);
            const auto at = polar (centre, labelRadius, a);
            engrave (g, p, text, centredBox (at, 60.0f, 20.0f), 16.0f, Justification::centred, true);
        }

        // The legend sits 22 pixels beyond the label radius, above the knob.
        engrave (g, p, legend, centredBox (centre.translated (0.0f, -(labelRadius + 22.0f)), 180.0f, 22.0f), 18.0f);
        if (unit.isNotEmpty())
            engrave (g, p, unit, centredBox (centre.translated (0.0f, r + 22.0f), 40.0f, 18.0f), 14.0f,
                     Justification::centred, false);

        // A shadow under the cap stays put while the cap turns.
        ColourGradient shadow (Colours::black.withAlpha (p.lightPlate ? 0.35f : 0.55f), centre.x, centre.y + 4.0f,
                               Colours::transparentBlack, centre.x, centre.y + r + 10.0f, true);
        // The shadow is painted into the plate, so it stays fixed while the cap picture turns over
        // it.
        g.setGradientFill (shadow);
        g.fillEllipse (centredBox (centre.translated (0.0f, 4.0f), diameter + 20.0f, diameter + 20.0f));

        // Example: the 132-pixel input gain knob at (216, 564) gets bounds (150, 498, 132, 132).
        const auto size = (int) std::lround (diameter);
        const Rectangle<int> bounds ((int) std::lround (centre.x - r), (int) std::lround (centre.y - r), size, size);
        // The cap is drawn at twice the knob's size (a 264-pixel picture for that knob) with its
        // pointer at the row's imageAngleDeg. The pivot (0.5, 0.5) is its centre.
        knobs.push_back ({ (elementId.isNotEmpty() ? elementId : parameterId) + "-knob", bounds, 0.5f, 0.5f, "knob",
                           parameterId, drawKnobCap (size * 2, row->imageAngleDeg) });
    }

    Image drawKnobCap (int size, float pointerAngleDeg) const
    {
        Image image (Image::ARGB, size, size, true);
        Graphics k (image);
        const auto s = (float) size;
        const Point<float> c (s * 0.5f, s * 0.5f);
        // The radius leaves a 1-pixel margin. From the outside in, the cap has a dark skirt, 72
        // knurl lines every 5 degrees between 0.84 r and 0.98 r, a bevel ring of 0.78 r and a
        // radial cap of 0.74 r. Line widths scale with size, so the look holds at any picture
        // size.
        const auto r = s * 0.5f - 1.0f;

        // Skirt with knurling.
        k.setColour (p.knobSkirt);
        k.fillEllipse (centredBox (c, 2.0f * r, 2.0f * r));
        k.setColour (p.knobSkirtEdge);
        for (int i = 0; i < 72; ++i)
        {
            const auto a = (float) i * 5.0f;
            const auto a0 = polar (c, r * 0.84f, a);
            const auto a1 = polar (c, r * 0.98f, a);
            k.drawLine (a0.x, a0.y, a1.x, a1.y, s * 0.008f);
        }
        k.setColour (Colours::black.withAlpha (0.6f));
        k.drawEllipse (centredBox (c, 2.0f * r - 1.0f, 2.0f * r - 1.0f), s * 0.01f);

        // Bright bevel ring and the cap.
        k.setColour (p.knobRing);
        k.fillEllipse (centredBox (c, 1.56f * r, 1.56f * r));
        ColourGradient cap (p.knobCapLight, c.x, c.y, p.knobCapDark, c.x + r * 0.74f, c.y, true);
        k.setGradientFill (cap);
        k.fillEllipse (centredBox (c, 1.48f * r, 1.48f * r));
        // Machined rings.
        for (int i = 1; i <= 6; ++i)
        {
            // Six faint rings at 0.12 r steps, alternating dark and light, up to 0.72 r.
            k.setColour ((i % 2 == 0 ? Colours::white : Colours::black).withAlpha (p.lightPlate ? 0.06f : 0.07f));
            const auto rr = r * 0.12f * (float) i;
            k.drawEllipse (centredBox (c, 2.0f * rr, 2.0f * rr), s * 0.006f);
        }

        // Pointer: an engraved groove across the cap and a bright mark on the skirt.
        const auto groove0 = polar (c, r * 0.18f, pointerAngleDeg);
        // The groove runs from 0.18 r to 0.72 r across the cap, and the bright mark from 0.8 r to
        // 0.99 r on the skirt, both along the pointer angle.
        const auto groove1 = polar (c, r * 0.72f, pointerAngleDeg);
        k.setColour (p.knobGroove);
        k.drawLine (groove0.x, groove0.y, groove1.x, groove1.y, s * 0.045f);
        const auto mark0 = polar (c, r * 0.8f, pointerAngleDeg);
        const auto mark1 = polar (c, r * 0.99f, pointerAngleDeg);
        k.setColour (p.knobPointer);
        k.drawLine (mark0.x, mark0.y, mark1.x, mark1.y, s * 0.06f);
        return image;
    }

    //==========================================================================
    // Selectors and the soft clipper's lever.
    void selector (const String& element, Point<float> centre, float diameter, const String& legend,
                   const std::vector<std::pair<String, String>>& positions, float labelRadius)
    {
        const auto* row = og::findSelectorEntry (element);
        // The assertion also checks that the table lists one angle per position.
        jassert (row != nullptr && row->angles.size() == positions.size());
        if (row == nullptr)
            return;

        const auto r = diameter * 0.5f;
        // Captions sit half of labelRadius beyond the knob's edge. The input circuit selector
        // (diameter 78, labelRadius 80) puts them 39 + 40 = 79 from its centre.
        const auto textRadius = r + labelRadius * 0.5f;
        // The loop stops at the shorter list, so in a release build a count mismatch leaves extra
        // captions or angles unused.
        for (size_t i = 0; i < positions.size() && i < row->angles.size(); ++i)
        {
            const auto a = row->angles[i];
            const auto dot = polar (centre, r + 10.0f, a);
            g.setColour (p.scale);
            g.fillEllipse (centredBox (dot, 6.0f, 6.0f));
            const auto at = polar (centre, textRadius, a);
            // Box width is 11 pixels per character plus 14: "SLL/AMOK" gives 102 and "SLL" gives
            // 47. The click area is the box grown by 4 horizontally and 2 vertically.
            const auto width = (float) positions[i].first.length() * 11.0f + 14.0f;
            const auto box = centredBox (at, width, 24.0f);
            engrave (g, p, positions[i].first, box, 16.0f);
            // Each caption's click area carries the selector's parameter from the table, not a
            // per-position value.
            addClickArea (positions[i].second, box.expanded (4.0f, 2.0f).toNearestInt(), row->parameterId);
        }
        if (legend.isNotEmpty())
            engrave (g, p, legend, centredBox (centre.translated (0.0f, -(textRadius + 30.0f)), 160.0f, 22.0f), 18.0f);

        ColourGradient shadow (Colours::black.withAlpha (0.5f), centre.x, centre.y + 4.0f, Colours::transparentBlack,
                               centre.x, centre.y + r + 8.0f, true);
        g.setGradientFill (shadow);
        g.fillEllipse (centredBox (centre.translated (0.0f, 4.0f), diameter + 14.0f, diameter + 14.0f));

        const auto size = (int) std::lround (diameter);
        const Rectangle<int> bounds ((int) std::lround (centre.x - r), (int) std::lround (centre.y - r), size, size);
        // Unlike knob caps, the selector picture is drawn at canvas size and pointing straight up;
        // its pivot is its centre.
        selectors.push_back ({ element, bounds, 0.5f, 0.5f, "selector", row->parameterId, drawSelectorKnob (size) });
    }

    // A pointer knob drawn pointing straight up, at canvas resolution.
    Image drawSelectorKnob (int size) const
    {
        Image image (Image::ARGB, size, size, true);
        Graphics k (image);
        const auto s = (float) size;
        const Point<float> c (s * 0.5f, s * 0.5f);

        k.setColour (p.knobSkirt);
        // A round skirt of 0.74 of the size lies under a tapered head from 0.3 below the centre to
        // 0.47 above, so the tip nearly reaches the picture's top edge. A pointer line up the head
        // and a small hub finish it.
        k.fillEllipse (centredBox (c, s * 0.74f, s * 0.74f));
        Path head;
        head.startNewSubPath (c.x - s * 0.12f, c.y + s * 0.3f);
        head.quadraticTo (c.x - s * 0.2f, c.y - s * 0.1f, c.x - s * 0.06f, c.y - s * 0.47f);
        head.lineTo (c.x + s * 0.06f, c.y - s * 0.47f);
        head.quadraticTo (c.x + s * 0.2f, c.y - s * 0.1f, c.x + s * 0.12f, c.y + s * 0.3f);
        head.closeSubPath();
        k.setGradientFill (ColourGradient (p.knobCapLight, c.x, c.y - s * 0.2f, p.knobCapDark, c.x, c.y + s * 0.4f, false));
        k.fillPath (head);
        k.setColour (Colours::black.withAlpha (0.5f));
        k.strokePath (head, PathStrokeType (s * 0.015f));
        k.setColour (p.knobPointer);
        k.drawLine (c.x, c.y - s * 0.44f, c.x, c.y - s * 0.12f, s * 0.04f);
        k.setColour (p.knobRing);
        k.fillEllipse (centredBox (c, s * 0.14f, s * 0.14f));
        return image;
    }

    void toggleLever (Point<float> centre)
    {
        // A 72-by-104 area centred on the lever; the nut and the lever thrown either way, with its
        // 9-pixel tip 44 from the centre, fit inside it.
        const Rectangle<int> area ((int) centre.x - 36, (int) centre.y - 52, 72, 104);
        engrave (g, p, "TUBE", centredBox (centre.translated (0.0f, -68.0f), 80.0f, 20.0f), 16.0f);
        engrave (g, p, "DPX", centredBox (centre.translated (0.0f, 68.0f), 80.0f, 20.0f), 16.0f);
        engrave (g, p, "MODEL", centredBox (centre.translated (-62.0f, 0.0f), 70.0f, 20.0f), 14.0f, Justification::centred,
                 false);

        // The switched picture is the plate as it is here plus the lever thrown down.
        auto lit = face.getClippedImage (area).createCopy();
        {
            Graphics s (lit);
            // The copy of the plate is taken before the raised lever is drawn into face, so the
            // switched picture shows only the lowered lever; drawing on face first would leave
            // both levers in it. (36, 52) is the area's middle.
            drawLever (s, Point<float> (36.0f, 52.0f), false);
        }
        // face keeps the raised lever, which is what shows while the switched picture is hidden.
        drawLever (g, centre, true);
        // The picture and the click area share one name, rectangle and parameter.
        addPicture (og::kSoftClipModelSwitch, area, lit, og::kSoftClipModelParameter);
        addClickArea (og::kSoftClipModelSwitch, area, og::kSoftClipModelParameter);
    }

    void drawLever (Graphics& s, Point<float> c, bool up) const
    {
        // Hex nut and bushing.
        Path nut;
        // A six-sided nut of radius 22 turned 30 degrees, then a dark bushing. The shaft is 10
        // pixels thick with a shadow offset (3, 3), ending in an 18-pixel ball tip with a
        // highlight. It draws on whichever Graphics it is given, the plate's or the copy's.
        nut.addPolygon (c, 6, 22.0f, kPi / 6.0f);
        s.setGradientFill (ColourGradient (p.handleLight, c.x - 20.0f, c.y - 20.0f, p.handleDark, c.x + 20.0f, c.y + 20.0f, false));
        s.fillPath (nut);
        s.setColour (Colours::black.withAlpha (0.5f));
        s.strokePath (nut, PathStrokeType (1.2f));
        s.setColour (p.handleDark.darker (0.4f));
        s.fillEllipse (centredBox (c, 20.0f, 20.0f));

        const auto tip = c.translated (0.0f, up ? -44.0f : 44.0f);
        s.setColour (Colours::black.withAlpha (0.35f));
        s.drawLine (c.x + 3.0f, c.y + 3.0f, tip.x + 3.0f, tip.y + 3.0f, 11.0f);
        s.setGradientFill (ColourGradient (p.handleLight, c.x - 6.0f, 0.0f, p.handleDark, c.x + 6.0f, 0.0f, false));
        s.drawLine (c.x, c.y, tip.x, tip.y, 10.0f);
        s.fillEllipse (centredBox (tip, 18.0f, 18.0f));
        s.setColour (Colours::white.withAlpha (0.5f));
        s.fillEllipse (centredBox (tip.translated (-3.0f, -3.0f), 6.0f, 6.0f));
    }

    //==========================================================================
    // Buttons.
    void drawButton (Rectangle<float> r, const String& text, bool lit, float textHeight)
    {
        // Paints into the plate through g; drawButtonOn does the drawing for both the plate and
        // the lit pictures.
        drawButtonOn (g, r, text, lit, textHeight);
    }

    void drawButtonOn (Graphics& s, Rectangle<float> r, const String& text, bool lit, float textHeight) const
    {
        // Lit buttons get six stacked glow rectangles, each 1.5 pixels larger than the next at
        // alpha 0.05, so the glow builds toward the face; unlit ones get a drop shadow 2 pixels
        // lower. Both then share the face gradient, edge, top highlight line and centred label.
        if (lit)
        {
            for (int i = 6; i >= 1; --i)
            {
                s.setColour (p.litGlow.withAlpha (0.05f));
                s.fillRoundedRectangle (r.expanded ((float) i * 1.5f), 6.0f + (float) i);
            }
        }
        else
        {
            s.setColour (Colours::black.withAlpha (p.lightPlate ? 0.25f : 0.45f));
            s.fillRoundedRectangle (r.translated (0.0f, 2.0f).expanded (1.0f), 6.0f);
        }
        s.setGradientFill (ColourGradient (lit ? p.litTop : p.buttonTop, 0.0f, r.getY(), lit ? p.litBottom : p.buttonBottom,
                                           0.0f, r.getBottom(), false));
        s.fillRoundedRectangle (r, 5.0f);
        s.setColour (lit ? p.litBottom.darker (0.4f) : p.buttonEdge);
        s.drawRoundedRectangle (r, 5.0f, 1.4f);
        s.setColour (Colours::white.withAlpha (lit ? 0.5f : 0.18f));
        s.drawLine (r.getX() + 5.0f, r.getY() + 1.5f, r.getRight() - 5.0f, r.getY() + 1.5f, 1.0f);
        s.setFont (makeFont (p, textHeight));
        s.setColour (lit ? p.litText : p.buttonText);
        s.drawText (text, r, Justification::centred, false);
    }

    // The lit picture of a button: the whole button face, lit, at exactly the button's
    // rectangle. Its click area carries the same name, and the editor finds the picture
    // under that name for both elements, so both must have one rectangle: a picture
    // larger than its click area would be squeezed into it, label and all.
    Image drawLitButton (Rectangle<int> area, const String& text, float textHeight) const
    {
        Image lit (Image::ARGB, area.getWidth(), area.getHeight(), true);
        Graphics s (lit);
        // withZeroOrigin puts the button face at the picture's origin, so the picture and the area
        // match pixel for pixel.
        drawButtonOn (s, area.toFloat().withZeroOrigin(), text, true, textHeight);
        return lit;
    }

    // A latching button whose lit picture the editor paints while the switch is on.
    void switchButton (const String& element, Rectangle<float> r, const String& text, const String& parameter)
    {
        // The rectangle is rounded once and then used for the plate, the click area and the lit
        // picture, keeping all three on the same integer rectangle.
        const auto area = r.toNearestInt();
        drawButton (area.toFloat(), text, false, kButtonTextHeight);
        addClickArea (element, area, parameter);
        addPicture (element, area, drawLitButton (area, text, kButtonTextHeight), parameter);
    }

    // A button that lights (as a lamp) for one choice and selects it when clicked.
    void choiceButton (const String& element, Rectangle<float> r, const String& text, const String& parameter)
    {
        const auto area = r.toNearestInt();
        // Choice buttons use the slightly larger label height and register their lit face as a
        // lamp, not a sprite.
        drawButton (area.toFloat(), text, false, kChoiceButtonTextHeight);
        addClickArea (element, area, parameter);
        addLamp (element, area, drawLitButton (area, text, kChoiceButtonTextHeight), parameter);
    }

    //==========================================================================
    // Lamps.
    void drawLedSocket (Point<float> c, float radius)
    {
        // The unlit socket painted into the plate is a bezel 3 pixels wider than the lens on each
        // side, a dark lens and a small glint; a lit lamp picture covers it when on.
        g.setColour (p.ledBezel);
        g.fillEllipse (centredBox (c, 2.0f * radius + 6.0f, 2.0f * radius + 6.0f));
        g.setColour (Colours::white.withAlpha (p.lightPlate ? 0.35f : 0.12f));
        g.drawEllipse (centredBox (c, 2.0f * radius + 6.0f, 2.0f * radius + 6.0f), 1.0f);
        ColourGradient lens (Colour (0xFF3A3A3A), c.x - radius * 0.3f, c.y - radius * 0.4f, Colour (0xFF101010), c.x + radius,
                             c.y + radius, true);
        g.setGradientFill (lens);
        g.fillEllipse (centredBox (c, 2.0f * radius, 2.0f * radius));
        g.setColour (Colours::white.withAlpha (0.18f));
        g.fillEllipse (centredBox (c.translated (-radius * 0.3f, -radius * 0.35f), radius * 0.6f, radius * 0.45f));
    }

    Image drawLitLed (int size, Point<float> c, float radius, Colour colour) const
    {
        Image image (Image::ARGB, size, size, true);
        Graphics s (image);
        // The halo fades to transparent at 2.4 radii; then come the lit lens and a brighter glint.
        // c is in the picture's own coordinates.
        ColourGradient halo (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + radius * 2.4f, c.y, true);
        s.setGradientFill (halo);
        s.fillEllipse (centredBox (c, radius * 4.8f, radius * 4.8f));
        ColourGradient lens (colour.interpolatedWith (Colours::white, 0.75f), c.x - radius * 0.2f, c.y - radius * 0.25f,
                             colour, c.x + radius, c.y + radius, true);
        s.setGradientFill (lens);
        s.fillEllipse (centredBox (c, 2.0f * radius, 2.0f * radius));
        s.setColour (Colours::white.withAlpha (0.7f));
        s.fillEllipse (centredBox (c.translated (-radius * 0.3f, -radius * 0.35f), radius * 0.55f, radius * 0.4f));
        return image;
    }

    void lampAt (const String& name, Point<float> c, float radius, Colour colour, int size, const String& parameter = {})
    {
        // Example: the input clip lamp of size 26 at (448, 157) gets area (435, 144, 26, 26) and
        // local centre (13, 13). Rounding keeps the lit lens within half a pixel of the painted
        // socket.
        const Rectangle<int> area ((int) std::lround (c.x - (float) size * 0.5f), (int) std::lround (c.y - (float) size * 0.5f),
                                   size, size);
        const Point<float> local (c.x - (float) area.getX(), c.y - (float) area.getY());
        addLamp (name, area, drawLitLed (size, local, radius, colour), parameter);
    }

    // A lamp with its label below it; the lamp's rectangle covers both so it can be clicked.
    void labelledLamp (const String& name, Point<float> ledCentre, const String& label, Colour colour, const String& parameter)
    {
        drawLedSocket (ledCentre, 8.0f);
        engrave (g, p, label, centredBox (ledCentre.translated (0.0f, 24.0f), 40.0f, 18.0f), 15.0f);
        // The 34-by-52 area starts 17 above and to the left of the lamp centre, so it reaches 35
        // below it and takes in the label centred 24 below. The lit lamp fills only its top
        // 34-pixel square.
        const Rectangle<int> area ((int) ledCentre.x - 17, (int) ledCentre.y - 17, 34, 52);
        Image image (Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            Graphics s (image);
            const auto lit = drawLitLed (34, { 17.0f, 17.0f }, 8.0f, colour);
            s.drawImageAt (lit, 0, 0);
        }
        // The lamp and the click area share one name, rectangle and parameter, so clicking the
        // lamp or its label selects that value.
        addLamp (name, area, image, parameter);
        addClickArea (name, area, parameter);
    }

    void drawLevelLadder (const String& side, float x, float top)
    {
        // One row per step in dB below full scale, 21 pixels apart, so the eight rows span 147
        // pixels.
        const int steps[] = { 0, 3, 6, 9, 12, 18, 24, 30 };
        engrave (g, p, "L", { x - 12.0f, top - 26.0f, 24.0f, 18.0f }, 15.0f);
        engrave (g, p, "R", { x + 20.0f, top - 26.0f, 24.0f, 18.0f }, 15.0f);
        for (int i = 0; i < 8; ++i)
        {
            const auto y = top + (float) i * 21.0f;
            // Steps 0 and 3 are red, 6 and 9 yellow, and 12 to 30 green.
            const auto colour = steps[i] <= 3 ? p.ledRed : (steps[i] <= 9 ? p.ledYellow : p.ledGreen);
            for (int channel = 0; channel < 2; ++channel)
            {
                const Point<float> c (x + (float) channel * 32.0f, y);
                drawLedSocket (c, 6.0f);
                // Names read like "input-L-18-led", with L in the left column and R 32 pixels to
                // its right; these lamps carry no parameter.
                lampAt (side + (channel == 0 ? "-L-" : "-R-") + String (steps[i]) + "-led", c, 6.0f, colour, 24);
            }
            engrave (g, p, steps[i] == 0 ? "0" : "-" + String (steps[i]), { x + 46.0f, y - 9.0f, 44.0f, 18.0f }, 14.0f,
                     Justification::centredLeft, false);
        }
        engrave (g, p, "PEAK dBFS", { x - 20.0f, top + 164.0f, 110.0f, 18.0f }, 12.0f, Justification::centred, false);
    }

    void drawGainReductionMeter (const String& stage, float x, float top, std::vector<int> steps)
    {
        engrave (g, p, "GR", { x - 8.0f, top - 4.0f, 60.0f, 20.0f }, 16.0f);
        engrave (g, p, "L", { x - 6.0f, top + 16.0f, 20.0f, 16.0f }, 13.0f);
        engrave (g, p, "R", { x + 18.0f, top + 16.0f, 20.0f, 16.0f }, 13.0f);
        for (size_t i = 0; i < steps.size(); ++i)
        {
            // Rows start 44 below top and are 25 apart. Names read like "subcomp-3-led-L", with
            // the channel after the step, unlike the level ladder.
            const auto y = top + 44.0f + (float) i * 25.0f;
            for (int channel = 0; channel < 2; ++channel)
            {
                const Point<float> c (x + 4.0f + (float) channel * 24.0f, y);
                drawLedSocket (c, 6.0f);
                lampAt (stage + "-" + String (steps[i]) + (channel == 0 ? "-led-L" : "-led-R"), c, 6.0f, p.ledAmber, 24);
            }
            engrave (g, p, String (steps[i]), { x + 40.0f, y - 9.0f, 30.0f, 18.0f }, 13.0f, Justification::centredLeft, false);
        }
        // The "dB" caption sits just under the last row: with six steps at top + 44 + 150 - 6,
        // which is top + 188.
        engrave (g, p, "dB", { x + 36.0f, top + 44.0f + (float) steps.size() * 25.0f - 6.0f, 30.0f, 16.0f }, 12.0f,
                 Justification::centredLeft, false);
    }

    //==========================================================================
    // VU meters.
    void drawVuMeter (Rectangle<float> window, const String& side)
    {
        // Bezel.
        g.setColour (Colours::black.withAlpha (0.45f));
        // The bezel is a drop shadow and a metal gradient 10 pixels beyond the window, then a dark
        // 2-pixel rim just around the face.
        g.fillRoundedRectangle (window.expanded (10.0f).translated (0.0f, 3.0f), 10.0f);
        g.setGradientFill (ColourGradient (p.handleLight, 0.0f, window.getY() - 10.0f, p.handleDark, 0.0f,
                                           window.getBottom() + 10.0f, false));
        g.fillRoundedRectangle (window.expanded (10.0f), 10.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (window.expanded (2.0f), 6.0f);

        // Face, lit from behind.
        ColourGradient faceFill (p.vuFaceCentre, window.getCentreX(), window.getBottom(), p.vuFace, window.getX(),
                                 window.getY(), true);
        g.setGradientFill (faceFill);
        g.fillRoundedRectangle (window, 5.0f);

        // The pivot sits 46 below the window's bottom, outside it, so the scale reads as a wide,
        // shallow arc.
        const Point<float> pivot (window.getCentreX(), window.getBottom() + 46.0f);
        const auto start = p.vuNeedleStartDeg;
        const auto swing = p.vuSwingDeg;
        // Values are clamped to -20..+3 dB. For nevy, 0 VU gives -48 + 96 × 20 / 23, about 35.5
        // degrees; -20 gives -48 and +3 gives 48.
        auto angleFor = [&] (float db) { return start + swing * (jlimit (-20.0f, 3.0f, db) + 20.0f) / 23.0f; };

        // Scale arc, red above 0 VU.
        const auto arcRadius = 170.0f;
        Path black, red;
        // The thin ink arc spans -20 to 0 and a 7-pixel red band spans 0 to +3, both at radius
        // 170.
        black.addCentredArc (pivot.x, pivot.y, arcRadius, arcRadius, 0.0f, degreesToRadians (angleFor (-20.0f)),
                             degreesToRadians (angleFor (0.0f)), true);
        red.addCentredArc (pivot.x, pivot.y, arcRadius, arcRadius, 0.0f, degreesToRadians (angleFor (0.0f)),
                           degreesToRadians (angleFor (3.0f)), true);
        g.setColour (p.vuInk);
        g.strokePath (black, PathStrokeType (2.0f));
        g.setColour (p.vuRed);
        g.strokePath (red, PathStrokeType (7.0f, PathStrokeType::curved, PathStrokeType::butt));

        // Numbered major marks, red above 0 VU; their labels sit at radius 194.
        const std::pair<float, const char*> marks[] = { { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" },
                                                        { -3.0f, "3" },   { -2.0f, "2" },   { -1.0f, "1" }, { 0.0f, "0" },
                                                        { 1.0f, "+1" },   { 2.0f, "+2" },   { 3.0f, "+3" } };
        for (const auto& [db, text] : marks)
        {
            const auto a = angleFor (db);
            const auto inner = polar (pivot, arcRadius, a);
            const auto outer = polar (pivot, arcRadius + 12.0f, a);
            g.setColour (db > 0.0f ? p.vuRed : p.vuInk);
            g.drawLine (inner.x, inner.y, outer.x, outer.y, 2.2f);
            g.setFont (makeFont (p, 14.0f));
            g.drawText (text, centredBox (polar (pivot, arcRadius + 24.0f, a), 32.0f, 16.0f), Justification::centred);
        }
        // Minor ticks every dB from -20 to +3, 24 in all, half the length of the major ones.
        for (int db = -20; db <= 3; ++db)
        {
            const auto a = angleFor ((float) db);
            const auto inner = polar (pivot, arcRadius, a);
            const auto outer = polar (pivot, arcRadius + 6.0f, a);
            g.setColour ((db > 0 ? p.vuRed : p.vuInk).withAlpha (0.8f));
            g.drawLine (inner.x, inner.y, outer.x, outer.y, 1.2f);
        }

        g.setColour (p.vuInk);
        g.setFont (makeFont (p, 26.0f));
        g.drawText ("VU", centredBox (pivot.translated (0.0f, -124.0f), 60.0f, 28.0f), Justification::centred);
        g.setFont (makeFont (p, 12.0f, false));
        g.drawText (side == "input" ? "INPUT" : "OUTPUT", centredBox (pivot.translated (0.0f, -103.0f), 100.0f, 14.0f),
                    Justification::centred);
        g.setFont (makeFont (p, 11.0f, false));
        g.drawText (p.skin == "nevy" ? "NEVY LEVEL" : "AMOK LEVEL", centredBox (pivot.translated (-110.0f, -62.0f), 90.0f, 14.0f),
                    Justification::centred);

        // The needle: drawn at the minimum, pointing from the pivot (below the window).
        const auto bounds = window.toNearestInt();
        // For the 300-by-176 window the local pivot is (150, 222), below the picture. Its offset
        // from the picture's centre (150, 88) is (0, 134), which vuConfig reports.
        const Point<float> localPivot (pivot.x - (float) bounds.getX(), pivot.y - (float) bounds.getY());
        vuPivotOffset = { localPivot.x - (float) bounds.getWidth() * 0.5f, localPivot.y - (float) bounds.getHeight() * 0.5f };

        // The needle picture is the window's size. The needle runs from 60 to 186 pixels from the
        // pivot at the start angle, with a red tip from 160 and a shadow offset by (3, 4); the
        // part nearer the pivot lies outside the picture.
        Image needle (Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            Graphics s (needle);
            const auto from = polar (localPivot, 60.0f, start);
            const auto to = polar (localPivot, 186.0f, start);
            s.setColour (Colours::black.withAlpha (0.18f));
            s.drawLine (from.x + 3.0f, from.y + 4.0f, to.x + 3.0f, to.y + 4.0f, 2.6f);
            s.setColour (p.needle);
            s.drawLine (from.x, from.y, to.x, to.y, 2.4f);
            const auto tipStart = polar (localPivot, 160.0f, start);
            s.setColour (p.vuRed);
            s.drawLine (tipStart.x, tipStart.y, to.x, to.y, 2.0f);
        }
        // The needle's pivot stays (0, 0) in the layout; the rotation point comes from vuConfig's
        // offsets instead.
        needles.push_back ({ side + "-vuneedle-meter", bounds, 0.0f, 0.0f, "needle", {}, needle });

        // Cover: the pivot shroud and the glass, above the needle.
        Image cover (Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            Graphics s (cover);
            const auto w = (float) bounds.getWidth();
            const auto h = (float) bounds.getHeight();
            Path shroud;
            // A half disc of radius 92 above the pivot. With the pivot 46 below the picture, its
            // upper 46 pixels show at the bottom and cover the needle's root.
            shroud.addCentredArc (localPivot.x, localPivot.y, 92.0f, 92.0f, 0.0f, -kPi * 0.5f, kPi * 0.5f, true);
            shroud.closeSubPath();
            s.setGradientFill (ColourGradient (p.headerFill.brighter (0.25f), 0.0f, h - 50.0f, p.headerFill, 0.0f, h, false));
            s.fillPath (shroud);
            s.setColour (Colours::white.withAlpha (0.15f));
            s.strokePath (shroud, PathStrokeType (1.2f));
            s.setColour (p.headerText.withAlpha (0.7f));
            s.setFont (makeFont (p, 12.0f));
            s.drawText (side == "input" ? "IN" : "OUT", centredBox ({ w * 0.5f, h - 18.0f }, 60.0f, 14.0f), Justification::centred);

            // A triangular glare in the top-left corner, fading out toward the middle of the
            // glass.
            Path glare;
            glare.startNewSubPath (0.0f, 0.0f);
            glare.lineTo (w * 0.55f, 0.0f);
            glare.quadraticTo (w * 0.3f, h * 0.35f, 0.0f, h * 0.55f);
            glare.closeSubPath();
            s.setGradientFill (ColourGradient (Colours::white.withAlpha (0.22f), 0.0f, 0.0f, Colours::white.withAlpha (0.0f),
                                               w * 0.3f, h * 0.4f, false));
            s.fillPath (glare);
            s.setColour (Colours::black.withAlpha (0.25f));
            s.drawRoundedRectangle (Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f), 5.0f, 2.0f);
        }
        // The cover shares the needle's bounds, so the shroud and glass line up with it.
        covers.push_back ({ side + "-vuneedlecover-visualfix", bounds, 0.0f, 0.0f, "cover", {}, cover });
    }

    //==========================================================================
    // Transformers.
    void drawTransformerBay (Rectangle<float> bay)
    {
        // Only the recess is painted into the plate; the heat pictures cover the bay itself.
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (bay.expanded (6.0f).translated (0.0f, 2.0f), 8.0f);
        g.setColour (p.bayFill);
        g.fillRoundedRectangle (bay.expanded (4.0f), 8.0f);
    }

    Image drawTransformerLayer (int width, int height, int model, int heat) const
    {
        Image image (Image::ARGB, width, height, true);
        Graphics s (image);
        const auto w = (float) width;
        const auto h = (float) height;
        const Rectangle<float> all (0.0f, 0.0f, w, h);

        // heat 0, 1 and 2 pick the colour and glow strength (0.10, 0.38, 0.62). heatNames below is
        // indexed by heat, so callers pass only 0 to 2.
        const Colour heatColour = heat == 0 ? Colour (0xFF6FA8FF) : (heat == 1 ? Colour (0xFFFF9A2E) : Colour (0xFFFF3D1A));
        const auto glow = heat == 0 ? 0.10f : (heat == 1 ? 0.38f : 0.62f);

        // Bay background with the heat's light.
        s.setColour (p.bayFill);
        s.fillRoundedRectangle (all, 6.0f);
        ColourGradient light (heatColour.withAlpha (glow * 0.7f), w * 0.5f, h * 0.62f, heatColour.withAlpha (0.0f), w * 0.5f,
                              -h * 0.1f, true);
        s.setGradientFill (light);
        s.fillRoundedRectangle (all, 6.0f);

        // Mounting plate.
        s.setColour (Colours::black.withAlpha (0.5f));
        s.fillRoundedRectangle (Rectangle<float> (w * 0.1f, h * 0.8f, w * 0.8f, h * 0.08f), 3.0f);

        const auto steel = Colour (0xFF8E98A3);
        const auto darkSteel = Colour (0xFF3E454D);
        const auto copper = Colour (0xFFB87333);
        // Only sets a horizontal fill (dark at both edges, brightest at 35 percent, base at 60)
        // for the rectangle; the caller fills the shape itself.
        auto shade = [&] (Rectangle<float> r, Colour base)
        {
            ColourGradient fill (base.darker (0.6f), r.getX(), 0.0f, base.darker (0.6f), r.getRight(), 0.0f, false);
            fill.addColour (0.35, base.brighter (0.35f));
            fill.addColour (0.6, base);
            s.setGradientFill (fill);
        };

        String label;
        // The model index follows the button caption order in sectionTransformer; any index above
        // 2 draws the fourth model.
        switch (model)
        {
            case 0: // round mu-metal can
            {
                const Rectangle<float> body (w * 0.28f, h * 0.2f, w * 0.44f, h * 0.62f);
                shade (body, steel);
                s.fillRect (body);
                s.fillEllipse (body.getX(), body.getBottom() - 10.0f, body.getWidth(), 20.0f);
                s.setColour (steel.brighter (0.3f));
                s.fillEllipse (body.getX(), body.getY() - 10.0f, body.getWidth(), 20.0f);
                s.setColour (Colours::black.withAlpha (0.3f));
                s.drawEllipse (body.getX(), body.getY() - 10.0f, body.getWidth(), 20.0f, 1.0f);
                const Rectangle<float> band (body.getX(), body.getY() + body.getHeight() * 0.38f, body.getWidth(), 30.0f);
                shade (band, Colour (0xFF2B3B52));
                s.fillRect (band);
                for (int i = 0; i < 4; ++i)
                {
                    s.setColour (Colour (0xFFD9C27A));
                    s.fillEllipse (body.getX() + 12.0f + (float) i * 20.0f, body.getY() - 18.0f, 6.0f, 10.0f);
                }
                label = "M1166";
                break;
            }
            case 1: // open EI core with a copper coil
            {
                const Rectangle<float> core (w * 0.18f, h * 0.22f, w * 0.64f, h * 0.56f);
                shade (core, darkSteel.brighter (0.3f));
                s.fillRect (core);
                s.setColour (Colours::black.withAlpha (0.35f));
                for (float y = core.getY() + 3.0f; y < core.getBottom(); y += 4.0f)
                    s.drawLine (core.getX(), y, core.getRight(), y, 0.8f);
                const Rectangle<float> coil (w * 0.34f, h * 0.16f, w * 0.32f, h * 0.68f);
                shade (coil, copper);
                s.fillRoundedRectangle (coil, 8.0f);
                s.setColour (Colours::black.withAlpha (0.25f));
                for (float y = coil.getY() + 4.0f; y < coil.getBottom() - 2.0f; y += 5.0f)
                    s.drawLine (coil.getX() + 2.0f, y, coil.getRight() - 2.0f, y, 1.0f);
                for (const auto bx : { core.getX() + 10.0f, core.getRight() - 10.0f })
                    for (const auto by : { core.getY() + 10.0f, core.getBottom() - 10.0f })
                    {
                        s.setColour (steel.brighter (0.4f));
                        s.fillEllipse (centredBox ({ bx, by }, 10.0f, 10.0f));
                    }
                label = "C9049";
                break;
            }
            case 2: // bell ends over a narrow stack
            {
                const Rectangle<float> stack (w * 0.3f, h * 0.18f, w * 0.4f, h * 0.64f);
                shade (stack, darkSteel.brighter (0.2f));
                s.fillRect (stack);
                for (const auto bx : { w * 0.18f, w * 0.62f })
                {
                    const Rectangle<float> bell (bx, h * 0.24f, w * 0.2f, h * 0.52f);
                    shade (bell, Colour (0xFF23272C).brighter (0.4f));
                    s.fillRoundedRectangle (bell, w * 0.08f);
                }
                s.setColour (Colour (0xFFD9C27A));
                for (int i = 0; i < 3; ++i)
                    s.fillRect (w * 0.4f + (float) i * 16.0f, h * 0.1f, 5.0f, 12.0f);
                label = "K1166";
                break;
            }
            default: // large potted case with fins
            {
                const Rectangle<float> box (w * 0.16f, h * 0.16f, w * 0.68f, h * 0.66f);
                shade (box, Colour (0xFF2F3A33).brighter (0.3f));
                s.fillRoundedRectangle (box, 6.0f);
                s.setColour (Colours::black.withAlpha (0.35f));
                for (int i = 1; i < 8; ++i)
                {
                    const auto x = box.getX() + box.getWidth() * (float) i / 8.0f;
                    s.drawLine (x, box.getY() + 6.0f, x, box.getBottom() - 6.0f, 2.0f);
                }
                const Rectangle<float> plate (box.getX() + 30.0f, box.getCentreY() - 16.0f, box.getWidth() - 60.0f, 32.0f);
                s.setColour (Colour (0xFFCDBE94));
                s.fillRoundedRectangle (plate, 3.0f);
                label = "L1544";
                break;
            }
        }

        // The iron warms: windings and core take the heat's colour.
        if (heat > 0)
        {
            // The warmth is a radial wash over the middle of the picture, leaving the 12 and 10
            // percent margins at the sides and ends clear.
            ColourGradient warmth (heatColour.withAlpha (glow), w * 0.5f, h * 0.5f, heatColour.withAlpha (glow * 0.2f), w * 0.5f,
                                   h * 0.05f, true);
            s.setGradientFill (warmth);
            s.fillRect (all.reduced (w * 0.12f, h * 0.1f));
        }
        // The hottest state adds four wavy haze lines above the unit.
        if (heat == 2)
        {
            s.setColour (Colour (0xFFFFE0A0).withAlpha (0.35f));
            for (int i = 0; i < 4; ++i)
            {
                Path haze;
                const auto x = w * (0.3f + 0.13f * (float) i);
                haze.startNewSubPath (x, h * 0.14f);
                haze.cubicTo (x - 8.0f, h * 0.1f, x + 8.0f, h * 0.06f, x, h * 0.02f);
                s.strokePath (haze, PathStrokeType (1.5f));
            }
        }

        // The model label is drawn twice, one pixel apart, with a dark copy under the light one;
        // the heat name sits top left in the heat colour.
        s.setFont (makeFont (p, 15.0f));
        s.setColour (Colours::black.withAlpha (0.6f));
        s.drawText (label, Rectangle<float> (0.0f, h * 0.86f + 1.0f, w, 20.0f), Justification::centred);
        s.setColour (Colour (0xFFE9EEF2));
        s.drawText (label, Rectangle<float> (0.0f, h * 0.86f, w, 20.0f), Justification::centred);
        const char* heatNames[] = { "COLD", "WARM", "HOT" };
        s.setFont (makeFont (p, 11.0f));
        s.setColour (heatColour.withAlpha (0.9f));
        s.drawText (heatNames[heat], Rectangle<float> (8.0f, 6.0f, 60.0f, 14.0f), Justification::centredLeft);
        return image;
    }

    //==========================================================================
    Palette p;
    // A reference, not a copy: the state built in main() outlives each SkinArt and only supplies
    // ranges.
    const AudioProcessorValueTreeState& state;
    // The faceplate canvas, which g paints into throughout build().
    Image face;
    // Must stay declared after face, since it is constructed from it.
    Graphics g;
    // Set by drawVuMeter and read by vuConfig.
    Point<float> vuPivotOffset;

    // Filled by knob() and checked by main() before the skin is written.
    StringArray captionMismatches;
    // Kept per group so write() and shortNames() can emit them in one fixed order.
    std::vector<Element> pictures, knobs, lamps, needles, covers, layers, selectors, clickAreas;

public:
    // Every element name, for the checks below.
    StringArray shortNames() const
    {
        // The faceplate comes first, then every entry in write order. Names shared by a click area
        // and its picture or lamp appear twice, so the count main prints is of entries, not
        // distinct names.
        StringArray names { "faceplate" };
        for (const auto* group : { &pictures, &knobs, &lamps, &needles, &covers, &layers, &selectors, &clickAreas })
            for (const auto& e : *group)
                names.add (e.shortName);
        return names;
    }
};

String chooseFont()
{
    // Takes the first of the three families that is installed, otherwise the system's default
    // sans-serif. Both skins use the result.
    const auto installed = Font::findAllTypefaceNames();
    for (const auto* candidate : { "Inter", "DejaVu Sans", "Liberation Sans" })
        if (installed.contains (candidate))
            return candidate;
    return Font::getDefaultSansSerifFontName();
}

var controlsConfig (const std::map<String, var>& vuPerSkin)
{
    // Knob entries are keyed by parameter id, with the three angles from the default table; VU
    // entries are keyed by skin name. std::map iterates in key order, so the skins appear sorted
    // by name.
    auto* knobs = new DynamicObject();
    for (const auto& row : og::defaultKnobTable())
    {
        auto* entry = new DynamicObject();
        entry->setProperty ("imageAngleDeg", row.imageAngleDeg);
        entry->setProperty ("minAngleDeg", row.minAngleDeg);
        entry->setProperty ("maxAngleDeg", row.maxAngleDeg);
        knobs->setProperty (row.parameterId, var (entry));
    }
    auto* vu = new DynamicObject();
    for (const auto& [skin, config] : vuPerSkin)
        vu->setProperty (skin, config);

    auto* root = new DynamicObject();
    root->setProperty ("knobs", var (knobs));
    root->setProperty ("vu_per_skin", var (vu));
    return var (root);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: OrvaneSkinGenerator <output folder>\n";
        return 2;
    }

    ScopedJuceInitialiser_GUI juce;
    // The output folder is resolved against the current working directory.
    const File out (File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[1])));

    RangeHost host;
    // No undo manager is needed, since the state only supplies parameter ranges for the knob
    // scales.
    AudioProcessorValueTreeState parameters (host, nullptr, orvane::kStateType, orvane::createParameterLayout());

    const auto font = chooseFont();
    std::map<String, var> vuPerSkin;
    // Each skin is built and written in turn; a failure on the second leaves the first already on
    // disk.
    for (const auto& palette : { nevyPalette (font), amokPalette (font) })
    {
        SkinArt art (palette, parameters);
        art.build();
        // Checked right after build and before writing, so a caption mismatch writes nothing for
        // this skin.
        if (! art.getCaptionMismatches().isEmpty())
        {
            std::cerr << "knob captions differ from the editor's table (gui/EditorTables.cpp): "
                      << art.getCaptionMismatches().joinIntoString ("; ") << "\n";
            return 1;
        }
        if (! art.write (out.getChildFile ("skins").getChildFile (palette.skin)))
        {
            std::cerr << "could not write the " << palette.skin << " skin\n";
            return 1;
        }
        // Read after build, once drawVuMeter has set the pivot offset.
        vuPerSkin[palette.skin] = art.vuConfig();
        std::cout << "skin " << palette.skin << ": " << art.shortNames().size() << " elements, font " << font << "\n";
    }

    const auto configs = out.getChildFile ("configs");
    // The shared controls file is written only after both skins succeeded.
    if (! configs.createDirectory()
        || ! configs.getChildFile ("gui_controls.json").replaceWithText (JSON::toString (controlsConfig (vuPerSkin), false)))
    {
        std::cerr << "could not write gui_controls.json\n";
        return 1;
    }
    return 0;
}
