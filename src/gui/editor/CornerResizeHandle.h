#pragma once

#include "gui/editor/EditorSizing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The editor's own corner grip (in place of JUCE's): three diagonal strokes, a drag
// that resizes through the editor's sizing so that a host's answer to it can be told
// from the drag itself.
class CornerResizeHandle : public juce::ResizableCornerComponent
{
public:
    CornerResizeHandle (juce::Component& editor, juce::ComponentBoundsConstrainer* constrainer, EditorSizing& sizing,
                        juce::Colour colour);

    void setColour (juce::Colour newColour);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Colour colour;
    juce::Component& editor;
    juce::ComponentBoundsConstrainer* boundsConstrainer;
    EditorSizing& sizing;
    juce::Point<int> dragStart;
    juce::Rectangle<int> boundsAtStart;
};
} // namespace orvane::gui
