/*
 * Draws and drives an on/off pill whose state is the parameter's, not the button's own. A click
 * writes the opposite of the shown state to the parameter as one gesture. refresh copies the
 * parameter back into the toggle state and the title. With a null parameter the pill shows off and
 * clicks do nothing.
 */
#include "gui/controls/PillToggle.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

PillToggle::PillToggle (juce::RangedAudioParameter* p, const juce::String& on, const juce::String& off,
                                   juce::Colour onC, juce::Colour offC, bool two, const juce::String& onT,
                                   const juce::String& offT)
    : juce::Button (on), parameter (p), onText (on), offText (off), onColour (onC), offColour (offC), twoColour (two),
      onTitle (onT), offTitle (offT)
{
    // Toggleable for screen readers; the click sets the parameter, not the button.
    setToggleable (true);
    refresh();
}

void PillToggle::clicked()
{
    if (parameter == nullptr)
        return;
    // Uses the shown state rather than re-reading the parameter, so a click flips what the user
    // sees.
    const auto on = ! getToggleState();
    setAsGesture (*parameter, on ? 1.0f : 0.0f);
    refresh();
}

void PillToggle::refresh()
{
    // Normalised values of 0.5 and up count as on.
    const auto on = parameter != nullptr && parameter->getValue() >= 0.5f;
    // Sets the state only on a real change, and without notification, so refresh never acts like a
    // click.
    if (on != getToggleState())
        setToggleState (on, juce::dontSendNotification);
    setTitleAndTooltip (*this, titleFor (on));
}

void PillToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    juce::Colour fill, outline, ink;

    // A two-colour pill paints both states in their own colours; otherwise off uses the neutral
    // dim look.
    if (twoColour)
    {
        const auto colour = on ? onColour : offColour;
        fill = colour.withMultipliedAlpha (0.85f);
        outline = colour;
        ink = textOn (fill);
    }
    else if (on)
    {
        fill = onColour.withMultipliedAlpha (0.85f);
        outline = onColour;
        ink = textOn (fill);
    }
    else
    {
        fill = kPillOffColour;
        outline = kOutlineColour;
        ink = kDimText;
    }

    // Hover and press share one highlight.
    drawPill (g, getLocalBounds().toFloat(), fill, outline, ink, on ? onText : offText, highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
