#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The one keyboard-focus ring of the editor, drawn over a control's own picture: an
// amber line with a dark edge on both sides, so that it stands out on the light and the
// dark panel alike. The amber line is at least kMinimumPhysicalWidth physical pixels
// wide at any display or host scale.
class FocusRing
{
public:
    static constexpr float kMinimumPhysicalWidth = 2.0f;
    static const juce::Colour colour;
    static const juce::Colour edgeColour;

    // Width of the amber line in the graphics context's logical units.
    static float lineWidth (juce::Graphics& g);

    // A rounded rectangle just inside `area`.
    static void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);
    // An ellipse just inside `area`.
    static void drawEllipse (juce::Graphics& g, juce::Rectangle<float> area);
    // Around the component's bounds while it has the keyboard focus.
    static void drawIfFocused (juce::Graphics& g, juce::Component& component, float cornerSize = 3.0f);

private:
    static void stroke (juce::Graphics& g, const juce::Path& shape, float width);
};
} // namespace orvane::gui
