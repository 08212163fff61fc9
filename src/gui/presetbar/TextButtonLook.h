#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The preset bar's text buttons: the font follows the bar's height, on one line, with a
// focus ring.
class TextButtonLook : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
} // namespace orvane::gui
