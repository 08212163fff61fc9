#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// A small boxed button with a letter or a drawn symbol: undo, redo, the A and B
// compare slots (lit while active) and the copy between them.
class GlyphButton : public juce::Button
{
public:
    enum class Glyph { text, undo, redo, copy };

    GlyphButton (const juce::String& componentId, Glyph glyph, const juce::String& text = {});
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }
    void setCopyDirection (bool aToB);

private:
    Glyph glyph;
    juce::String text;
    bool lit = false;
    bool copyAToB = true;
};
} // namespace orvane::gui
