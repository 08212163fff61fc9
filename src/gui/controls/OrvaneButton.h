#pragma once

#include "gui/skin/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvane::gui
{
// An invisible click area over a skin element: toggles a switch, selects one choice,
// steps through the choices, or runs an action. Space or Return presses it from the
// keyboard; it draws only a focus ring while it has the keyboard focus.
class OrvaneButton : public juce::Component, public juce::TooltipClient
{
public:
    enum class Mode { Toggle = 0, Choice = 1, Cycle = 2, Action = 3 };

    OrvaneButton (juce::AudioProcessorValueTreeState& state, const SkinElement& element, Mode mode,
                  const juce::String& parameterId, int choiceIndex);
    // An action area, named by what it does ("Guide").
    OrvaneButton (const SkinElement& element, std::function<void()> action, const juce::String& title = {});
    ~OrvaneButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // Presses and releases it, as a click does.
    void press();
    // "on"/"off" for switches, "selected"/"" for choices, the choice's name when cycling.
    juce::String getStateText() const;
    bool isOn() const;
    juce::String getTooltip() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const SkinElement& getElement() const noexcept { return element; }
    Mode getMode() const noexcept { return mode; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    int getChoiceIndex() const noexcept { return choiceIndex; }

private:
    class Accessible;

    void pressDown();
    void finishPress();
    juce::RangedAudioParameter* parameter() const;

    juce::AudioProcessorValueTreeState* state = nullptr;
    SkinElement element;
    Mode mode = Mode::Action;
    juce::String parameterId;
    int choiceIndex = 0;
    std::function<void()> action;

    juce::RangedAudioParameter* pressedParameter = nullptr;
    float pressedValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneButton)
};
} // namespace orvane::gui
