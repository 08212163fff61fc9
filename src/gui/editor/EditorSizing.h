#pragma once

#include "gui/skin/SkinLayout.h"
#include "session/EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::gui
{
// The editor window's size: kept at the canvas aspect ratio between a minimum (where
// the preset bar leaves the skin switch free) and kMaximumScale times the canvas, never
// larger than the display's work area; the width is remembered through the skin hooks
// and restored when the host's copy of it changes. A host that answers a drag of the
// corner grip with a size of its own has the dragged width put back.
class EditorSizing
{
public:
    static constexpr double kMaximumScale = 1.25;

    EditorSizing (juce::AudioProcessorEditor& editor, const SkinLayout& layout, const SkinHooks& skinHooks);

    // The smallest scale at which the preset bar leaves the skin switch (at canvas y) free.
    static double minimumScaleForSkinSwitch (int skinSwitchY);

    int canvasWidth() const noexcept;
    int canvasHeight() const noexcept;
    float getMinimumScale() const noexcept { return minimumScale; }

    // The stored width (else half the canvas) and the hooks' revision, read once the
    // skin is loaded.
    void readStoredWidth();
    // Limits for the loaded skin and the initial width.
    void applyInitialSize();
    // Once the window is built: from then on each size is remembered.
    void markConstructed() noexcept { constructed = true; }

    // Limits and aspect ratio for the current canvas, then the width put within them.
    void updateSizeLimits();
    // Sets the window to a width within the limits, at the canvas aspect ratio.
    void applyWidth (int requestedWidth);

    // From the editor's resized(): remembers the width, or answers a host's drift.
    void resized();
    // One tick of the editor's timer: the first applies the initial width, later ones a
    // width the host's copy of the state changed.
    void tick();

    // The corner grip's drag.
    void userResizeStarted();
    void setBoundsFromUser (juce::Rectangle<int> bounds);
    void userResizeEnded();
    bool isUserResizing() const noexcept { return userResizing; }

private:
    juce::AudioProcessorEditor& editor;
    const SkinLayout& layout;
    const SkinHooks& skinHooks;

    float minimumScale = 0.25f;
    int initialWidth = 0;
    unsigned int widthRevision = 0;
    int lastAppliedWidth = 0;
    juce::uint32 lastUserResizeEnd = 0;
    bool constructed = false;
    bool settingSize = false;
    bool userResizing = false;
    bool snapPending = false;
    bool firstTickDone = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorSizing)
};
} // namespace orvane::gui
