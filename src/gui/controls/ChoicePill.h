#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// "OHM: 600 / 150 / OPEN": steps through the output termination choices.
class ChoicePill : public juce::Button
{
public:
    ChoicePill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;
    // The parameter's current choice.
    int getChoiceIndex() const noexcept;
    // Takes a changed choice into the picture and the title.
    void refresh();

private:
    juce::AudioParameterChoice* parameter = nullptr;
    int shownIndex = -1;
};
} // namespace orvane::gui
