#pragma once

#include <juce_core/juce_core.h>

namespace orvane::gui
{
// Tells a run of wheel notches from separate movements. Notches closer together than
// kGapMs are one burst, which a control holds as one change gesture: the host sees one
// gesture and the undo history one step, as for a drag.
class WheelBurst
{
public:
    static constexpr juce::uint32 kGapMs = 500;

    // For each notch, with the millisecond counter; true when the notch starts a burst.
    bool notch (juce::uint32 nowMs) noexcept;
    // True once, when an open burst has gone kGapMs without a notch.
    bool expire (juce::uint32 nowMs) noexcept;
    // Ends the burst at once (a press or a key takes over); true when one was open.
    bool close() noexcept;
    bool isOpen() const noexcept { return open; }

private:
    bool open = false;
    juce::uint32 lastNotch = 0;
};
} // namespace orvane::gui
