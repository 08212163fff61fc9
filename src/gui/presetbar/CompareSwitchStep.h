#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
class PresetBar;

// The A/B switch as an undo step. Switching is its own inverse: undoing a switch
// switches back.
class CompareSwitchStep : public juce::UndoableAction
{
public:
    explicit CompareSwitchStep (PresetBar& owner);

    bool perform() override { return flip(); }
    bool undo() override { return flip(); }

private:
    bool flip();

    juce::Component::SafePointer<PresetBar> bar;
};
} // namespace orvane::gui
