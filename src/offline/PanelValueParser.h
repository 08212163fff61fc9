#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::render
{
// A value typed as the panel's read-out shows it, turned into the parameter's plain
// value: "18k", "18 kHz", "-3 dB", "4:1", "250ms", "0.25 s", "90 %", a choice's label
// ("Nevy", "16x") or a switch's "on"/"off". A value outside the parameter's range is an
// error, never snapped to the nearest end.
struct PanelValue
{
    bool ok = false;
    float value = 0.0f;   // plain value: units for knobs, choice index, 0/1 for switches
    juce::String error;   // why the text was refused, when not ok
};

PanelValue parsePanelValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// The unit the panel shows for a parameter ("dB", "Hz", "ms", "%", ":1"), empty for
// choices, switches and plain numbers.
juce::String panelUnit (const juce::RangedAudioParameter& parameter);

// The plain value as the panel would show it, with its unit.
juce::String formatPanelValue (const juce::RangedAudioParameter& parameter, float plainValue);

// The parameter's current value as the panel's read-out shows it: a compressor time
// that the selected circuit limits reads "250 ms → 30 ms", the setting and the time the
// compressor acts with. `limited`, when given, says whether it is limited.
juce::String formatActingValue (const juce::AudioProcessorValueTreeState& state, const juce::RangedAudioParameter& parameter,
                                bool* limited = nullptr);
} // namespace orvane::render
