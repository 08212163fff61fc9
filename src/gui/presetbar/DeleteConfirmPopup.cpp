/*
 * Builds and lays out the confirmation box for removing a user preset: a message label above a
 * right-aligned Yes button, with No to its left. Clicking either button, or pressing Escape, only
 * calls onYes or onNo. The owner decides what happens next and when the box is removed.
 */
#include "gui/presetbar/DeleteConfirmPopup.h"

#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

DeleteConfirmPopup::DeleteConfirmPopup (const juce::File& f, float scale) : file (f)
{
    message.setText ("Remove this user preset?", juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, kLabelColour);
    message.setJustificationType (juce::Justification::centredLeft);
    // The font is 15 units times the scale, and never less than 1 pixel.
    message.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * scale)))));
    // The label lets clicks pass through, so presses on the text land on the popup itself.
    message.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (message);

    for (auto* button : { &yesButton, &noButton })
    {
        styleTextButton (*button);
        addAndMakeVisible (*button);
    }
    yesButton.onClick = [this] { if (onYes) onYes(); };
    noButton.onClick = [this] { if (onNo) onNo(); };
    yesButton.setTitle ("Yes, remove the preset");
    noButton.setTitle ("No, keep the preset");
    setTitle ("Remove this user preset?");
    // The popup takes keyboard focus so that Escape reaches keyPressed.
    setWantsKeyboardFocus (true);
}

bool DeleteConfirmPopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onNo)
            onNo();
        return true;
    }
    return false;
}

void DeleteConfirmPopup::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xFF23252A));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void DeleteConfirmPopup::resized()
{
    const auto h = getHeight();
    const auto w = getWidth();
    // Margins are 8 px at the top and bottom and 10 px at the sides, and the buttons sit on the
    // bottom edge at most 28 tall and 60 wide. Example: a 200 x 60 box gives an inner area of 180
    // x 44 and buttons 28 tall at y 24. Yes goes at x 130 and No at x 64 (130 - 6 - 60), which
    // leaves the message 180 x 16 at (10, 8).
    const auto innerHeight = juce::jmax (h - 16, 0);
    const auto buttonHeight = juce::jmin (innerHeight, 28);
    const auto buttonTop = 8 + innerHeight - buttonHeight;
    const auto innerWidth = juce::jmax (w - 20, 0);

    const auto yesWidth = juce::jmin (innerWidth, 60);
    const auto yesX = 10 + innerWidth - yesWidth;
    yesButton.setBounds (yesX, buttonTop, yesWidth, buttonHeight);

    const auto spare = innerWidth - yesWidth;
    // On narrow boxes the gap and No shrink first, down to zero. Since noWidth is at most spare -
    // gap, No never crosses the left margin.
    const auto gap = juce::jmin (6, spare);
    const auto noWidth = juce::jmax (0, juce::jmin (spare - gap, 60));
    noButton.setBounds (yesX - gap - noWidth, buttonTop, noWidth, buttonHeight);

    message.setBounds (10, 8, innerWidth, juce::jmax (0, innerHeight - buttonHeight));
}
} // namespace orvane::gui
