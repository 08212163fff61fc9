/*
 * Paints a value read-out as a pale rounded box, with an optional dimmed name line above the value
 * line. setContent only stores the strings, fonts and corner size and does not repaint, so a
 * change shows at the next paint.
 */
#include "gui/controls/OrvaneValueTooltip.h"

namespace orvane::gui
{
OrvaneValueTooltip::OrvaneValueTooltip()
{
    // It takes no clicks or focus, so it can sit over other controls without catching their input.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAccessible (false); // the knob itself gives screen readers its name and value
}

void OrvaneValueTooltip::setContent (const juce::String& newName, const juce::Font& newNameFont,
                                     const juce::String& newText, const juce::Font& newFont, float newCornerSize)
{
    name = newName;
    nameFont = newNameFont;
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

    // Both lines centred together in the box.
    const auto lines = name.isEmpty() ? font.getHeight() : nameFont.getHeight() + font.getHeight();
    // A box taller than the text leaves equal space above and below the pair of lines.
    auto area = bounds.withSizeKeepingCentre (bounds.getWidth(), lines);
    if (name.isNotEmpty())
    {
        g.setColour (juce::Colours::black.withAlpha (0.62f));
        g.setFont (nameFont);
        // The name takes its font height off the top, leaving the rest of the area for the value
        // line.
        g.drawText (name, area.removeFromTop (nameFont.getHeight()), juce::Justification::centred, false);
    }
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace orvane::gui
