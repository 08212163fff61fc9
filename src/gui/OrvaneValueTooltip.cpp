/*
 * Draws a fixed read-out: a near-opaque cream rounded box with a faint outline and centred black
 * text. setContent only stores its values, so the caller must repaint for a change to show.
 */
#include "gui/OrvaneValueTooltip.h"

namespace orvane::gui
{
OrvaneValueTooltip::OrvaneValueTooltip()
{
    // Clicks pass through it and it never takes focus.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void OrvaneValueTooltip::setContent (const juce::String& newText, const juce::Font& newFont, float newCornerSize)
{
    text = newText;
    font = newFont;
    cornerSize = newCornerSize;
}

void OrvaneValueTooltip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (250, 247, 240).withAlpha (0.96f));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
} // namespace orvane::gui
