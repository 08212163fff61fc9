#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// A rounded on/off pill bound to a switch parameter. A two-colour pill shows its off
// colour as a real state (mains 50/60 Hz) rather than as "off". It reads the parameter
// when its owner calls refresh() instead of listening to it.
class PillToggle : public juce::Button
{
public:
    PillToggle (juce::RangedAudioParameter* parameter, const juce::String& onText, const juce::String& offText,
                juce::Colour onColour, juce::Colour offColour, bool twoColour, const juce::String& onTitle,
                const juce::String& offTitle);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;
    // Takes the parameter's state and the matching title.
    void refresh();
    const juce::String& titleFor (bool on) const noexcept { return on ? onTitle : offTitle; }

private:
    juce::RangedAudioParameter* parameter;
    juce::String onText, offText;
    juce::Colour onColour, offColour;
    bool twoColour;
    juce::String onTitle, offTitle;
};
} // namespace orvane::gui
