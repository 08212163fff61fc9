/*
 * An invisible click area over a skin element that turns presses into parameter changes or a
 * callback. The parameter constructor takes the state, a mode and, for Choice, the index to
 * select. The action constructor leaves the state null, so only the callback runs.
 */
#pragma once

#include "gui/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvane::gui
{
// An invisible click area over a skin element: toggles a switch, selects one choice,
// steps through the choices, or runs an action.
class OrvaneButton : public juce::Component
{
public:
    enum class Mode { Toggle = 0, Choice = 1, Cycle = 2, Action = 3 };

    OrvaneButton (juce::AudioProcessorValueTreeState& state, const SkinElement& element, Mode mode,
                  const juce::String& parameterId, int choiceIndex);
    OrvaneButton (const SkinElement& element, std::function<void()> action);
    ~OrvaneButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    const SkinElement& getElement() const noexcept { return element; }
    Mode getMode() const noexcept { return mode; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    int getChoiceIndex() const noexcept { return choiceIndex; }

private:
    void finishPress();

    // Null for an action button.
    juce::AudioProcessorValueTreeState* state = nullptr;
    SkinElement element;
    Mode mode = Mode::Action;
    juce::String parameterId;
    int choiceIndex = 0;
    std::function<void()> action;

    // Non-null only between a press that opened a gesture and its release.
    juce::RangedAudioParameter* pressedParameter = nullptr;
    float pressedValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneButton)
};
} // namespace orvane::gui
