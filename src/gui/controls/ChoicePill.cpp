/*
 * A button that shows one choice parameter's current option as an "OHM: …" pill and steps to the
 * next option on each click, wrapping round after the last. refresh is called to pick up a changed
 * choice. It only repaints and rewrites the title when the index differs from shownIndex.
 * shownIndex starts at -1, so the constructor's first refresh always runs.
 */
#include "gui/controls/ChoicePill.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

namespace
{
    // Amber, blue and off, in choice order.
    const juce::uint32 kTerminationColours[] = { 0xFFE7B04D, 0xFF3C6BA0, 0xFF2E3138 };
} // namespace

ChoicePill::ChoicePill (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    : juce::Button ("OHM")
{
    setComponentID (id);
    // A missing parameter or one that is not a choice leaves this null, and the pill then reads
    // index 0 with an empty name.
    parameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    refresh();
}

int ChoicePill::getChoiceIndex() const noexcept
{
    return parameter != nullptr ? parameter->getIndex() : 0;
}

void ChoicePill::refresh()
{
    const auto index = getChoiceIndex();
    // Unchanged index: no title write and no repaint.
    if (index == shownIndex)
        return;
    shownIndex = index;
    juce::String choice;
    if (parameter != nullptr && juce::isPositiveAndBelow (index, parameter->choices.size()))
        choice = parameter->choices[index];
    // The choice "OPEN" reads "Output termination open". "600" reads "Output termination 600 ohm".
    setTitleAndTooltip (*this, "Output termination " + (choice == "OPEN" ? juce::String ("open")
                                                                                      : choice + " ohm"));
    repaint();
}

void ChoicePill::clicked()
{
    if (parameter == nullptr || parameter->choices.size() < 2)
        return;
    const auto count = parameter->choices.size();
    // An out-of-range index is clamped first, then advanced and wrapped. With 3 choices, index 2
    // goes to 0.
    const auto next = (juce::jlimit (0, count - 1, getChoiceIndex()) + 1) % count;
    // The next index goes to the host as a normalised value through one full gesture.
    setAsGesture (*parameter, parameter->convertTo0to1 (static_cast<float> (next)));
    refresh();
}

void ChoicePill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto index = getChoiceIndex();
    // Each index picks its colour from the table by position. Indices outside the table fall back
    // to amber.
    const auto inRange = index >= 0 && index < static_cast<int> (std::size (kTerminationColours));
    const auto colour = juce::Colour (inRange ? kTerminationColours[index] : 0xFFE7B04D);

    juce::String choiceName;
    if (parameter != nullptr && index >= 0 && index < parameter->choices.size())
        choiceName = parameter->choices[index];

    // The table's third entry equals kPillOffColour, so that choice draws in the dim off style.
    // The other choices are filled with their colour at 85% alpha.
    if (colour == kPillOffColour)
        drawPill (g, getLocalBounds().toFloat(), kPillOffColour, kOutlineColour, kDimText, "OHM: " + choiceName,
                  highlighted || down);
    else
        drawPill (g, getLocalBounds().toFloat(), colour.withMultipliedAlpha (0.85f), colour,
                  textOn (colour.withMultipliedAlpha (0.85f)), "OHM: " + choiceName, highlighted || down);
    // The ring is drawn last so it lies over the pill.
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
