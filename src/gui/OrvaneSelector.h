#pragma once

#include "gui/SelectorTable.h"
#include "gui/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvane::gui
{
// A rotary model switch: its picture turns to the angle of the current choice. A
// vertical drag of 50 px steps one position (pulling it round clockwise raises the
// index); the wheel steps once per event and always wraps.
class OrvaneSelector : public juce::Component,
                       private juce::AudioProcessorValueTreeState::Listener,
                       private juce::Timer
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

    const SkinElement& getElement() const noexcept { return element; }
    const SelectorEntry& getEntry() const noexcept { return selectorEntry; }

private:
    void parameterChanged (const juce::String&, float) override;
    void timerCallback() override;
    juce::AudioParameterChoice* choiceParameter() const;
    void sendIndex (int index);

    juce::AudioProcessorValueTreeState& state;
    SelectorEntry selectorEntry;
    SkinElement element;
    juce::Image scaledImage; // the picture at its drawn size

    bool dragging = false;
    bool pressedOnLeftHalf = false;
    int lastY = 0;
    int indexAtPress = 0;
    juce::RangedAudioParameter* gestureParameter = nullptr;

    // Set by parameter callbacks on any thread, read by the timer.
    std::atomic<bool> repaintPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneSelector)
};
} // namespace orvane::gui
