#pragma once

#include "gui/skin/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <vector>

namespace orvane::gui
{
// The skin's pictures that no control draws, painted by the editor itself: the faceplate,
// then every other picture over it in the skin's order, some only while a switch is on
// or a choice is made. Once the window's size has settled they are resampled to their
// on-screen size in physical pixels (sharper than resampling while painting).
//
// The whole face, background included, is drawn once into an image of the window's
// physical pixels and copied from there on each paint: a lamp or needle repainting its
// small rectangle then costs a copy of that rectangle, not a redraw of every picture
// under it. The image is drawn again only when a switch a picture depends on moves, the
// pictures are resampled, or the size, the pixel scale or the skin changes.
class FacePictures
{
public:
    explicit FacePictures (juce::AudioProcessorValueTreeState& state);

    // Which pictures are painted over the faceplate, worked out once per build rather
    // than on every repaint; lamps are the pictures at `lampRectangles`.
    void collect (const SkinLayout& layout, const std::vector<juce::Rectangle<int>>& lampRectangles);

    // A new skin: the resampled copies are dropped.
    void invalidate();
    // The window changed size: resampling waits for it to settle again.
    void sizeChanged() noexcept;

    // Paints the face, on `background`, for a window of `size` logical pixels at `displayScale`.
    void paint (juce::Graphics&, const SkinLayout& layout, float displayScale, juce::Rectangle<int> size,
                juce::Colour background);

    // One tick of the editor's timer: true when a switch a picture depends on moved, or
    // the pictures were just resampled (the window wants a repaint either way).
    bool tick (const SkinLayout& layout, float displayScale, int width, bool userResizing);

private:
    enum class PictureCondition { always, whileSwitchOn, whileSecondChoice };
    struct PaintedPicture
    {
        size_t index;
        PictureCondition condition;
        const std::atomic<float>* raw;
    };
    // A switch whose pictures are painted, read by the timer from its atomic (no
    // listener, so opening and closing takes no lock the audio thread holds).
    struct WatchedSwitch
    {
        const std::atomic<float>* raw;
        float lastValue;
    };

    static bool isSkippedInSecondPass (const SkinElement&, const std::vector<juce::Rectangle<int>>& lampRectangles);
    void drawPicture (juce::Graphics&, const SkinLayout& layout, size_t elementIndex, float displayScale, int width);
    bool switchesMoved();
    void resample (const SkinLayout& layout, float displayScale, int width);
    void drawFace (juce::Graphics&, const SkinLayout& layout, float displayScale, int width, juce::Colour background);

    juce::AudioProcessorValueTreeState& state;
    std::vector<PaintedPicture> secondPass;
    std::vector<WatchedSwitch> watchedSwitches;

    std::map<size_t, juce::Image> scaledPictures;
    int scaledPicturesWidth = 0;
    float scaledPicturesPixelScale = 0.0f;
    float paintPixelScale = 1.0f; // physical pixels per logical pixel at the last paint
    int sizeStableTicks = 0;

    juce::Image face; // the face at physical pixels; invalid while it needs drawing again
    float facePixelScale = 0.0f;
};
} // namespace orvane::gui
