/*
 * Helpers for the flat look shared by the preset bar's pills and text buttons. drawPill paints a
 * rounded fill, a thin outline and centred text, using uiFont for the text and letting a caller
 * pick the text colour with textOn. setAsGesture wraps one parameter change in a begin/end gesture
 * pair, and setTitleAndTooltip keeps a component's spoken title and tooltip equal to one string.
 */
#include "gui/controls/BarLook.h"

#include "gui/skin/UiFont.h"

namespace orvane::gui::barlook
{
juce::Font uiFont (float height)
{
    return juce::Font (uiFontName(), height, juce::Font::plain);
}

void styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, kButtonColour);
    button.setColour (juce::TextButton::buttonOnColourId, kButtonOnColour);
    button.setColour (juce::TextButton::textColourOffId, kButtonTextColour);
    button.setColour (juce::TextButton::textColourOnId, kButtonTextColour);
}

juce::Colour textOn (juce::Colour fill)
{
    // Weighted brightness of the fill in the range 0 to 1; alpha plays no part. For mid grey (0.5
    // in each channel) it comes to 0.5, which is not above 0.55, so the text is white.
    const auto luminance = 0.299f * fill.getFloatRed() + 0.587f * fill.getFloatGreen() + 0.114f * fill.getFloatBlue();
    return luminance > 0.55f ? juce::Colours::black : juce::Colours::white;
}

void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour outline,
               juce::Colour textColour, const juce::String& text, bool highlighted)
{
    const auto body = bounds.reduced (2.0f);
    g.setColour (highlighted ? fill.brighter (0.1f) : fill);
    g.fillRoundedRectangle (body, body.getHeight() * 0.5f);

    // The outline sits half a unit further in than the fill, so its 1-unit stroke lies on the
    // fill's edge.
    const auto edge = bounds.reduced (2.5f);
    g.setColour (outline);
    g.drawRoundedRectangle (edge, body.getHeight() * 0.5f, 1.0f);

    // Text height is 42% of the pill's height. A 20-unit pill gives 8.4, rounded to 8 and then
    // raised to 9; a 24-unit pill gives 10 and keeps it.
    auto fontHeight = r (0.42 * bounds.getHeight());
    if (fontHeight < 10)
        fontHeight = 9;
    g.setColour (textColour);
    g.setFont (uiFont (static_cast<float> (fontHeight)));
    g.drawFittedText (text, bounds.toNearestInt(), juce::Justification::centred, 1);
}

void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // The host sees a single gesture holding one value change.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void setTitleAndTooltip (juce::Component& component, const juce::String& title)
{
    // Each value is written only when it differs, so calling this on every refresh does not reset
    // it needlessly.
    if (component.getTitle() != title)
        component.setTitle (title);
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (&component))
        if (tooltipClient->getTooltip() != title)
            tooltipClient->setTooltip (title);
}
} // namespace orvane::gui::barlook
