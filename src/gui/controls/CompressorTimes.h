#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orvane::gui
{
// The range of attack and release times one compressor circuit works within, ms.
struct CircuitTimeRange
{
    double minAttackMs, maxAttackMs;
    double minReleaseMs, maxReleaseMs;
};

// For a circuit named as on the model selectors ("SLL", "Nevy", "Amok", "Maney").
std::optional<CircuitTimeRange> circuitTimeRange (const juce::String& circuitName);

// The attack or release a compressor acts with for a knob setting in ms: the setting
// through the compressor's own limits, the HF compressor's knee scaling of its attack,
// and the range of the circuit its model parameter selects. Nothing for parameters
// other than the six compressor times, or when the model parameter is missing.
std::optional<double> actingCompressorTime (const juce::AudioProcessorValueTreeState& state,
                                            const juce::String& parameterId, double knobMs);

// The parameters the acting time of a compressor time knob depends on besides itself
// (its model and, for the HF compressor's attack, its knee switch); empty for others.
juce::StringArray actingTimeDependencies (const juce::String& parameterId);
} // namespace orvane::gui
