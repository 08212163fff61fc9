/*
 * Draws a deleted preset as a popup-menu row: the name plus " (deleted)", faded to 40% of the menu
 * text colour and struck through. Sizes are in units multiplied by the scale given at
 * construction, each kept at least 1 pixel.
 */
#include "gui/presetbar/DeletedPresetItem.h"

#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

DeletedPresetItem::DeletedPresetItem (const juce::String& name, float s)
    : juce::PopupMenu::CustomComponent (false), presetName (name), scale (s)
{
}

void DeletedPresetItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Example: at scale 1 the row asks for 260 x 24; at scale 0.5 it asks for 130 x 12.
    idealWidth = juce::jmax (r (260.0 * scale), 1);
    idealHeight = juce::jmax (r (24.0 * scale), 1);
}

void DeletedPresetItem::paint (juce::Graphics& g)
{
    const auto margin = juce::jmax (r (10.0 * scale), 1);
    const auto tick = juce::jmax (r (14.0 * scale), 1);
    // The text is inset by the margin plus a tick-wide column on the left, and by the margin on
    // the right.
    auto text = getLocalBounds().withTrimmedLeft (margin + tick).withTrimmedRight (margin);
    g.setColour (findColour (juce::PopupMenu::textColourId).withMultipliedAlpha (0.4f));
    g.setFont (uiFont (static_cast<float> (juce::jmax (r (13.0 * scale), 10))));
    const auto label = presetName + " (deleted)";
    g.drawFittedText (label, text, juce::Justification::centredLeft, 1);
    // The strike line runs across the drawn label's width, capped at the text box when the label
    // is too long for it.
    const auto width = juce::jmin (static_cast<float> (text.getWidth()), g.getCurrentFont().getStringWidthFloat (label));
    g.drawHorizontalLine (text.getCentreY(), static_cast<float> (text.getX()), static_cast<float> (text.getX()) + width);
}
} // namespace orvane::gui
