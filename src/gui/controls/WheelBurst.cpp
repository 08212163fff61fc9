/*
 * Holds a burst as an open flag plus the last notch's time: notch opens or extends it, expire
 * closes it once the gap has passed, and close ends it at once.
 */
#include "gui/controls/WheelBurst.h"

namespace orvane::gui
{
bool WheelBurst::notch (juce::uint32 nowMs) noexcept
{
    const auto starts = ! open;
    open = true;
    lastNotch = nowMs;
    return starts;
}

bool WheelBurst::expire (juce::uint32 nowMs) noexcept
{
    if (! open || nowMs - lastNotch <= kGapMs)
        return false;
    open = false;
    return true;
}

bool WheelBurst::close() noexcept
{
    const auto wasOpen = open;
    open = false;
    return wasOpen;
}
} // namespace orvane::gui
