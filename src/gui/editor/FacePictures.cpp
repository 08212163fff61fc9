/*
 * Paints the skin pictures that make up the editor's face and keeps a cached image of it. collect
 * decides once per build which elements go over the faceplate and whether a switch or choice gates
 * them. paint draws the face into an image at physical pixels only when that image was cleared or
 * no longer fits, and otherwise copies it. tick, driven by the editor's timer, clears the image
 * when a watched switch moves, and resamples the pictures once the size has held for a few ticks.
 * The pixel scale that paint records is what tick and drawPicture compare against, which links
 * painting and resampling.
 */
#include "gui/editor/FacePictures.h"

#include "gui/editor/EditorTables.h"
#include "gui/skin/ImageResampler.h"
#include "gui/skin/SelectorTable.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Counts ticks owed a resample since the last reset by sizeChanged, invalidate or a pixel-scale
// change, so the copies are made four ticks after the size last moved.
constexpr int kStableTicksBeforeResampling = 4;
} // namespace

// Parameters that don't exist are skipped. Seeding lastValue with the current value keeps the
// first tick from reporting a move.
FacePictures::FacePictures (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (const auto* id : repaintParameterIds())
        if (const auto* raw = state.getRawParameterValue (id))
            watchedSwitches.push_back ({ raw, raw->load() });
}

// Leaves out the faceplate, which drawFace paints in its own first pass, as well as knobs, VU
// needles and their cover fix, selector entries, and the cold, warm and hot visual variants. Any
// element whose bounds equal a lamp rectangle exactly is also left out; a picture that only
// overlaps a lamp is still painted.
bool FacePictures::isSkippedInSecondPass (const SkinElement& element, const std::vector<juce::Rectangle<int>>& lampRectangles)
{
    const auto& name = element.shortName;
    if (name.contains ("faceplate") || name.contains ("vuneedlecover-visualfix") || name.endsWith ("-knob")
        || name.contains ("vuneedle-meter") || findSelectorEntry (name) != nullptr)
        return true;
    if (name.endsWith ("-visual") && (name.contains ("-cold-") || name.contains ("-warm-") || name.contains ("-hot-")))
        return true;
    const auto bounds = element.bounds();
    for (const auto& lampBounds : lampRectangles)
        if (lampBounds == bounds)
            return true;
    return false;
}

// Stores indices into layout.elements, so it has to run again whenever the layout's elements
// change. The pictures keep the skin's element order, which is their painting order.
void FacePictures::collect (const SkinLayout& layout, const std::vector<juce::Rectangle<int>>& lampRectangles)
{
    secondPass.clear();
    for (size_t i = 0; i < layout.elements.size(); ++i)
    {
        const auto& element = layout.elements[i];
        if (isSkippedInSecondPass (element, lampRectangles))
            continue;

        PaintedPicture picture { i, PictureCondition::always, nullptr };
        if (element.shortName == kSoftClipModelSwitch)
        {
            picture.condition = PictureCondition::whileSecondChoice;
            picture.raw = state.getRawParameterValue (kSoftClipModelParameter);
        }
        else
        {
            for (const auto& sprite : switchSpriteTable())
            {
                if (element.shortName != sprite.element)
                    continue;
                picture.condition = PictureCondition::whileSwitchOn;
                picture.raw = state.getRawParameterValue (sprite.parameterId);
                break;
            }
        }
        // Dropping these guarantees that every conditional picture has a non-null raw pointer,
        // which drawFace reads without checking.
        if (picture.condition != PictureCondition::always && picture.raw == nullptr)
            continue; // its parameter does not exist
        secondPass.push_back (picture);
    }
}

// Zeroing the width and pixel scale makes tick see a mismatch and resample again for the new skin.
void FacePictures::invalidate()
{
    scaledPictures.clear();
    scaledPicturesWidth = 0;
    scaledPicturesPixelScale = 0.0f;
    sizeStableTicks = 0;
    face = {};
}

// The resampled copies are kept, but drawPicture stops using them because their width no longer
// matches, and tick makes new ones once the size settles.
void FacePictures::sizeChanged() noexcept
{
    sizeStableTicks = 0;
    face = {};
}

// The area is the element's skin bounds times displayScale; for example a 100-pixel-wide element
// at 0.8 fills 80 logical pixels.
void FacePictures::drawPicture (juce::Graphics& g, const SkinLayout& layout, size_t index, float displayScale, int width)
{
    const auto& element = layout.elements[index];
    if (! element.image.isValid())
        return;

    const auto s = displayScale;
    const juce::Rectangle<float> area (element.x * s, element.y * s, element.width * s, element.height * s);

    // Copies exist only for pictures that shrink, so a missing entry falls through to the full
    // artwork even when the width and scale match.
    if (scaledPicturesWidth == width && scaledPicturesPixelScale == paintPixelScale)
    {
        if (const auto it = scaledPictures.find (index); it != scaledPictures.end() && it->second.isValid())
        {
            g.drawImage (it->second, area, juce::RectanglePlacement::stretchToFit);
            return;
        }
    }
    // Straight from the full-resolution artwork until the resampled copy is ready (and
    // always where the screen has as many pixels as the artwork or more).
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (element.image, area, juce::RectanglePlacement::stretchToFit);
}

