#pragma once

// The panel's controls, each drawn from its skin element: the knob (this file), switch
// and click areas, lamps, model selectors, VU needles and the covers over them,
// transformer pictures, the value read-out and its parsing, the focus ring, and the
// shared timer they poll on; the preset bar's link, noise, mains and termination pills.

#include "gui/skin/KnobTable.h"
#include "gui/controls/OrvaneValueTooltip.h"
#include "gui/controls/SharedTimer.h"
#include "gui/skin/SkinLayout.h"
#include "gui/controls/WheelBurst.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvane::gui
{
// A skin knob for one continuous parameter. Its picture turns with the value; a
// vertical drag of 250 px covers the range (2500 px with shift, except on the gain
// knobs, where shift links input and output gain in opposite directions). The wheel
// accumulates fractional steps (a run of notches is one gesture), alt- or ctrl-click
// (or the right-click menu) recalls the previous value, a double-click
// (or Return) opens a value entry, the arrow, Page and Home/End keys step it, and a
// read-out shows the parameter's name and value below the knob.
//
// The knob registers no parameter listener: its timer reads the parameter's value from
// the tree's atomic, so building and deleting knobs takes no lock the audio thread holds.
class OrvaneKnob : public juce::Component, private SharedTimer
{
public:
    // Canvas units added around the element: room for the read-out, not for clicks.
    static constexpr int kMarginX = 30;
    static constexpr int kMarginY = 8;
    static constexpr int kPollHz = 30;

    using GetValueFunction = std::function<float (const juce::String&)>;
    using SetValueFunction = std::function<void (const juce::String&, float)>;

    OrvaneKnob (juce::AudioProcessorValueTreeState& state, const KnobEntry& knobEntry, const SkinElement& element);
    ~OrvaneKnob() override;

    void setPreviousValueFunctions (GetValueFunction getPrevious, SetValueFunction setPrevious,
                                    GetValueFunction getCommitted, SetValueFunction setCommitted);

    void openValueEditor();
    void commitValueEditor();
    void cancelValueEditor();
    void recallPreviousValue();
    // Right-click: back to the previous value, or type a value.
    void showContextMenu();
    void showValueTooltip();
    void hideValueTooltip();

    // The picture's rectangle inside the component.
    juce::Rectangle<float> pictureArea() const;
    // Pointer angle of the current value, degrees.
    float pointerAngle() const;

    // The parameter's current plain value (read from its atomic).
    double getValue() const;
    // The value as the read-out shows it: "-18.0 dB", or "80 ms → 30 ms" when the
    // selected compressor circuit limits the time.
    juce::String getValueText() const;
    // The parameter's name, as the read-out and screen readers give it.
    const juce::String& getParameterName() const noexcept { return parameterName; }

    const KnobEntry& getEntry() const noexcept { return knobEntry; }
    const SkinElement& getElement() const noexcept { return element; }
    juce::TextEditor* getValueEditor() const noexcept;
    OrvaneValueTooltip* getValueTooltip() const noexcept { return tooltip.get(); }
    bool isLinkedGestureActive() const noexcept { return linkedGesture; }

    // One poll of the parameter values (what the timer does).
    void refreshFromParameter();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class ValueEntry;
    class AccessibleValue;

    void timerCallback() override;
    void valueChanged();

    double rangeStart() const;
    double rangeEnd() const;
    double interval() const;
    double clampAndSnap (double value) const;
    void setValue (double value);
    void setValueInGesture (double value);
    void beginGesture();
    void endGesture();
    double committedOr (const juce::String& id, double fallback) const;
    void recordPreviousValue();
    void beginLinkedGesture();
    void endLinkedGesture();
    void moveLinkedParameter (double newOwnValue);
    void stepByKey (double normalisedStep, bool toStart, bool toEnd);
    // Closes the gesture a run of wheel notches held open.
    void endWheelGesture();
    void closeValueEditor();
    void stopListeningToTopLevel();
    float scaleX() const;
    float scaleY() const;
    juce::Font uiFont() const;

    juce::AudioProcessorValueTreeState& state;
    KnobEntry knobEntry;
    SkinElement element;
    juce::Image scaledImage; // the picture at its drawn size in physical pixels

    juce::RangedAudioParameter* ownParameter = nullptr;
    const std::atomic<float>* rawValue = nullptr;
    double detachedValue = 0.0; // stands in for a parameter the tree does not know
    juce::String parameterName;
    bool gestureOpen = false;

    // What the timer last saw: the value and the parameters the read-out depends on.
    double lastSeenValue = 0.0;
    std::vector<const std::atomic<float>*> dependencies;
    std::vector<float> lastSeenDependencies;

    bool mouseOver = false;
    bool dragging = false;
    double valueAtPress = 0.0;
    int pressY = 0;

    std::unique_ptr<ValueEntry> valueEditor;
    std::unique_ptr<ValueEntry> retiredEditor; // deleted outside its own callbacks
    double valueAtOpen = 0.0;
    bool closing = false;
    bool openedFromKeyboard = false;
    juce::Time clickCommitTime;

    std::unique_ptr<OrvaneValueTooltip> tooltip;
    juce::uint32 readoutHoldUntil = 0; // a read-out shown by a key or an entry stays this long
    juce::Component::SafePointer<juce::Component> topLevelWatch;

    GetValueFunction getPreviousValue, getCommittedValue;
    SetValueFunction setPreviousValue, setCommittedValue;
    bool previousRecorded = false;

    double wheelAccumulator = 0.0;
    juce::uint32 lastWheelTime = 0;
    WheelBurst wheelBurst;
    juce::uint32 lastKeyTime = 0;

    juce::RangedAudioParameter* linkedParameter = nullptr;
    juce::String linkedParameterId;
    bool linkedGesture = false;
    double linkedStartValue = 0.0;
    double ownStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneKnob)
};
} // namespace orvane::gui
