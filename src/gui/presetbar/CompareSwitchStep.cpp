/*
 * Flips the active A/B compare slot through the owning bar, and fails once the bar is gone.
 */
#include "gui/presetbar/CompareSwitchStep.h"

#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
CompareSwitchStep::CompareSwitchStep (PresetBar& owner) : bar (&owner)
{
}

bool CompareSwitchStep::flip()
{
    if (bar == nullptr)
        return false;
    bar->switchCompareSlotNow();
    return true;
}
} // namespace orvane::gui
