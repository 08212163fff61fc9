/*
 * Draws the editor's keyboard-focus ring. lineWidth turns a fixed physical width into logical
 * units for the current context. The draw functions build a path inset by that width, and stroke
 * paints it twice: a wider dark pass, then the amber line on top.
 */
#include "gui/controls/FocusRing.h"

namespace orvane::gui
{
const juce::Colour FocusRing::colour (0xFFFFB030);
const juce::Colour FocusRing::edgeColour (0xE0101010);

float FocusRing::lineWidth (juce::Graphics& g)
{
    const auto pixelsPerUnit = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale is clamped to 0.05..1, so the width never falls below 2 logical units nor exceeds
    // 40. At a physical scale of 0.5 it is 4 logical units, which is 2 physical pixels. At a scale
    // of 2 it stays at 2 logical units.
    return kMinimumPhysicalWidth / juce::jlimit (0.05f, 1.0f, pixelsPerUnit);
}

void FocusRing::stroke (juce::Graphics& g, const juce::Path& shape, float width)
{
    // The dark pass is twice the width, so half a width of dark shows on each side of the amber.
    // For width 2 the dark pass is 4 and the amber 2.
    const auto edge = width * 0.5f;
    g.setColour (edgeColour);
    g.strokePath (shape, juce::PathStrokeType (width + 2.0f * edge));
    g.setColour (colour);
    g.strokePath (shape, juce::PathStrokeType (width));
}

void FocusRing::drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    const auto width = lineWidth (g);
    // The whole ring, dark edges included, stays inside the area.
    const auto inner = area.reduced (width);
    juce::Path shape;
    // The corner is capped at half the inset height, so a large cornerSize gives a full pill
    // shape.
    shape.addRoundedRectangle (inner, juce::jmin (cornerSize, inner.getHeight() * 0.5f));
    stroke (g, shape, width);
}

void FocusRing::drawEllipse (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto width = lineWidth (g);
    juce::Path shape;
    shape.addEllipse (area.reduced (width));
    stroke (g, shape, width);
}

void FocusRing::drawIfFocused (juce::Graphics& g, juce::Component& component, float cornerSize)
{
    // Only focus on this component itself counts, not focus on one of its children.
    if (component.hasKeyboardFocus (false))
        drawRoundedRectangle (g, component.getLocalBounds().toFloat(), cornerSize);
}
} // namespace orvane::gui