void FacePictures::paint (juce::Graphics& g, const SkinLayout& layout, float displayScale, juce::Rectangle<int> size,
                          juce::Colour background)
{
    // Physical pixels per logical pixel: the display's scale times the host's (which
    // JUCE applies to the editor as a transform). Pictures are resampled for it.
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A new pixel scale means the resampled copies are stale, so the settle count starts over.
    if (pixelScale != paintPixelScale)
    {
        paintPixelScale = pixelScale;
        sizeStableTicks = 0;
    }

    // For example an 800 by 500 window at pixel scale 1.5 gives a 1200 by 750 face image.
    const auto faceWidth = juce::roundToInt (static_cast<float> (size.getWidth()) * pixelScale);
    const auto faceHeight = juce::roundToInt (static_cast<float> (size.getHeight()) * pixelScale);
    if (faceWidth <= 0 || faceHeight <= 0)
        return;

    // The face is rebuilt when tick or invalidate has cleared it, or when its size or pixel scale
    // no longer matches.
    if (! face.isValid() || face.getWidth() != faceWidth || face.getHeight() != faceHeight || facePixelScale != pixelScale)
    {
        face = juce::Image (juce::Image::ARGB, faceWidth, faceHeight, false);
        facePixelScale = pixelScale;
        juce::Graphics faceGraphics (face);
        // Scaling the image's context lets drawFace work in logical coordinates while filling
        // physical pixels.
        faceGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        drawFace (faceGraphics, layout, displayScale, size.getWidth(), background);
    }

    // Restores the fill type and resampling quality when paint returns, so they don't carry into
    // the editor's other drawing.
    const juce::Graphics::ScopedSaveState saved (g);
    if (pixelScale == 1.0f)
    {
        // Filled as a pattern rather than drawn as an image: the software renderer then
        // copies just the rectangles being repainted, where an image would first be
        // clipped against them as a whole.
        g.setFillType (juce::FillType (face, juce::AffineTransform()));
        g.fillRect (size);
        return;
    }
    // One face pixel to one screen pixel: the scale undoes the context's own.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (face, juce::AffineTransform::scale (1.0f / pixelScale));
}

// Paints the background even when no skin is loaded, then every faceplate picture in element
// order, then the collected pictures over them.
void FacePictures::drawFace (juce::Graphics& g, const SkinLayout& layout, float displayScale, int width, juce::Colour background)
{
    g.fillAll (background);
    if (! layout.loaded)
        return;

    for (size_t i = 0; i < layout.elements.size(); ++i)
        if (layout.elements[i].shortName.contains ("faceplate"))
            drawPicture (g, layout, i, displayScale, width);

    for (const auto& picture : secondPass)
    {
        if (picture.condition == PictureCondition::whileSwitchOn && picture.raw->load() < 0.5f)
            continue;
        // A choice parameter's raw value is its index; rounding means any value from 0.5 up to
        // just under 1.5 counts as the second choice.
        if (picture.condition == PictureCondition::whileSecondChoice && std::lround (picture.raw->load()) != 1)
            continue;
        drawPicture (g, layout, picture.index, displayScale, width);
    }
}

// Checks every switch without stopping at the first move, so each lastValue stays current; values
// are compared exactly.
bool FacePictures::switchesMoved()
{
    auto switched = false;
    for (auto& watched : watchedSwitches)
    {
        const auto value = watched.raw->load();
        if (value != watched.lastValue)
        {
            watched.lastValue = value;
            switched = true;
        }
    }
    return switched;
}

// The target size is the element's size times displayScale times the pixel scale. Copies are made
// only where that is smaller than the artwork in either dimension; for example 400-pixel artwork
// at display scale 0.5 gets a 200-pixel copy at pixel scale 1, but none at pixel scale 2.
void FacePictures::resample (const SkinLayout& layout, float displayScale, int width)
{
    scaledPictures.clear();
    const auto s = displayScale * paintPixelScale;
    auto resampleOne = [this, &layout, s] (size_t i)
    {
        const auto& element = layout.elements[i];
        const auto w = juce::roundToInt (element.width * s);
        const auto h = juce::roundToInt (element.height * s);
        if (element.image.isValid() && (w < element.image.getWidth() || h < element.image.getHeight()))
            scaledPictures[i] = resampleImage (element.image, w, h);
    };
    for (size_t i = 0; i < layout.elements.size(); ++i)
        if (layout.elements[i].shortName.contains ("faceplate"))
            resampleOne (i);
    for (const auto& picture : secondPass)
        resampleOne (picture.index);
    // Recording what the copies were made for is what makes drawPicture use them and stops tick
    // from resampling again.
    scaledPicturesWidth = width;
    scaledPicturesPixelScale = paintPixelScale;
}

// Switch moves are checked on every tick, even while dragging.
bool FacePictures::tick (const SkinLayout& layout, float displayScale, int width, bool userResizing)
{
    auto repaintWanted = switchesMoved();
    if (repaintWanted)
        face = {};

    // Once the size has settled, resample the pictures to it, in physical pixels, for a
    // sharper face.
    if (layout.loaded && (scaledPicturesWidth != width || scaledPicturesPixelScale != paintPixelScale) && width > 0
        && ++sizeStableTicks >= kStableTicksBeforeResampling && ! userResizing)
    {
        resample (layout, displayScale, width);
        face = {};
        repaintWanted = true;
    }
    return repaintWanted;
}
} // namespace orvane::gui
