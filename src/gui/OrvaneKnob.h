#pragma once

#include "gui/KnobTable.h"
#include "gui/OrvaneValueTooltip.h"
#include "gui/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvane::gui
{
// A skin knob for one continuous parameter. Its picture turns with the value; a
// vertical drag of 250 px covers the range (2500 px with shift, except on the gain
// knobs, where shift links input and output gain in opposite directions). The wheel
// accumulates fractional steps, alt-click recalls the previous value, a double-click
// opens a value entry, and a read-out shows the value below the knob.
class OrvaneKnob : public juce::Component, private juce::Slider::Listener
{
public:
    // Canvas units added around the element: room for the read-out, not for clicks.
    static constexpr int kMarginX = 30;
    static constexpr int kMarginY = 8;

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
    void showValueTooltip();
    void hideValueTooltip();

    // The picture's rectangle inside the component.
    juce::Rectangle<float> pictureArea() const;
    // Pointer angle of the current value, degrees.
    float pointerAngle() const;

    double getValue() const { return slider.getValue(); }
    const KnobEntry& getEntry() const noexcept { return knobEntry; }
    const SkinElement& getElement() const noexcept { return element; }
    juce::TextEditor* getValueEditor() const noexcept;
    OrvaneValueTooltip* getValueTooltip() const noexcept { return tooltip.get(); }
    bool isLinkedGestureActive() const noexcept { return linkedGesture; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    class ValueEntry;

    void sliderValueChanged (juce::Slider*) override;

    double rangeStart() const { return slider.getMinimum(); }
    double rangeEnd() const { return slider.getMaximum(); }
    double clampAndSnap (double value) const;
    void setValueInGesture (double value);
    double committedOr (const juce::String& id, double fallback) const;
    void recordPreviousValue();
    void beginLinkedGesture();
    void endLinkedGesture();
    void moveLinkedParameter (double newOwnValue);
    void closeValueEditor();
    void stopListeningToTopLevel();
    float scaleX() const;
    float scaleY() const;
    juce::Font uiFont() const;

    juce::AudioProcessorValueTreeState& state;
    KnobEntry knobEntry;
    SkinElement element;
    juce::Image scaledImage; // the picture at its drawn size

    juce::RangedAudioParameter* ownParameter = nullptr;
    juce::Slider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragNotification;

    bool mouseOver = false;
    bool dragging = false;
    double valueAtPress = 0.0;
    int pressY = 0;

    std::unique_ptr<ValueEntry> valueEditor;
    std::unique_ptr<ValueEntry> retiredEditor; // deleted outside its own callbacks
    double valueAtOpen = 0.0;
    bool closing = false;
    juce::Time clickCommitTime;

    std::unique_ptr<OrvaneValueTooltip> tooltip;
    juce::Component::SafePointer<juce::Component> topLevelWatch;

    GetValueFunction getPreviousValue, getCommittedValue;
    SetValueFunction setPreviousValue, setCommittedValue;
    bool previousRecorded = false;

    double wheelAccumulator = 0.0;
    juce::uint32 lastWheelTime = 0;

    juce::RangedAudioParameter* linkedParameter = nullptr;
    juce::String linkedParameterId;
    bool linkedGesture = false;
    double linkedStartValue = 0.0;
    double ownStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneKnob)
};
} // namespace orvane::gui
