#pragma once

#include "gui/controls/SharedTimer.h"
#include "gui/skin/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>

namespace orvane::gui
{
enum class LedMode
{
    ParameterSwitch = 0,    // lit while a switch is on
    ChoiceIndicator = 1,    // lit while a choice parameter is at one index
    LevelMeter = 2,         // fades in over the 3 dB below its threshold
    GainReductionStep = 3,  // lit from k dB of gain reduction, fading in over the dB before
    CorrelationPosition = 4,// one of nine positions from -1 to +1
    ClipIndicator = 5       // lit from -3 dB, fading in from -5 dB
};

struct LedEntry
{
    LedMode mode = LedMode::LevelMeter;
    juce::String parameterId;
    int choiceIndex = 0;
    int stepIndex = 0;
    int correlationPosition = 0;
    bool invert = false;
    bool fastFade = false;
    bool clickable = false;
};

// One lamp: a skin picture drawn at full brightness, shown with an opacity that
// follows a parameter or a metered value, with a short fade. A parameter lamp reads
// its parameter from the tree's atomic on its timer (no listener, so building and
// deleting lamps takes no lock the audio thread holds).
class OrvaneLED : public juce::Component,
                  private SharedTimer
{
public:
    OrvaneLED (juce::AudioProcessorValueTreeState& state, const SkinElement& element, const LedEntry& ledEntry);
    ~OrvaneLED() override;

    // The value of a value lamp (dB, gain reduction in dB or correlation).
    void setLevel (float value);
    // Switch lamps only: while inactive (unit powered off) the lamp shows 0.2.
    void setInactive (bool inactive);

    // The first part of a "-"-separated name made only of digits, or -1.
    static int numberInName (const juce::String& shortName);

    // Brightness a lamp aims at, from its mode, value and (for parameter lamps) the raw parameter value.
    static float targetBrightness (const LedEntry& ledEntry, float threshold, float value, float rawParameterValue,
                                   bool parameterExists, bool inactive, float previousTarget);

    float getTargetBrightness() const noexcept { return target; }
    float getShownBrightness() const noexcept { return shown; }
    float getThreshold() const noexcept { return threshold; }
    const LedEntry& getEntry() const noexcept { return ledEntry; }
    const SkinElement& getElement() const noexcept { return element; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Moves the shown brightness one fade step (the timer takes kFadeStepsPerTick per tick
    // while fading).
    void advanceFade();
    static constexpr int kFadeStepsPerTick = kMotionHz / kRestingPollHz;

    // What a screen reader calls the lamp: "Input On", "Oversampling 4x", "Input L peak -6 dB".
    static juce::String describe (const juce::String& shortName, const LedEntry& ledEntry,
                                  const juce::RangedAudioParameter* parameter);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void timerCallback() override;
    bool stepFade();
    void updateTarget();
    void keepTimerForState();

    juce::AudioProcessorValueTreeState& state;
    SkinElement element;
    LedEntry ledEntry;
    float threshold = std::numeric_limits<float>::quiet_NaN();
    float value = 0.0f;
    bool inactive = false;
    float target = 0.0f;
    float shown = 0.0f;
    const std::atomic<float>* raw = nullptr; // the parameter's value, for parameter lamps
    float lastRaw = 0.0f;

    juce::RangedAudioParameter* clickedParameter = nullptr;
    float clickedValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneLED)
};
} // namespace orvane::gui
