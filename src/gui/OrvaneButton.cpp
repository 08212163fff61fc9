/*
 * Turns presses into parameter values. Toggle flips around 0.5, Choice selects a fixed choice,
 * Cycle steps to the next choice and wraps, and Action only runs its callback. The value is set at
 * the press inside a host change gesture and sent again at the release. The gesture is closed
 * then, or by the destructor.
 */
#include "gui/OrvaneButton.h"

#include <cmath>

namespace orvane::gui
{
OrvaneButton::OrvaneButton (juce::AudioProcessorValueTreeState& s, const SkinElement& e, Mode m,
                            const juce::String& id, int index)
    : state (&s), element (e), mode (m), parameterId (id), choiceIndex (index)
{
    // Children take no clicks, so a press anywhere in the area reaches this component.
    setInterceptsMouseClicks (true, false);
}

OrvaneButton::OrvaneButton (const SkinElement& e, std::function<void()> callback)
    : element (e), mode (Mode::Action), action (std::move (callback))
{
    setInterceptsMouseClicks (true, false);
}

OrvaneButton::~OrvaneButton()
{
    // A press cut short by a rebuild still closes the gesture it opened.
    if (pressedParameter != nullptr)
        pressedParameter->endChangeGesture();
}

void OrvaneButton::mouseDown (const juce::MouseEvent&)
{
    if (mode == Mode::Action)
    {
        if (action)
            action();
        return;
    }

    // A second press before the release is ignored, so only one gesture is open at a time.
    if (state == nullptr || pressedParameter != nullptr)
        return;
    auto* parameter = state->getParameter (parameterId);
    if (parameter == nullptr)
        return;

    float newValue = 0.0f;
    if (mode == Mode::Toggle)
    {
        // Normalised values at or above 0.5 count as on: 0.7 becomes 0 and 0.3 becomes 1.
        newValue = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
    }
    else
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        if (choice == nullptr)
            return;
        const auto count = choice->choices.size();
        if (mode == Mode::Choice)
        {
            // The index is divided by the count minus one: index 2 of 5 choices gives 0.5, and a
            // list of fewer than two choices gives 0.
            newValue = count < 2 ? 0.0f : static_cast<float> (choiceIndex) / static_cast<float> (count - 1);
        }
        else
        {
            if (count < 2)
                return;
            const auto current = static_cast<int> (std::lround (choice->convertFrom0to1 (parameter->getValue())));
            // The current choice is rounded from the normalised value and the next one wraps: with
            // 3 choices, 2 goes to 0.
            const auto next = ((current + 1) % count + count) % count;
            newValue = static_cast<float> (next) / static_cast<float> (count - 1);
        }
    }

    pressedParameter = parameter;
    // The clamp keeps a choiceIndex past the list inside 0..1.
    pressedValue = juce::jlimit (0.0f, 1.0f, newValue);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (pressedValue);
}

void OrvaneButton::mouseUp (const juce::MouseEvent&)
{
    finishPress();
}

void OrvaneButton::finishPress()
{
    if (pressedParameter == nullptr)
        return;
    auto* parameter = pressedParameter;
    pressedParameter = nullptr;
    // The pointer is cleared before the calls, so a call that comes back into this button finds no
    // press open.
    parameter->setValueNotifyingHost (pressedValue);
    parameter->endChangeGesture();
}
} // namespace orvane::gui
