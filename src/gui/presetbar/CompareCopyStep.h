#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvane::gui
{
class PresetBar;

// The copy of the live settings into the other A/B slot as an undo step; undoing it
// gives that slot back what it held.
class CompareCopyStep : public juce::UndoableAction
{
public:
    CompareCopyStep (PresetBar& owner, int targetSlot);

    bool perform() override;
    bool undo() override;

private:
    juce::Component::SafePointer<PresetBar> bar;
    int target;
    juce::ValueTree previous;
    std::vector<float> previousLoaded;
};
} // namespace orvane::gui
