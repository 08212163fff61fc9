/*
 * A focusable button that is either bound to a parameter or runs a callback. In Toggle mode it
 * flips the parameter; in Choice mode it selects one fixed choice index; in Cycle mode it steps to
 * the next choice. The parameter change opens at mouse down (pressDown) and closes at mouse up
 * (finishPress). pressedParameter records an open gesture between the two calls, and the
 * destructor closes it. Keyboard and accessibility presses run both halves at once. The nested
 * Accessible handler reports the checked state and the tooltip text to screen readers.
 */
#include "gui/controls/OrvaneButton.h"

#include "gui/controls/FocusRing.h"

#include <cmath>

namespace orvane::gui
{
// Tells screen readers whether a switch is on or a choice selected.
class OrvaneButton::Accessible : public juce::AccessibilityHandler
{
public:
    // Both the press and the toggle action run a full press, so each acts like a click.
    explicit Accessible (OrvaneButton& b)
        : juce::AccessibilityHandler (b, roleFor (b.mode),
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&b] { b.press(); })
                                          .addAction (juce::AccessibilityActionType::toggle, [&b] { b.press(); })),
          button (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto s = juce::AccessibilityHandler::getCurrentState();
        // Only Toggle and Choice buttons are checkable; Cycle and Action buttons never report a
        // checked state.
        if (button.mode == Mode::Toggle || button.mode == Mode::Choice)
        {
            s = s.withCheckable();
            if (button.isOn())
                s = s.withChecked();
        }
        return s;
    }

    // Screen readers get the same "title: state" text as the tooltip.
    juce::String getHelp() const override { return button.getTooltip(); }

private:
    // Cycle and Action buttons fall to the plain button role.
    static juce::AccessibilityRole roleFor (Mode m)
    {
        switch (m)
        {
            case Mode::Toggle: return juce::AccessibilityRole::toggleButton;
            case Mode::Choice: return juce::AccessibilityRole::radioButton;
            default: return juce::AccessibilityRole::button;
        }
    }

    OrvaneButton& button;
};

OrvaneButton::OrvaneButton (juce::AudioProcessorValueTreeState& s, const SkinElement& e, Mode m,
                            const juce::String& id, int index)
    : state (&s), element (e), mode (m), parameterId (id), choiceIndex (index)
{
    // Child components never receive the clicks; this button takes them all.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    // A click does not take focus through the usual route. mouseDown grabs it explicitly, and only
    // while the button is showing.
    setMouseClickGrabsKeyboardFocus (false);

    // The title falls back to the parameter ID. A Choice button whose index is valid gets the
    // choice name appended to the parameter name.
    juce::String title = id;
    if (const auto* p = parameter())
    {
        title = p->getName (64);
        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p);
            choice != nullptr && mode == Mode::Choice && juce::isPositiveAndBelow (index, choice->choices.size()))
            title << " " << choice->choices[index];
    }
    setTitle (title);
}

// No state is set here, so parameter() is always null for an action button.
OrvaneButton::OrvaneButton (const SkinElement& e, std::function<void()> callback, const juce::String& title)
    : element (e), mode (Mode::Action), action (std::move (callback))
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // An empty title falls back to the skin element's shortName.
    setTitle (title.isNotEmpty() ? title : e.shortName);
}

OrvaneButton::~OrvaneButton()
{
    // A press cut short by a rebuild still closes the gesture it opened.
    if (pressedParameter != nullptr)
        pressedParameter->endChangeGesture();
}

juce::RangedAudioParameter* OrvaneButton::parameter() const
{
    // The parameter is looked up again on each call rather than kept.
    return state != nullptr ? state->getParameter (parameterId) : nullptr;
}

bool OrvaneButton::isOn() const
{
    const auto* p = parameter();
    if (p == nullptr)
        return false;
    const auto plain = p->convertFrom0to1 (p->getValue());
    if (mode == Mode::Toggle)
        return p->getValue() >= 0.5f;
    if (mode == Mode::Choice)
        return static_cast<int> (std::lround (plain)) == choiceIndex;
    return false;
}

