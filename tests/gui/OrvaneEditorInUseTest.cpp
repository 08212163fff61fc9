// The editor as an engineer uses it: the real editor, with the processor's own hooks,
// on the desktop, driven by clicks, wheel notches and key presses delivered through its
// window, the way the operating system delivers them.

#include "plugin/Orvane7Processor.h"
#include "gui/skin/ControlsConfig.h"
#include "gui/editor/EditorTables.h"
#include "gui/skin/KnobTable.h"
#include "gui/editor/OrvaneEditor.h"
#include "gui/skin/VuSkinConfig.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

#include "GuiTestSupport.h"
#include "MessageLoop.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using namespace orvane::gui;
using namespace orvane::gui::testing;
using orvane::presets::testing::plain;
using orvane::presets::testing::setPlain;
using orvane::presets::testing::TemporaryFolder;

// Weighted brightness in 0..1 with the Rec. 601 luma weights, so green counts most. inkHeight
// compares it against a 0.25 difference and crossRing against a 0.2 darkness threshold.
float luminance (juce::Colour c)
{
    return 0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue();
}

// How many rows of `area` carry a label's ink: rows with a pixel far from the row's
// typical colour (its median), which is the button face behind the label.
int inkHeight (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Clipping first keeps every getPixelColour call inside the image. An area wholly outside the
    // image leaves no rows to scan, and the result is 0.
    area = area.getIntersection (image.getBounds());
    // first and last hold the topmost and bottommost inked rows, and -1 means no ink has been seen
    // yet. Blank rows between them still count, so the result is a span: ink on rows 10 and 14
    // only gives 5.
    int first = -1, last = -1;
    std::vector<float> row;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        row.clear();
        for (int x = area.getX(); x < area.getRight(); ++x)
            row.push_back (luminance (pixels.getPixelColour (x, y)));
        // A zero-width area yields an empty row, and skipping it avoids taking the median of
        // nothing.
        if (row.empty())
            continue;
        auto sorted = row;
        // nth_element on a copy puts the middle value in place without a full sort, leaving `row`
        // untouched for the ink test. With 7 pixels the median is sorted[3]; with 8 it is
        // sorted[4], the upper of the two middle values.
        std::nth_element (sorted.begin(), sorted.begin() + static_cast<long> (sorted.size() / 2), sorted.end());
        const auto median = sorted[sorted.size() / 2];
        // A row is inked when any pixel's luminance differs from the median by more than 0.25,
        // darker or lighter. Light labels on dark faces and dark labels on light faces both count.
        const auto ink = std::any_of (row.begin(), row.end(), [median] (float v) { return std::abs (v - median) > 0.25f; });
        if (ink)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// The focus ring is amber, as the guide says.
bool isRingAmber (juce::Colour c)
{
    // Tolerances are per channel in 0..255 units, and wider on blue than on red and green.
    const juce::Colour ring (0xFFFFB030);
    return std::abs (c.getRed() - ring.getRed()) < 40 && std::abs (c.getGreen() - ring.getGreen()) < 40
        && std::abs (c.getBlue() - ring.getBlue()) < 60;
}

// Along one row from `from` towards `to`: the longest run of ring-coloured pixels, and
// whether a dark pixel lies on each side of it (so the ring reads on any panel).
struct RingCrossing
{
    // Length in pixels of the longest unbroken run of ring-coloured pixels met along the row.
    int amberRun = 0;
    // Describes the longest run only: whether a pixel with luminance under 0.2 lies within three
    // pixels beyond each of its ends.
    bool darkEdgesBothSides = false;
};

// Walks x from `from` towards `to`, excluding `to`, on row y in whichever direction `to` lies.
// Pixels outside the image width are skipped by `continue`.
RingCrossing crossRing (const juce::Image& image, int y, int from, int to)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    RingCrossing best;
    const auto step = to >= from ? 1 : -1;
    int run = 0, runStart = from;
    // Looks at x and the next two pixels in the walking direction. Any of them inside the image
    // with luminance under 0.2 counts, so a dark border softened over a pixel or two is still
    // found.
    const auto darkAt = [&] (int x)
    {
        for (int d = 0; d < 3; ++d)
            if (juce::isPositiveAndBelow (x + d * step, image.getWidth())
                && luminance (pixels.getPixelColour (x + d * step, y)) < 0.2f)
                return true;
        return false;
    };
    for (int x = from; x != to; x += step)
    {
        if (! juce::isPositiveAndBelow (x, image.getWidth()))
            continue;
        if (isRingAmber (pixels.getPixelColour (x, y)))
        {
            if (run == 0)
                runStart = x;
            ++run;
            if (run > best.amberRun)
            {
                best.amberRun = run;
                // Recomputed each time the best run grows, so it ends by describing the run's
                // final end. Walking right with amber on 13..15, the side before checks 10, 11 and
                // 12 (darkAt starts at runStart - 3), and the side after checks 16, 17 and 18.
                const auto before = runStart - step;
                const auto after = x + step;
                best.darkEdgesBothSides = darkAt (before - 2 * step) && darkAt (after);
            }
        }
        else
        {
            // A non-ring pixel ends the run; runStart is taken afresh at the next ring pixel.
            run = 0;
        }
    }
    return best;
}

