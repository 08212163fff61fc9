#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
class PresetBar;

// The preset name field. Single click opens the preset menu, double click renames.
class NamePanel : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    explicit NamePanel (PresetBar& owner);
    void paint (juce::Graphics&) override;
    // Return, Space or Down open the preset menu; F2 renames.
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    PresetBar& bar;
    bool pressedInStoreMode = false;
    bool pressedWithMenuOpen = false;
};
} // namespace orvane::gui