juce::String OrvaneButton::getStateText() const
{
    const auto* p = parameter();
    if (p == nullptr)
        return {};
    switch (mode)
    {
        case Mode::Toggle: return isOn() ? "on" : "off";
        case Mode::Choice: return isOn() ? "selected" : juce::String();
        // A Cycle button reports the parameter's own text for its current value.
        case Mode::Cycle: return p->getCurrentValueAsText();
        case Mode::Action: break;
    }
    return {};
}

juce::String OrvaneButton::getTooltip()
{
    const auto stateText = getStateText();
    // For example, "Title: on" for a toggle, or just the title when there is no state text.
    return stateText.isEmpty() ? getTitle() : getTitle() + ": " + stateText;
}

std::unique_ptr<juce::AccessibilityHandler> OrvaneButton::createAccessibilityHandler()
{
    return std::make_unique<Accessible> (*this);
}

void OrvaneButton::mouseDown (const juce::MouseEvent&)
{
    // The keys act on what was clicked last.
    if (isShowing())
        grabKeyboardFocus();
    // The value changes at mouse down. The gesture stays open until mouse up.
    pressDown();
}

void OrvaneButton::mouseUp (const juce::MouseEvent&)
{
    finishPress();
}

void OrvaneButton::press()
{
    pressDown();
    finishPress();
    // Screen readers are told the value changed after a press made through keys or accessibility.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool OrvaneButton::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        press();
        repaint();
        return true;
    }
    return false;
}

// Paints only the focus ring.
void OrvaneButton::paint (juce::Graphics& g)
{
    FocusRing::drawIfFocused (g, *this);
}

void OrvaneButton::pressDown()
{
    // An action runs at mouse down and never opens a parameter gesture.
    if (mode == Mode::Action)
    {
        if (action)
            action();
        return;
    }

    // While a gesture is open, a second mouse down is ignored until the first one finishes.
    if (state == nullptr || pressedParameter != nullptr)
        return;
    auto* p = parameter();
    if (p == nullptr)
        return;

    float newValue = 0.0f;
    if (mode == Mode::Toggle)
    {
        newValue = p->getValue() >= 0.5f ? 0.0f : 1.0f;
    }
    else
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
        if (choice == nullptr)
            return;
        const auto count = choice->choices.size();
        if (mode == Mode::Choice)
        {
            // Each choice index maps evenly onto 0..1. With 3 choices, index 1 gives 0.5. A
            // parameter with fewer than 2 choices always gets 0.
            newValue = count < 2 ? 0.0f : static_cast<float> (choiceIndex) / static_cast<float> (count - 1);
        }
        else
        {
            if (count < 2)
                return;
            const auto current = static_cast<int> (std::lround (choice->convertFrom0to1 (p->getValue())));
            // Step to the next choice and wrap round; the double modulo keeps a negative index in
            // range. With 3 choices, index 2 goes to 0 and is sent as 0.0.
            const auto next = ((current + 1) % count + count) % count;
            newValue = static_cast<float> (next) / static_cast<float> (count - 1);
        }
    }

    pressedParameter = p;
    // The value is clamped to 0..1, so an index beyond the last choice sends 1.
    pressedValue = juce::jlimit (0.0f, 1.0f, newValue);
    p->beginChangeGesture();
    p->setValueNotifyingHost (pressedValue);
}

void OrvaneButton::finishPress()
{
    if (pressedParameter == nullptr)
        return;
    auto* p = pressedParameter;
    // The pointer is cleared before the host is notified. A re-entrant finishPress or the
    // destructor then finds nothing left to close.
    pressedParameter = nullptr;
    // The value set at mouse down is sent once more before the gesture ends.
    p->setValueNotifyingHost (pressedValue);
    p->endChangeGesture();
}
} // namespace orvane::gui
