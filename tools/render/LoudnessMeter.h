#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvane::render
{
// Loudness figures of a whole file through libebur128 (ITU-R BS.1770 / EBU R 128).
// Values with nothing to measure (silence) are minus infinity.
struct LoudnessFigures
{
    double integratedLufs = 0.0;
    double loudnessRangeLu = 0.0;
    double truePeakDbtp = 0.0;
    double samplePeakDbfs = 0.0;
    // Short-term loudness (3 s window) every kShortTermStepSeconds, from the start.
    std::vector<float> shortTermLufs;
};

class LoudnessMeter
{
public:
    static constexpr double kShortTermStepSeconds = 0.1;

    // Empty error text on success.
    static LoudnessFigures measure (const juce::AudioBuffer<double>& audio, double sampleRate, juce::String& error);
};
} // namespace orvane::render
