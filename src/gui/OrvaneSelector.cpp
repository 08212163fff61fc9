/*
 * Turns a choice parameter into a rotary switch: the picture is drawn rotated to the angle listed
 * for the current index, and dragging or the wheel sends new indices to the host. Parameter
 * callbacks only set an atomic flag, and a 30 Hz timer turns that flag into a repaint on the
 * message thread. A drag is wrapped in one change gesture, begun in mouseDown and ended in mouseUp
 * or the destructor, so the host sees it as a single edit.
 */
#include "gui/OrvaneSelector.h"

#include "gui/ImageResampler.h"

#include <cmath>

namespace orvane::gui
{
OrvaneSelector::OrvaneSelector (juce::AudioProcessorValueTreeState& s, const SelectorEntry& tableEntry,
                                const SkinElement& e)
    : state (s), selectorEntry (tableEntry), element (e)
{
    state.addParameterListener (selectorEntry.parameterId, this);
    startTimerHz (30);
}

OrvaneSelector::~OrvaneSelector()
{
    stopTimer();
    state.removeParameterListener (selectorEntry.parameterId, this);
    // Ends a gesture still open if the component is destroyed mid-drag, so the host is not left
    // inside it.
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
}

juce::AudioParameterChoice* OrvaneSelector::choiceParameter() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (selectorEntry.parameterId));
}

int OrvaneSelector::currentIndex() const
{
    const auto* raw = state.getRawParameterValue (selectorEntry.parameterId);
    if (raw == nullptr || selectorEntry.angles.empty())
        return 0;
    const auto value = raw->load();
    if (! std::isfinite (value))
        return 0;
    // Clamping before lround keeps the result within int; for example, 2.6 rounds to 3 and is then
    // limited to the last angle index.
    const auto rounded = static_cast<int> (std::lround (juce::jlimit (-1.0e6f, 1.0e6f, value)));
    return juce::jlimit (0, static_cast<int> (selectorEntry.angles.size()) - 1, rounded);
}

void OrvaneSelector::paint (juce::Graphics& g)
{
    if (! element.image.isValid() || selectorEntry.angles.empty())
        return;

    const auto w = static_cast<float> (element.width);
    const auto h = static_cast<float> (element.height);
    // The side margin is half the element width and the vertical margin is 30 % of its height,
    // both cut to whole units; the component width spans the element plus both side margins.
    const auto mx = static_cast<float> (element.width / 2);
    const auto my = static_cast<float> (static_cast<int> (0.3 * element.height));
    const auto span = w + 2.0f * mx;
    const auto f = span > 0.0f ? static_cast<float> (getWidth()) / span : 1.0f;

    // Shrunk once to the drawn size, so the turn resamples at 1:1.
    const auto drawnW = juce::jmax (1, juce::roundToInt (static_cast<float> (element.image.getWidth()) * f));
    const auto drawnH = juce::jmax (1, juce::roundToInt (static_cast<float> (element.image.getHeight()) * f));
    // The picture is resampled only when the drawn size changes, and only to shrink it; at f >= 1
    // the original is kept and the transform scales it up.
    if (scaledImage.getWidth() != drawnW || scaledImage.getHeight() != drawnH)
        scaledImage = f < 1.0f ? resampleImage (element.image, drawnW, drawnH) : element.image;
    // sx and sy cover what the stored picture still lacks: about 1 after shrinking (only rounding
    // is left), or f when the original is kept.
    const auto sx = static_cast<float> (element.image.getWidth()) * f / static_cast<float> (juce::jmax (1, scaledImage.getWidth()));
    const auto sy = static_cast<float> (element.image.getHeight()) * f / static_cast<float> (juce::jmax (1, scaledImage.getHeight()));

    const auto angle = juce::degreesToRadians (selectorEntry.angles[static_cast<size_t> (currentIndex())]);
    const auto transform = juce::AffineTransform::scale (sx, sy)
                               .translated (mx * f, my * f)
                               .rotated (angle, w * f * element.pivotX + mx * f, h * f * element.pivotY + my * f);
    g.drawImageTransformed (scaledImage, transform, false);
}

void OrvaneSelector::sendIndex (int index)
{
    auto* choice = choiceParameter();
    if (choice == nullptr)
        return;
    const auto count = choice->choices.size();
    // Fewer than two choices would make count - 1 zero in the division below.
    if (count < 2)
        return;
    // Maps the index onto 0..1; with 4 choices, index 2 sends 2/3.
    choice->setValueNotifyingHost (static_cast<float> (index) / static_cast<float> (count - 1));
}

void OrvaneSelector::mouseDown (const juce::MouseEvent& e)
{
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
    // lastY moves only after a step, so small moves add up; each event steps at most once, so even
    // a 120 px jump gives one step.
    if (std::abs (dy) < kDragStepPixels)
        return;

    // Right half: dragging down by 50 px gives +1, dragging up gives -1; the left half is
    // reversed, following the knob's turning.
    const auto direction = ((pressedOnLeftHalf && dy >= 0) || (! pressedOnLeftHalf && dy < 0)) ? -1 : 1;
    if (auto* choice = choiceParameter())
    {
        const auto count = choice->choices.size();
        if (count > 1)
        {
            const auto current = currentIndex();
            auto next = current + direction;
            // With more than three angles the index wraps (4 choices: 3 + 1 gives 0); with three
            // or fewer it stops at the ends.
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
    // Re-sends a changed final index while the gesture is still open.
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
    // A zero or negative deltaY steps down, and every event moves exactly one step whatever its
    // size.
    const auto step = wheel.deltaY <= 0.0f ? -1 : 1;
    const auto next = (((currentIndex() + step) % count) + count) % count;
    choice->beginChangeGesture();
    sendIndex (next);
    choice->endChangeGesture();
}

void OrvaneSelector::parameterChanged (const juce::String&, float)
{
    repaintPending.store (true);
}

void OrvaneSelector::timerCallback()
{
    // exchange clears the flag as it reads it, so several changes between ticks give one repaint.
    if (repaintPending.exchange (false))
        repaint();
}
} // namespace orvane::gui
