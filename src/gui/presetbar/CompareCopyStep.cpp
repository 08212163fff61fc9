/*
 * Performs and undoes the copy of the live settings into the other A/B slot. perform first saves
 * what the target slot held, both its stored state and its remembered loaded values, so that undo
 * can put them back.
 */
#include "gui/presetbar/CompareCopyStep.h"

#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
CompareCopyStep::CompareCopyStep (PresetBar& owner, int targetSlot) : bar (&owner), target (targetSlot)
{
}

bool CompareCopyStep::perform()
{
    if (bar == nullptr)
        return false;
    previous = bar->session.getCompareSlot (target);
    previousLoaded = bar->loadedValues[static_cast<size_t> (target)];
    bar->session.storeCompareSlot (target, bar->sounds.captureCompareSlot());
    // 1 - target is the active slot, so the copy inherits the active slot's loaded-preset values
    // along with its settings.
    bar->loadedValues[static_cast<size_t> (target)] = bar->loadedValues[static_cast<size_t> (1 - target)];
    return true;
}

bool CompareCopyStep::undo()
{
    if (bar == nullptr)
        return false;
    bar->session.storeCompareSlot (target, previous);
    bar->loadedValues[static_cast<size_t> (target)] = previousLoaded;
    return true;
}
} // namespace orvane::gui
