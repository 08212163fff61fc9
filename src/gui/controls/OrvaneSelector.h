#pragma once

#include "gui/skin/SelectorTable.h"
#include "gui/controls/SharedTimer.h"
#include "gui/skin/SkinLayout.h"
#include "gui/controls/WheelBurst.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvane::gui
{
// A rotary model switch: its picture turns to the angle of the current choice. A
// vertical drag of 50 px steps one position (pulling it round clockwise raises the
// index); the wheel steps once per event and always wraps, a run of notches being one
// gesture. From the keyboard the arrow
// keys step it as a drag does and Home/End go to the first and last position. It reads
// its parameter from the tree's atomic on its timer (no listener).
class OrvaneSelector : public juce::Component,
                       public juce::TooltipClient,
                       private SharedTimer
{
public:
    static constexpr int kDragStepPixels = 50;

    OrvaneSelector (juce::AudioProcessorValueTreeState& state, const SelectorEntry& selectorEntry, const SkinElement& element);
    ~OrvaneSelector() override;

    // The parameter's value rounded, within 0 .. angles - 1 (0 when the parameter is missing).
    int currentIndex() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    juce::String getTooltip() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The current choice's name ("Maney").
    juce::String getChoiceName() const;
    // Steps by one position as a drag does (wrapping only with four positions), as one gesture.
    void step (int direction);

    const SkinElement& getElement() const noexcept { return element; }
    const SelectorEntry& getEntry() const noexcept { return selectorEntry; }

private:
    void timerCallback() override;
    juce::AudioParameterChoice* choiceParameter() const;
    void sendIndex (int index);
    // Closes the gesture a run of wheel notches held open.
    void endWheelGesture();

    juce::AudioProcessorValueTreeState& state;
    SelectorEntry selectorEntry;
    SkinElement element;
    const std::atomic<float>* raw = nullptr; // the parameter's value, read on every tick
    juce::Image scaledImage; // the picture at its drawn size

    bool dragging = false;
    bool pressedOnLeftHalf = false;
    int lastY = 0;
    int indexAtPress = 0;
    juce::RangedAudioParameter* gestureParameter = nullptr;
    WheelBurst wheelBurst;

    int shownIndex = -1; // the position last drawn, so the timer repaints on a change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneSelector)
};
} // namespace orvane::gui
