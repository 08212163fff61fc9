#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The small value read-out a knob shows under itself while hovered or turned.
class OrvaneValueTooltip : public juce::Component
{
public:
    OrvaneValueTooltip();

    void setContent (const juce::String& text, const juce::Font& font, float cornerSize);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
    float cornerSize = 4.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneValueTooltip)
};
} // namespace orvane::gui
