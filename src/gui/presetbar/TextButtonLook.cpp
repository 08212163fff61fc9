/*
 * Sizes and draws the text on the preset bar's text buttons. The font follows half the button
 * height, never under 9 and never over 16. The label is drawn on one centred line, at half alpha
 * when the button is disabled, with the focus ring painted over it.
 */
#include "gui/presetbar/TextButtonLook.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

juce::Font TextButtonLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto height = r (0.5 * buttonHeight);
    if (height < 10)
        height = 9;
    // The cap of 16 keeps labels from growing on tall bars, while the floor of 9 comes from the
    // check above.
    return uiFont (static_cast<float> (juce::jmin (height, 16)));
}

void TextButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // Text may be squeezed sideways down to 75 % before the single line is cut short, and 3-pixel
    // side insets keep it off the edges.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (3, 0), juce::Justification::centred, 1, 0.75f);
    FocusRing::drawIfFocused (g, button);
}
} // namespace orvane::gui
