/*
 * Paints the heart that toggles favourite store mode. The rounded box darkens to the "on" colour
 * on hover or press. The heart is a grey outline, or filled amber while the owning bar is in store
 * mode. The button reads storeMode straight from the bar, so it shows the new state only when the
 * bar repaints it.
 */
#include "gui/presetbar/HeartButton.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"
#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
using namespace barlook;

HeartButton::HeartButton (PresetBar& owner) : juce::Button ("Heart"), bar (owner)
{
    setComponentID ("heart");
}

void HeartButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (kButtonColour);
    g.fillRoundedRectangle (box, 3.0f);
    if (highlighted || down)
    {
        g.setColour (kButtonOnColour);
        g.fillRoundedRectangle (box, 3.0f);
    }
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // The heart fills the button less 7 px on each side, and l is its horizontal centre. Two
    // mirrored cubics run from the bottom point (92% down) to the top notch (35% down) and back.
    // Example: a 28 x 28 button gives a 14 x 14 heart centred at x 14.
    const auto hw = juce::jmax (static_cast<float> (getWidth()) - 14.0f, 0.0f);
    const auto hh = juce::jmax (static_cast<float> (getHeight()) - 14.0f, 0.0f);
    // Both sizes are clamped at 0, so a button smaller than 14 px collapses the heart to a point
    // rather than inverting it.
    const auto l = 7.0f + hw * 0.5f;
    const auto top = 7.0f;

    juce::Path heart;
    heart.startNewSubPath (l, top + 0.92f * hh);
    heart.cubicTo (l - 0.672f * hw, top + 0.6f * hh, l - 0.588f * hw, top - 0.1f * hh, l, top + 0.35f * hh);
    heart.cubicTo (l + 0.588f * hw, top - 0.1f * hh, l + 0.672f * hw, top + 0.6f * hh, l, top + 0.92f * hh);
    heart.closeSubPath();

    if (bar.storeMode)
    {
        g.setColour (kAmber);
        g.fillPath (heart);
        g.setColour (kAmber.darker (0.3f));
        g.strokePath (heart, juce::PathStrokeType (1.4f));
    }
    else
    {
        g.setColour (juce::Colour (0xFF9B9EA3));
        g.strokePath (heart, juce::PathStrokeType (1.6f));
    }
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