// The user rows of every open preset menu.
std::vector<PresetBar::UserPresetItem*> openUserItems()
{
    // Searches every window on the desktop, so rows of a popup menu are found wherever that menu
    // is placed. Only showing rows are returned, in the order of the desktop's windows and their
    // child lists.
    return orvane::gui::testing::showingOnDesktop<PresetBar::UserPresetItem>();
}

// Linear search for an exact name in the factory program list. Returns the position that
// loadFactoryPreset takes with the name, or -1 when no program bears it.
int factoryIndex (const juce::String& name)
{
    const auto& programs = orvane::presets::programList();
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i].name == name)
            return static_cast<int> (i);
    return -1;
}

// Fixture owning one processor and one editor at a time: open replaces the previous pair and close
// tears it down. Each test gets its own JUCE GUI runtime and temporary preset folder.
class EditorInUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the generated skins nothing can be drawn, so GTEST_SKIP here marks each test as
        // skipped and its body is not run.
        const auto root = generatedSkinsRoot();
        if (! root.getChildFile ("skins").isDirectory())
            GTEST_SKIP() << "generated skins not found";
        // Must run before open puts the editor's window on the desktop.
        tolerateMissingWindowManager();
        applyControlsConfig (root.getChildFile ("configs").getChildFile ("gui_controls.json"));
        cache = std::make_unique<SkinCache> (root.getChildFile ("skins"));
    }

    void TearDown() override
    {
        // The editor and its windows go before the shared tables are reset.
        close();
        // knobTable() is assigned through its returned reference. It and the VU skin configs are
        // put back to defaults, so state set during one test does not carry into the next.
        knobTable() = defaultKnobTable();
        clearVuSkinConfigs();
    }

    // A fresh plug-in and its editor on the desktop, in the given skin.
    void open (const juce::String& skin = "nevy")
    {
        // Any earlier editor goes first. The skin is set in the new processor's session memory
        // before the editor is built, so the editor starts in that skin.
        close();
        processor = std::make_unique<orvane::Orvane7Processor>();
        processor->getSessionMemory().setSkin (skin);
        // The editor is wired with the processor's own hooks and the fixture's skin cache. The
        // cache is declared before processor and editor, so it outlives both.
        editor = std::make_unique<OrvaneEditor> (*processor, state(), orvane::MeteringTaps {}, processor->makeSkinHooks(),
                                                 processor->makePreviousValueHooks(), processor->makePresetBarHooks(),
                                                 processor->getSoundSwitcher(),
                                                 cache.get());
        // The temporary folder is indexed by a running count, so each open gets a different user
        // preset folder. Presets saved after one open do not appear in the next open's menus.
        userPresets = presets["user" + juce::String (++opened)];
        editor->getPresetBar().setUserPresetFolder (userPresets);
        editor->setTopLeftPosition (20, 20);
        // The window must be on the desktop before any input: PeerPointer and pressKey use the
        // peer that addToDesktop creates. makeForeground then prevents JUCE from closing popup
        // menus of a background process.
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (makeForeground (*editor));
        // One timer tick by hand, then a short pump, so the editor shows the processor's state
        // before the first check.
        editor->timerCallback();
        pump (20);
    }

    void close()
    {
        // Open menus and the bar's modal Save As and Replace windows are dismissed before the
        // editor goes. The pump afterwards delivers what is left queued for the removed windows.
        juce::PopupMenu::dismissAllActiveMenus();
        if (editor != nullptr)
        {
            for (auto* window : { bar().getSaveAsWindow(), bar().getReplaceWindow() })
                if (window != nullptr)
                    window->exitModalState (0);
            editor->removeFromDesktop();
            editor.reset();
            pump (30);
        }
        // The processor goes after the editor, which was built on it.
        processor.reset();
    }

    juce::AudioProcessorValueTreeState& state() { return processor->getValueTreeState(); }
    orvane::SessionMemory& session() { return processor->getSessionMemory(); }
    PresetBar& bar() { return editor->getPresetBar(); }

    juce::Button& barButton (const juce::String& id)
    {
        // findChildWithID looks only at the bar's direct children, and the match must be a Button;
        // a failed lookup asserts in debug builds.
        auto* found = dynamic_cast<juce::Button*> (bar().findChildWithID (id));
        jassert (found != nullptr);
        return *found;
    }

    OrvaneKnob& knob (const juce::String& parameterId)
    {
        // Matches on the knob's parameter ID. With no match it asserts and falls back to the first
        // knob, so the result is always a reference.
        for (auto* k : editor->getKnobs())
            if (k->getEntry().parameterId == parameterId)
                return *k;
        jassertfalse;
        return *editor->getKnobs().getFirst();
    }

    // Returns null when no click area has that short name, so callers can fail a check instead of
    // stopping.
    OrvaneButton* clickArea (const juce::String& shortName)
    {
        for (auto* area : editor->getClickAreas())
            if (area->getElement().shortName == shortName)
                return area;
        return nullptr;
    }

    void clickKnob (OrvaneKnob& k, juce::ModifierKeys modifiers = {})
    {
        // Clicks the centre of the knob's picture rather than the centre of its bounds.
        click (k, k.pictureArea().getCentre().roundToInt(), modifiers);
    }

    // Lets the delayed marks of loads and switches settle before the bar is read.
    void settle() { pump (450); }

    // The editor as the screen shows it, at a display scale of `scale`.
    juce::Image render (float scale)
    {
        // Lamps fade towards their target brightness. Stepping each fade up to 200 times by hand
        // makes the snapshot show the settled brightness, not a frame mid-fade.
        for (auto* lamp : editor->getLamps())
            for (int i = 0; i < 200 && lamp->getShownBrightness() != lamp->getTargetBrightness(); ++i)
                lamp->advanceFade();
        // The snapshot is drawn at `scale`, so at 2.0 the image has twice the pixels each way, as
        // on a high-density screen.
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    }

    // A canvas rectangle in the pixels of a render at `scale`.
    juce::Rectangle<int> inRender (juce::Rectangle<int> canvasArea, float scale) const
    {
        // Canvas units pass through the editor's display scale and then the render scale. With
        // display scale 0.5 and render scale 2, coordinates stay as they are, and
        // getSmallestIntegerContainer rounds outwards so no edge pixel is lost.
        const auto s = editor->getDisplayScale() * scale;
        return (canvasArea.toFloat() * s).getSmallestIntegerContainer();
    }

    // Where a button's label is: its rectangle without the edges and the top highlight.
    static juce::Rectangle<int> labelArea (juce::Rectangle<int> buttonInRender)
    {
        // Trims 8 % of the width from each side and 20 % of the height from top and bottom: a 100
        // x 30 rectangle becomes 84 x 18.
        const auto b = buttonInRender.toFloat();
        return b.reduced (b.getWidth() * 0.08f, b.getHeight() * 0.2f).toNearestInt();
    }

    // Ink heights of a button's label, unlit and lit, in renders at `scale`.
    std::pair<int, int> labelHeights (const juce::String& shortName, const std::function<void (bool)>& light, float scale)
    {
        // The measured area is fixed once from the element's canvas bounds, so the unlit and lit
        // renders are read at the same pixels.
        auto* area = clickArea (shortName);
        if (area == nullptr)
        {
            ADD_FAILURE() << "no button " << shortName;
            // Returns {0, 0} after recording the failure, so the caller's size check fails as
            // well, while a loop over many buttons goes on.
            return {};
        }
        const auto where = labelArea (inRender (area->getElement().bounds(), scale));
        light (false);
        editor->timerCallback();
        // Waits until every choice-indicator lamp targets exactly 0 or 1, so no choice lamp is
        // caught between states when the unlit picture is taken.
        pumpUntil ([this] { return std::all_of (editor->getLamps().begin(), editor->getLamps().end(), [] (OrvaneLED* l)
                                                { return l->getEntry().mode != LedMode::ChoiceIndicator
                                                         || l->getTargetBrightness() == 0.0f || l->getTargetBrightness() == 1.0f; }); });
        pump (40); // lamps read their parameters on their own timer
        const auto unlit = inkHeight (render (scale), where);
        light (true);
        editor->timerCallback();
        pump (40);
        const auto lit = inkHeight (render (scale), where);
        return { unlit, lit };
    }

    // Lit sets the parameter's plain value to 1, unlit to 0.
    std::function<void (bool)> switchLight (const juce::String& parameterId)
    {
        return [this, parameterId] (bool on) { setPlain (state(), parameterId, on ? 1.0f : 0.0f); };
    }

    std::function<void (bool)> choiceLight (const juce::String& parameterId, int index, int count)
    {
        return [this, parameterId, index, count] (bool on)
        {
            // Lit selects this button's index. Unlit selects the next index, wrapping round, so
            // another button of the group lights instead: with index 2 of 3, lit sets 2 and unlit
            // sets 0.
            setPlain (state(), parameterId, static_cast<float> (on ? index : (index + 1) % count));
        };
    }

