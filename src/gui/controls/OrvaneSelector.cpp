/*
 * Turns a skin picture of a rotary selector to the angle listed for a choice parameter's current
 * index, and changes that index by drag, wheel, keys or a screen reader. The index is read back
 * from the tree's raw atomic through currentIndex each time it is needed, and changes go out
 * through sendIndex as a normalised value. The 30 Hz timer repaints when the index differs from
 * shownIndex and closes a wheel gesture once wheelBurst expires. gestureParameter records the
 * parameter whose change gesture the mouse or wheel opened, so mouseUp, the timer or the
 * destructor can end it.
 */
#include "gui/controls/OrvaneSelector.h"

#include "gui/controls/FocusRing.h"
#include "gui/skin/ImageResampler.h"

#include <cmath>

namespace orvane::gui
{
OrvaneSelector::OrvaneSelector (juce::AudioProcessorValueTreeState& s, const SelectorEntry& tableEntry,
                                const SkinElement& e)
    : state (s), selectorEntry (tableEntry), element (e), raw (state.getRawParameterValue (selectorEntry.parameterId))
{
    const auto* parameter = state.getParameter (selectorEntry.parameterId);
    setTitle (parameter != nullptr ? parameter->getName (64) : selectorEntry.parameterId);
    setWantsKeyboardFocus (true);
    // Clicking does not take focus by default; mouseDown grabs it itself, and only while showing.
    setMouseClickGrabsKeyboardFocus (false);
    shownIndex = currentIndex();
    startTimerHz (30);
}

OrvaneSelector::~OrvaneSelector()
{
    stopTimer();
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
}

juce::AudioParameterChoice* OrvaneSelector::choiceParameter() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (selectorEntry.parameterId));
}

// Rounds the raw value and clamps it to the angle table, so any value indexes angles in range:
// with four angles, 2.6 gives 3 and 7 gives 3.
int OrvaneSelector::currentIndex() const
{
    if (raw == nullptr || selectorEntry.angles.empty())
        return 0;
    const auto value = raw->load();
    if (! std::isfinite (value))
        return 0;
    const auto rounded = static_cast<int> (std::lround (juce::jlimit (-1.0e6f, 1.0e6f, value)));
    return juce::jlimit (0, static_cast<int> (selectorEntry.angles.size()) - 1, rounded);
}

void OrvaneSelector::paint (juce::Graphics& g)
{
    if (! element.image.isValid() || selectorEntry.angles.empty())
    {
        FocusRing::drawIfFocused (g, *this, 4.0f);
        return;
    }

    // The component is the element widened by half its width on each side and by 0.3 of its height
    // above, so f is the component's width over that span: an element 40 wide in an 80-wide
    // component gives f = 1.
    const auto w = static_cast<float> (element.width);
    const auto h = static_cast<float> (element.height);
    const auto mx = static_cast<float> (element.width / 2);
    const auto my = static_cast<float> (static_cast<int> (0.3 * element.height));
    const auto span = w + 2.0f * mx;
    const auto f = span > 0.0f ? static_cast<float> (getWidth()) / span : 1.0f;

    // Shrunk once to the drawn size in physical pixels (display and host scale), so the
    // turn resamples at 1:1.
    const auto pixels = f * juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto drawnW = juce::jmax (1, juce::roundToInt (static_cast<float> (element.image.getWidth()) * pixels));
    const auto drawnH = juce::jmax (1, juce::roundToInt (static_cast<float> (element.image.getHeight()) * pixels));
    // Below one physical pixel per image pixel the picture is resampled down; otherwise the
    // original is used and the transform enlarges it.
    if (scaledImage.getWidth() != drawnW || scaledImage.getHeight() != drawnH)
        scaledImage = pixels < 1.0f ? resampleImage (element.image, drawnW, drawnH) : element.image;
    // sx and sy scale whichever copy is used back to the image's size times f, so the drawn size
    // does not depend on the copy.
    const auto sx = static_cast<float> (element.image.getWidth()) * f / static_cast<float> (juce::jmax (1, scaledImage.getWidth()));
    const auto sy = static_cast<float> (element.image.getHeight()) * f / static_cast<float> (juce::jmax (1, scaledImage.getHeight()));

    const auto angle = juce::degreesToRadians (selectorEntry.angles[static_cast<size_t> (currentIndex())]);
    // Scale, then shift by the margins, then rotate about the element's pivot fractions placed in
    // component coordinates.
    const auto transform = juce::AffineTransform::scale (sx, sy)
                               .translated (mx * f, my * f)
                               .rotated (angle, w * f * element.pivotX + mx * f, h * f * element.pivotY + my * f);
    g.drawImageTransformed (scaledImage, transform, false);
    FocusRing::drawIfFocused (g, *this, 4.0f);
}

void OrvaneSelector::sendIndex (int index)
{
    auto* choice = choiceParameter();
    if (choice == nullptr)
        return;
    const auto count = choice->choices.size();
    if (count < 2)
        return;
    choice->setValueNotifyingHost (static_cast<float> (index) / static_cast<float> (count - 1));
}

