/*
 * Drives the resize drag itself instead of leaving it to the base corner. A press records the
 * pointer's screen point and the editor's bounds, then opens the constrainer's resize and the
 * sizing's user resize. Each drag hands the start bounds plus the pointer's travel to the sizing.
 * Release closes both. The grip is painted as three parallel strokes that scale with its width.
 */
#include "gui/editor/CornerResizeHandle.h"

namespace orvane::gui
{
CornerResizeHandle::CornerResizeHandle (juce::Component& e, juce::ComponentBoundsConstrainer* c, EditorSizing& s,
                                        juce::Colour initialColour)
    : juce::ResizableCornerComponent (&e, c), colour (initialColour), editor (e), boundsConstrainer (c), sizing (s)
{
}

void CornerResizeHandle::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void CornerResizeHandle::mouseDown (const juce::MouseEvent& e)
{
    dragStart = e.getScreenPosition();
    boundsAtStart = editor.getBounds();
    if (boundsConstrainer != nullptr)
        boundsConstrainer->resizeStart();
    sizing.userResizeStarted();
}

void CornerResizeHandle::mouseDrag (const juce::MouseEvent& e)
{
    const auto delta = e.getScreenPosition() - dragStart;
    // Sizes come from the start bounds plus the total travel since the press, not from the last
    // event, so per-event rounding cannot build up. jmax stops them going negative, and
    // setBoundsFromUser then applies the constrainer's limits.
    sizing.setBoundsFromUser (boundsAtStart.withWidth (juce::jmax (0, boundsAtStart.getWidth() + delta.x))
                                  .withHeight (juce::jmax (0, boundsAtStart.getHeight() + delta.y)));
}

void CornerResizeHandle::mouseUp (const juce::MouseEvent&)
{
    if (boundsConstrainer != nullptr)
        boundsConstrainer->resizeEnd();
    sizing.userResizeEnded();
}

void CornerResizeHandle::paint (juce::Graphics& g)
{
    const auto c = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (colour);
    for (int i = 1; i <= 3; ++i)
    {
        // For a 20 px grip, d = 5·i − 1.6, so strokes start at 3.4, 8.4 and 13.4 on the bottom
        // edge and end at the same heights on the right edge. The thickness is 10% of the width (2
        // px here) but never below 1.5.
        const auto d = static_cast<float> (i) * c * 0.25f - c * 0.08f;
        g.drawLine (d, h, c, d, juce::jmax (0.1f * c, 1.5f));
    }
}
} // namespace orvane::gui
