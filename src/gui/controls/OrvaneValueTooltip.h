#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The small read-out a knob shows under itself while hovered, turned or stepped: the
// parameter's name on a small first line, its value below.
class OrvaneValueTooltip : public juce::Component
{
public:
    OrvaneValueTooltip();

    void setContent (const juce::String& name, const juce::Font& nameFont, const juce::String& text,
                     const juce::Font& font, float cornerSize);
    const juce::String& getText() const noexcept { return text; }
    const juce::String& getName() const noexcept { return name; }

    void paint (juce::Graphics&) override;

private:
    juce::String name, text;
    juce::Font nameFont, font;
    float cornerSize = 4.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneValueTooltip)
};
} // namespace orvane::gui