void OrvaneSelector::mouseDown (const juce::MouseEvent& e)
{
    // The keys act on what was clicked last.
    if (isShowing())
        grabKeyboardFocus();
    // A press ends a gesture the wheel left open before opening its own.
    if (wheelBurst.close())
        endWheelGesture();

    // The pressed half decides direction: on the left half moving down steps back, on the right
    // half moving up steps back.
    pressedOnLeftHalf = e.x < getWidth() / 2;
    lastY = e.y;
    indexAtPress = currentIndex();
    dragging = true;
    if (gestureParameter == nullptr)
    {
        gestureParameter = choiceParameter();
        if (gestureParameter != nullptr)
            gestureParameter->beginChangeGesture();
    }
}

void OrvaneSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto dy = e.y - lastY;
    // A step needs kDragStepPixels of movement since the last step; lastY moves only after a step,
    // so small moves add up.
    if (std::abs (dy) < kDragStepPixels)
        return;

    const auto direction = ((pressedOnLeftHalf && dy >= 0) || (! pressedOnLeftHalf && dy < 0)) ? -1 : 1;
    if (auto* choice = choiceParameter())
    {
        const auto count = choice->choices.size();
        if (count > 1)
        {
            const auto current = currentIndex();
            auto next = current + direction;
            // With more than three angles the index wraps, so with count 4, index 3 plus 1 gives
            // 0; with three or fewer it stops at the ends.
            if (selectorEntry.angles.size() > 3)
                next = ((next % count) + count) % count;
            else
                next = juce::jlimit (0, count - 1, next);
            if (next != current)
                sendIndex (next);
        }
    }
    lastY = e.y;
}

void OrvaneSelector::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    const auto index = currentIndex();
    // Resends the index held at release if it differs from the one at the press, before the
    // gesture ends.
    if (index != indexAtPress)
        sendIndex (index);
    if (gestureParameter != nullptr)
    {
        gestureParameter->endChangeGesture();
        gestureParameter = nullptr;
    }
}

void OrvaneSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    auto* choice = choiceParameter();
    if (choice == nullptr)
        return;
    const auto count = choice->choices.size();
    if (count < 2)
        return;
    // A zero or downward delta steps back, and the wheel always wraps, whatever the angle count.
    const auto step = wheel.deltaY <= 0.0f ? -1 : 1;
    const auto next = (((currentIndex() + step) % count) + count) % count;
    // A gesture opens when notch returns true and none is open; a later press or the timer's
    // expiry check closes it.
    if (wheelBurst.notch (juce::Time::getMillisecondCounter()) && gestureParameter == nullptr)
    {
        gestureParameter = choice;
        choice->beginChangeGesture();
    }
    sendIndex (next);
}

void OrvaneSelector::endWheelGesture()
{
    // A drag owns the open gesture, so wheel expiry leaves it for mouseUp to end.
    if (dragging || gestureParameter == nullptr)
        return;
    gestureParameter->endChangeGesture();
    gestureParameter = nullptr;
}

void OrvaneSelector::timerCallback()
{
    if (wheelBurst.expire (juce::Time::getMillisecondCounter()))
        endWheelGesture();

    const auto index = currentIndex();
    if (index == shownIndex)
        return;
    shownIndex = index;
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String OrvaneSelector::getChoiceName() const
{
    if (auto* choice = choiceParameter(); choice != nullptr && juce::isPositiveAndBelow (currentIndex(), choice->choices.size()))
        return choice->choices[currentIndex()];
    return {};
}

juce::String OrvaneSelector::getTooltip()
{
    return getTitle() + ": " + getChoiceName();
}

void OrvaneSelector::step (int direction)
{
    auto* choice = choiceParameter();
    if (choice == nullptr)
        return;
    const auto count = choice->choices.size();
    if (count < 2)
        return;
    const auto current = currentIndex();
    auto next = current + direction;
    if (selectorEntry.angles.size() > 3)
        next = ((next % count) + count) % count;
    else
        next = juce::jlimit (0, count - 1, next);
    if (next == current)
        return;
    // Each step is a gesture of its own; calling timerCallback afterwards repaints and notifies a
    // screen reader at once instead of on the next tick.
    choice->beginChangeGesture();
    sendIndex (next);
    choice->endChangeGesture();
    timerCallback();
}

bool OrvaneSelector::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        step (1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        step (-1);
    else if (code == juce::KeyPress::homeKey)
        step (-currentIndex());
    else if (code == juce::KeyPress::endKey)
    {
        if (auto* choice = choiceParameter())
            step (choice->choices.size() - 1 - currentIndex());
    }
    else
        return false;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> OrvaneSelector::createAccessibilityHandler()
{
    // The choice's name as the value; a screen reader may also set it by name.
    struct ChoiceValue : public juce::AccessibilityTextValueInterface
    {
        explicit ChoiceValue (OrvaneSelector& s) : selector (s) {}
        bool isReadOnly() const override { return selector.choiceParameter() == nullptr; }
        juce::String getCurrentValueAsString() const override { return selector.getChoiceName(); }
        void setValueAsString (const juce::String& name) override
        {
            if (auto* choice = selector.choiceParameter())
                if (const auto index = choice->choices.indexOf (name, true); index >= 0)
                    selector.step (index - selector.currentIndex());
        }
        OrvaneSelector& selector;
    };
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { step (1); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ChoiceValue> (*this) });
}
} // namespace orvane::gui
