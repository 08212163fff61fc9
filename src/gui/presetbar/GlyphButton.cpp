/*
 * Paints the bar's small boxed buttons. A rounded box's fill and outline show the lit, hover,
 * pressed and disabled states. On top goes a text label, an "A>B" or "B>A" copy glyph, or a curved
 * undo or redo arrow, all in the same ink colour. setLit and setCopyDirection repaint only when
 * the value actually changes. The focus ring is drawn last, over everything else.
 */
#include "gui/presetbar/GlyphButton.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

GlyphButton::GlyphButton (const juce::String& componentId, Glyph g, const juce::String& t)
    : juce::Button (t.isNotEmpty() ? t : componentId), glyph (g), text (t)
{
    setComponentID (componentId);
}

void GlyphButton::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;
    lit = shouldBeLit;
    repaint();
}

void GlyphButton::setCopyDirection (bool aToB)
{
    if (copyAToB == aToB)
        return;
    copyAToB = aToB;
    repaint();
}

void GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    auto fill = lit ? kAmber.withMultipliedAlpha (0.85f) : kButtonColour;
    // Hover and press change the fill only while the button is enabled: a lit button brightens,
    // and an unlit one takes the "on" colour.
    if ((highlighted || down) && isEnabled())
        fill = lit ? fill.brighter (0.1f) : kButtonOnColour;
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (lit ? kAmber : kOutlineColour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // Ink is dimmed when the button is disabled, a contrasting colour on a lit fill, and the
    // normal button text otherwise.
    const auto ink = ! isEnabled() ? kDimText.withAlpha (0.6f) : lit ? textOn (fill) : kButtonTextColour;
    g.setColour (ink);

    const auto side = juce::jmin (box.getWidth(), box.getHeight());
    // The font follows the button height. Example: a height of 24 gives 13, and any result under
    // 10 drops to 9.
    auto fontHeight = r (0.55 * getHeight());
    if (fontHeight < 10)
        fontHeight = 9;

    if (glyph == Glyph::text)
    {
        g.setFont (uiFont (static_cast<float> (fontHeight)));
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
    }
    else if (glyph == Glyph::copy)
    {
        // "A>B" with a drawn arrow between the letters.
        const auto letters = copyAToB ? std::pair<const char*, const char*> ("A", "B") : std::pair<const char*, const char*> ("B", "A");
        // The box, less 2 px at the sides, is split into thirds: first letter, arrow, second
        // letter. The arrow's third is also trimmed by 30% of the height at the top and at the
        // bottom.
        auto area = box.reduced (2.0f, 0.0f);
        const auto third = area.getWidth() / 3.0f;
        // The letters use one size smaller than the label font, but never below 8.
        g.setFont (uiFont (static_cast<float> (juce::jmax (8, fontHeight - 1))));
        g.drawText (letters.first, area.removeFromLeft (third), juce::Justification::centred, false);
        const auto arrowArea = area.removeFromLeft (third).reduced (0.0f, area.getHeight() * 0.3f);
        g.drawText (letters.second, area, juce::Justification::centred, false);
        juce::Path arrow;
        // The arrow has a shaft thickness of 1.2, and its head is at least 3 high and 2 long,
        // growing with the arrow area.
        arrow.addArrow ({ arrowArea.getX(), arrowArea.getCentreY(), arrowArea.getRight(), arrowArea.getCentreY() }, 1.2f,
                        juce::jmax (3.0f, arrowArea.getHeight() * 0.8f), juce::jmax (2.0f, arrowArea.getWidth() * 0.4f));
        g.fillPath (arrow);
    }
    else
    {
        // A curved arrow turning back (undo) or forward (redo).
        const auto glyphArea = box.withSizeKeepingCentre (side, side).reduced (side * 0.22f);
        const auto mirrored = glyph == Glyph::redo;
        juce::Path curve;
        const auto cx = glyphArea.getCentreX(), cy = glyphArea.getCentreY() + glyphArea.getHeight() * 0.1f;
        const auto radius = glyphArea.getWidth() * 0.42f;
        // JUCE angles start at 12 o'clock and grow clockwise. This arc therefore runs from just
        // below 9 o'clock, over the top, to just above 3 o'clock.
        curve.addCentredArc (cx, cy, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi * 1.1f,
                             juce::MathConstants<float>::halfPi * 0.9f, true);
        const auto stroke = juce::jmax (1.2f, side * 0.09f);
        // The head at the arc's start, pointing down and back.
        const auto start = curve.getPointAlongPath (0.0f);
        const auto head = juce::jmax (2.5f, side * 0.2f);
        juce::Path tip;
        // The triangle's tip lies head pixels below the arc's start, with its base slightly above
        // it.
        tip.addTriangle (start.x - head, start.y - head * 0.2f, start.x + head, start.y - head * 0.2f, start.x, start.y + head);
        if (mirrored)
        {
            // Redo mirrors both paths about the vertical line through cx, so its head ends up on
            // the right.
            const auto flip = juce::AffineTransform::scale (-1.0f, 1.0f, cx, cy);
            curve.applyTransform (flip);
            tip.applyTransform (flip);
        }
        g.strokePath (curve, juce::PathStrokeType (stroke));
        g.fillPath (tip);
    }
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
