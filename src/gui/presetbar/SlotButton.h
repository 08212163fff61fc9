#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
class PresetBar;

// Favourite slot n (1..5): recalls the slot, or stores into it in store mode.
class SlotButton : public juce::Button
{
public:
    SlotButton (PresetBar& owner, int slotNumber);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    int getSlotNumber() const noexcept { return slot; }

    // A right-click (or Delete / Shift+F10 from the keyboard) opens the slot's menu:
    // recall, store, empty.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    PresetBar& bar;
    int slot;
};
} // namespace orvane::gui