public:
    //==============================================================================
    // One row per fault an engineer met, each driving the editor as they did.

    void litLabelKeepsItsSize()
    {
        open();
        const auto [unlit, lit] = labelHeights ("compressor-link-button", switchLight ("compressor-link"), 1.0f);
        // More than two inked rows shows that the label was found at all. Lit may then differ from
        // unlit by at most one row.
        EXPECT_GT (unlit, 2);
        EXPECT_NEAR (lit, unlit, 1);
    }

    void compareSlotsKeepTheirOwnPresetName()
    {
        open();
        // Slot A is given a user preset name and a distinctive gain, marked unmodified, before
        // slot B is filled.
        session().setLastPresetName ("Mine");
        session().setLastPresetSource ("user");
        setPlain (state(), "input-gain", 3.0f);
        session().setPresetModified (false);
        settle();

        // With B active, the factory load lands in B only.
        clickCentre (barButton ("compareB"));
        bar().loadFactoryPreset (factoryIndex ("Gentle Glue"), "Gentle Glue");
        settle();
        ASSERT_EQ (bar().displayedPresetName(), "Gentle Glue");

        // Going back to A must bring back both A's name and A's settings.
        clickCentre (barButton ("compareA"));
        settle();
        EXPECT_EQ (bar().displayedPresetName(), "Mine");
        EXPECT_FLOAT_EQ (plain (state(), "input-gain"), 3.0f);

        clickCentre (barButton ("compareB"));
        settle();
        EXPECT_EQ (bar().displayedPresetName(), "Gentle Glue");

        // Copying B to A copies the name with the settings; back in A, Save writes A's
        // settings under A's name.
        clickCentre (barButton ("compareCopy"));
        // Going back to A after copying B to A must show B's name.
        clickCentre (barButton ("compareA"));
        settle();
        EXPECT_EQ (bar().displayedPresetName(), "Gentle Glue");
        clickCentre (barButton ("compareB"));
        settle();
        // In B, the name becomes a user one with a new gain. Save then writes that file directly
        // rather than asking for a name.
        session().setLastPresetName ("Mine B");
        session().setLastPresetSource ("user");
        setPlain (state(), "input-gain", -2.0f);
        clickCentre (barButton ("save"));
        // The file is waited for through the message loop rather than expected at once. Its text
        // must hold the gain written as -2.
        EXPECT_TRUE (pumpUntil ([this] { return userPresets.getChildFile ("Mine B.orv7preset").existsAsFile(); }));
        EXPECT_TRUE (userPresets.getChildFile ("Mine B.orv7preset").loadFileAsString().contains ("\"input-gain\" value=\"-2"));
        EXPECT_EQ (bar().getSaveAsWindow(), nullptr);
    }

    // The test first opens Save As from an empty name and escapes it, then checks that a clicked
    // knob still takes the keys.
    void aClickedKnobTakesTheKeys()
    {
        open();
        clickCentre (barButton ("save")); // no name yet: asks for one
        ASSERT_TRUE (pumpUntil ([this] { return bar().getSaveAsWindow() != nullptr; }));
        pressKey (*bar().getSaveAsWindow(), juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpUntil ([this] { return bar().getSaveAsWindow() == nullptr; }));

        auto& gain = knob ("input-gain");
        clickKnob (gain);
        EXPECT_TRUE (gain.hasKeyboardFocus (false));
        // Keys go to whatever holds focus in the window. Home and End reaching -12 and 12 in plain
        // units therefore show that the gain knob has the keys.
        pressKey (*editor, juce::KeyPress (juce::KeyPress::homeKey));
        EXPECT_FLOAT_EQ (plain (state(), "input-gain"), -12.0f);
        pressKey (*editor, juce::KeyPress (juce::KeyPress::endKey));
        EXPECT_FLOAT_EQ (plain (state(), "input-gain"), 12.0f);
        pressKey (*editor, juce::KeyPress (juce::KeyPress::pageDownKey));
        EXPECT_LT (plain (state(), "input-gain"), 12.0f);
        // Return opens the knob's value editor and must not bring back Save As.
        pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        pump (20);
        EXPECT_NE (gain.getValueEditor(), nullptr);
        EXPECT_EQ (bar().getSaveAsWindow(), nullptr);
        // The value editor is cancelled so it is not left open when the next control is clicked.
        gain.cancelValueEditor();

        // A model name and a selector take the keys too.
        auto* nevyFilter = clickArea ("filter-model-nevy-click-area");
        ASSERT_NE (nevyFilter, nullptr);
        clickCentre (*nevyFilter);
        EXPECT_TRUE (nevyFilter->hasKeyboardFocus (false));
    }

    void focusRingIsPlainOnEverySkinAndScale()
    {
        for (const auto* skin : { "nevy", "amok" })
        {
            open (skin);
            auto& gain = knob ("input-gain");
            clickKnob (gain);
            ASSERT_TRUE (gain.hasKeyboardFocus (false));
            for (const auto scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (skin) + " at " + juce::String (scale * 100.0f) + " %");
                const auto image = render (scale);
                // The knob-local picture bounds plus the knob's position give editor coordinates,
                // and multiplying by the render scale gives image pixels.
                const auto picture = (gain.pictureArea() + gain.getPosition().toFloat()) * scale;
                // The row through the picture's vertical centre is walked from four canvas pixels
                // left of the picture to its centre, starting outside the picture and crossing the
                // ring's left side.
                const auto crossing = crossRing (image, juce::roundToInt (picture.getCentreY()),
                                                 juce::roundToInt (picture.getX() - 4.0f * scale),
                                                 juce::roundToInt (picture.getCentreX()));
                // The ring must be at least 2 pixels wide at 100 % and at least 4 at 200 %.
                EXPECT_GE (crossing.amberRun, juce::roundToInt (2.0f * scale));
                EXPECT_TRUE (crossing.darkEdgesBothSides);
            }

            // The preset bar's buttons wear the same ring.
            auto& compareA = barButton ("compareA");
            clickCentre (compareA);
            ASSERT_TRUE (compareA.hasKeyboardFocus (false));
            const auto image = render (1.0f);
            // The button sits inside the preset bar, so getLocalArea maps its bounds into editor
            // coordinates for the render.
            const auto bounds = editor->getLocalArea (&compareA, compareA.getLocalBounds());
            const auto crossing = crossRing (image, bounds.getCentreY(), bounds.getX(), bounds.getCentreX());
            EXPECT_GE (crossing.amberRun, 2) << skin << ": preset bar";
        }
    }

    void saveAsNameTakesTheTypingAtOnce()
    {
        open();
        // A user name set beforehand becomes the dialog's suggestion, which the typing must
        // replace, not extend.
        session().setLastPresetName ("Night Drive");
        session().setLastPresetSource ("user");
        clickCentre (barButton ("saveAs"));
        ASSERT_TRUE (pumpUntil ([this] { return bar().getSaveAsWindow() != nullptr; }));
        pump (50); // the dialog's field takes its first text asynchronously; a hand is slower
        auto& dialog = *bar().getSaveAsWindow();
        auto* field = dialog.getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));

        typeText (dialog, "Dawn");
        EXPECT_EQ (field->getText(), "Dawn"); // the suggestion was selected, so typing replaces it

        // Tab leaves the field for the buttons and Shift-Tab comes back to it.
        pressKey (dialog, juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_FALSE (field->hasKeyboardFocus (false));
        pressKey (dialog, juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        // Return in the field saves under the typed name into this open's user folder.
        pressKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (pumpUntil ([this] { return userPresets.getChildFile ("Dawn.orv7preset").existsAsFile(); }));
    }

    void aWheelSpinIsOneUndoStep()
    {
        open();
        auto& gain = knob ("input-gain");
        const auto start = plain (state(), "input-gain");
        const auto centre = gain.pictureArea().getCentre().roundToInt();
        // Five notches of 0.25 each, with a pump between them, as a hand spins the wheel.
        for (int notch = 0; notch < 5; ++notch)
        {
            wheel (gain, centre, 0.25f);
            pump (30);
        }
        const auto spun = plain (state(), "input-gain");
        ASSERT_GT (spun, start);

        // The undo step is waited for through the message loop. The extra pump lets any later step
        // from the same spin arrive before undoing.
        ASSERT_TRUE (pumpUntil ([this] { return bar().getHistory().canUndo(); }));
        pump (100); // any further steps the spin would make
        // commandModifier is Ctrl outside macOS. One undo must return to the start value and leave
        // nothing more to undo, so the five notches formed one step.
        pressKey (*editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        EXPECT_FLOAT_EQ (plain (state(), "input-gain"), start);
        EXPECT_FALSE (bar().getHistory().canUndo());
        // Ctrl+Shift+Z redoes the whole spin in one step.
        pressKey (*editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_FLOAT_EQ (plain (state(), "input-gain"), spun);
    }

    void aUserPresetNeverTakesAFactoryName()
    {
        open();
        bar().loadFactoryPreset (factoryIndex ("Gentle Glue"), "Gentle Glue");
        settle();

        // Save on a factory program asks for another name.
        clickCentre (barButton ("save"));
        ASSERT_TRUE (pumpUntil ([this] { return bar().getSaveAsWindow() != nullptr; }));
        pump (50);
        // Save on a factory program opens Save As suggesting the name with " 2" appended, and
        // writes nothing under the factory name.
        EXPECT_EQ (bar().getSaveAsWindow()->getTextEditorContents ("name"), "Gentle Glue 2");
        EXPECT_FALSE (userPresets.getChildFile ("Gentle Glue.orv7preset").exists());

        // Typing a factory name into Save As asks again, suggesting a free one.
        typeText (*bar().getSaveAsWindow(), "init");
        // Typing "init" and pressing Return is refused. The dialog comes back suggesting "init 2",
        // and neither spelling of the name is written.
        pressKey (*bar().getSaveAsWindow(), juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([this] { return bar().getSaveAsWindow() != nullptr
                                                && bar().getSaveAsWindow()->getTextEditorContents ("name") == "init 2"; }));
        pump (50);
        EXPECT_FALSE (userPresets.getChildFile ("init.orv7preset").exists());
        EXPECT_FALSE (userPresets.getChildFile ("Init.orv7preset").exists());
        pressKey (*bar().getSaveAsWindow(), juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (pumpUntil ([this] { return userPresets.getChildFile ("init 2.orv7preset").existsAsFile(); }));
    }


    void namesFollowThePanel()
    {
        open();
        // Each pair ties a parameter to the caption printed on the panel. The knob's title, its
        // accessibility title and the read-out's parameter name must all contain that caption.
        const struct
        {
            const char* parameterId;
            const char* caption;
        } captions[] = { { "width-monosum", "MONO BASS" }, { "output-parallel-mix", "MIX" },
                         { "filter-highcut", "HIGH CUT" }, { "compressor-xover", "SC XOVER" } };
        for (const auto& c : captions)
        {
            auto& k = knob (c.parameterId);
            EXPECT_TRUE (k.getTitle().contains (c.caption)) << k.getTitle();
            const auto handler = k.createAccessibilityHandler();
            EXPECT_TRUE (handler->getTitle().contains (c.caption)) << c.parameterId;
            EXPECT_TRUE (k.getParameterName().contains (c.caption)) << "the read-out's name line";
        }

        // The guide is read from the source tree, three folders up from this file's own path, so
        // the checked-in text is what is tested.
        const auto guide = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                               .getChildFile ("resources/configs/guide_text.txt").loadFileAsString();
        // Each topic is read as UTF-8, since one of them holds a non-ASCII arrow.
        for (const auto* topic : { "A/B", "A→B", "Ctrl+Z", "Ctrl+Shift+Z", "Right-click a slot", "\"18k\"", "Ctrl-click" })
            EXPECT_TRUE (guide.contains (juce::CharPointer_UTF8 (topic))) << topic;
        EXPECT_FALSE (guide.contains ("Escape or a click elsewhere cancels")) << "a click elsewhere keeps the new name";
    }

    void smallerFaultsAreMended()
    {
        // Deleting the loaded preset: its settings and name stay, marked as saved nowhere;
        // the menu reopens with nothing else under the pointer.
        open();
        // Two user presets are saved, so that after one is deleted the menu still has a row to
        // check.
        const auto alpha = orvane::presets::saveUserPreset ("Alpha", {}, state(), {}, userPresets);
        orvane::presets::saveUserPreset ("Beta", {}, state(), {}, userPresets);
        bar().loadUserPreset (alpha);
        settle();
        clickCentre (*bar().findChildWithID ("name"));
        // A click on the name opens the preset menu, whose user rows are found on the desktop.
        ASSERT_TRUE (pumpUntil ([] { return openUserItems().size() == 2; }));
        auto* row = openUserItems().front();
        ASSERT_EQ (row->getPresetName(), "Alpha");
        // The pointer's screen position is kept, so after the delete the remaining row can be
        // checked not to lie under it.
        const auto pointer = row->localPointToGlobal (row->getDeleteArea().getCentre());
        click (*row, row->getDeleteArea().getCentre());
        ASSERT_NE (bar().getDeleteConfirmation(), nullptr);
        clickCentre (bar().getDeleteConfirmation()->getYesButton());
        ASSERT_TRUE (pumpUntil ([] { return openUserItems().size() == 1; }));
        EXPECT_FALSE (openUserItems().front()->getScreenBounds().contains (pointer)) << "another preset under the pointer";
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        EXPECT_EQ (bar().displayedPresetName(), "Alpha *");

        // Undoing every change back to the loaded preset clears the modified mark.
        bar().loadFactoryPreset (factoryIndex ("Gentle Glue"), "Gentle Glue");
        settle();
        auto& gain = knob ("input-gain");
        clickKnob (gain);
        // Up arrow on the focused knob changes the gain, which marks the factory preset modified.
        pressKey (*editor, juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_TRUE (pumpUntil ([this] { return bar().displayedPresetName() == "Gentle Glue *"; }));
        pump (600); // the key step's gesture closes
        pressKey (*editor, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        EXPECT_TRUE (pumpUntil ([this] { return bar().displayedPresetName() == "Gentle Glue"; }));

        // Ctrl-click brings a knob back to its previous value (Alt-click is the window
        // manager's on many Linux desktops); so does the knob's right-click menu.
        auto& drive = knob ("inputtransformer-drive");
        const auto centre = drive.pictureArea().getCentre().roundToInt();
        const auto before = plain (state(), "inputtransformer-drive");
        // A 60-pixel upward drag changes the drive first, so the Ctrl-click has a previous value
        // to return to.
        drag (drive, centre, centre.translated (0, -60));
        ASSERT_NE (plain (state(), "inputtransformer-drive"), before);
        clickKnob (drive, juce::ModifierKeys::ctrlModifier);
        EXPECT_FLOAT_EQ (plain (state(), "inputtransformer-drive"), before);
        // The right-click menu shows up as a modal component; it is dismissed rather than used.
        click (drive, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
        juce::PopupMenu::dismissAllActiveMenus();
        pump (30);

        // Tab inside a model selector follows the panel: the names along the arc, then
        // the selector.
        const auto order = editor->createKeyboardFocusTraverser()->getAllComponents (editor.get());
        // Searches the traverser's full order for a click area with the short name first, then for
        // a selector, and gives -1 if neither is found.
        const auto position = [&order, this] (const juce::String& shortName)
        {
            for (size_t i = 0; i < order.size(); ++i)
                if (auto* area = dynamic_cast<OrvaneButton*> (order[i]); area != nullptr && area->getElement().shortName == shortName)
                    return static_cast<int> (i);
            for (size_t i = 0; i < order.size(); ++i)
                if (auto* selector = dynamic_cast<OrvaneSelector*> (order[i]); selector != nullptr && selector->getElement().shortName == shortName)
                    return static_cast<int> (i);
            return -1;
        };
        // The three model names must follow one another in tab order, with the selector right
        // after them.
        const auto sll = position ("input-circuit-sll-click-area");
        EXPECT_EQ (position ("input-circuit-nevy-click-area"), sll + 1);
        EXPECT_EQ (position ("input-circuit-amok-click-area"), sll + 2);
        EXPECT_EQ (position ("input-circuit-selector"), sll + 3);

        // The OVERSAMPLING and DEVICE AGE captions keep clear of their lamps: the rows
        // just above the lamp sockets carry no ink on the plate.
        const auto& layout = editor->getLayout();
        const auto* plate = layout.find ("faceplate");
        ASSERT_NE (plate, nullptr);
        for (const auto* first : { "output-oversampling-2x-led", "output-age-1-led" })
        {
            const auto* lamp = layout.find (first);
            ASSERT_NE (lamp, nullptr);
            // The socket (radius 11 around the lamp's centre, 17 below the element's top).
            const juce::Rectangle<int> above (lamp->x, lamp->y + 17 - 11 - 4, 4 * 36, 3);
            EXPECT_EQ (inkHeight (plate->image, above), 0) << first;
        }

        // A size larger than the screen is held to the display's work area.
        close();
        // A fresh editor, so the width test starts from a new session.
        open();
        // The oversized width goes both to the session and to the editor. The editor must then fit
        // the display's user area, the part left free by taskbars and panels.
        session().setEditorWidth (5000);
        editor->applyWidth (5000);
        const auto workArea = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds())->userArea;
        EXPECT_LE (editor->getWidth(), workArea.getWidth());
        EXPECT_LE (editor->getHeight(), workArea.getHeight());
    }

protected:
    // Declared first, so it is destroyed last, after the editor, processor and cache.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder presets;
    juce::File userPresets; // a fresh folder for each opened editor
    // Counts opens, to give each one its own user folder.
    int opened = 0;
    // Made in SetUp and shared by every editor a test opens.
    std::unique_ptr<SkinCache> cache;
    std::unique_ptr<orvane::Orvane7Processor> processor;
    std::unique_ptr<OrvaneEditor> editor;
};
} // namespace

// Runs each row as one case in a single fixture. SCOPED_TRACE names the fault in any failure
// message, and close between rows gives the next row a fresh editor.
TEST_F (EditorInUse, EachFaultMetInUseIsMended)
{
    const struct
    {
        const char* fault;
        // Pointer to the member function that drives the editor for this row.
        void (EditorInUse::*run)();
    } rows[] = {
        { "a lit button shows its label at the size of the unlit one", &EditorInUse::litLabelKeepsItsSize },
        { "each compare slot keeps its own preset name; Save speaks of the active one",
          &EditorInUse::compareSlotsKeepTheirOwnPresetName },
        { "a click gives a control the keys", &EditorInUse::aClickedKnobTakesTheKeys },
        { "one clearly visible focus ring on every skin and scale", &EditorInUse::focusRingIsPlainOnEverySkinAndScale },
        { "Save As takes typing at once and Tab reaches its field", &EditorInUse::saveAsNameTakesTheTypingAtOnce },
        { "a burst of wheel notches is one undo step", &EditorInUse::aWheelSpinIsOneUndoStep },
        { "a user preset never takes a factory program's name", &EditorInUse::aUserPresetNeverTakesAFactoryName },
        { "the guide tells what the bar offers; titles use the panel's captions", &EditorInUse::namesFollowThePanel },
        { "smaller faults: deleted preset, modified mark, Ctrl-click, tab order, captions, window size",
          &EditorInUse::smallerFaultsAreMended },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.fault);
        (this->*row.run)();
        close();
    }
}

// Every button's label is as tall lit as unlit, in both skins, at 100 % and 200 %.
TEST_F (EditorInUse, LitButtonsKeepTheirLabelSize)
{
    for (const auto* skin : { "nevy", "amok" })
    {
        open (skin);
        std::vector<std::pair<juce::String, std::function<void (bool)>>> buttons;
        // Every switch sprite gives an on/off case. Each choice lamp entry contributes only its
        // elements whose names end in "-button", each lit by selecting its own index.
        for (const auto& entry : switchSpriteTable())
            buttons.emplace_back (entry.element, switchLight (entry.parameterId));
        for (const auto& entry : choiceLampTable())
        {
            for (size_t i = 0; i < entry.elements.size(); ++i)
                if (juce::String (entry.elements[i]).endsWith ("-button"))
                    buttons.emplace_back (entry.elements[i], choiceLight (entry.parameterId, static_cast<int> (i),
                                                                          static_cast<int> (entry.elements.size())));
        }
        // At least 26 buttons must be gathered, so tables that lost entries fail here instead of
        // passing with fewer checks.
        ASSERT_GE (buttons.size(), 26u);

        for (const auto scale : { 1.0f, 2.0f })
        {
            for (const auto& [element, light] : buttons)
            {
                SCOPED_TRACE (juce::String (skin) + " " + element + " at " + juce::String (scale * 100.0f) + " %");
                const auto [unlit, lit] = labelHeights (element, light, scale);
                // The unlit label must show more than 2 inked rows at 100 % and more than 4 at 200
                // %.
                EXPECT_GT (unlit, juce::roundToInt (2.0f * scale));
                EXPECT_NEAR (lit, unlit, 1);
            }
        }
    }
}

namespace
{
// "Render at" on the panel: under the oversampling lamps on both skins, reachable with
// the keys, titled for screen readers, stepping the setting the plug-in keeps, and
// following a setting that changed elsewhere (a restored state).
TEST_F (EditorInUse, RenderAtStepsThroughItsChoicesAndFollowsTheSession)
{
    for (const char* skin : { "nevy", "amok" })
    {
        SCOPED_TRACE (skin);
        open (skin);
        auto* pill = editor->getRenderAtPill();
        ASSERT_NE (pill, nullptr);
        EXPECT_TRUE (pill->isShowing());
        // The pill's bounds, in editor coordinates, must lie wholly inside the editor.
        EXPECT_TRUE (editor->getLocalBounds().contains (pill->getBounds()));
        EXPECT_TRUE (pill->getWantsKeyboardFocus());
        EXPECT_TRUE (pill->getTitle().startsWith ("Render at: playback"));

        // Each click steps to the next setting; from a new processor the four clicks give 2, 3, 4
        // and then wrap to 0.
        for (int expected : { 2, 3, 4, 0 })
        {
            clickCentre (*pill);
            EXPECT_EQ (processor->getRenderOversampling(), expected);
        }

        // A value set on the processor, as a restored state would set it, is read back through
        // refresh. Setting 3 must then be titled "Render at: 8x".
        processor->setRenderOversampling (3);
        pill->refresh();
        EXPECT_TRUE (pill->getTitle().startsWith ("Render at: 8x"));
        close();
    }
}
} // namespace
