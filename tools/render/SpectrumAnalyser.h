#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvane::render
{
// Long-term average spectrum: the power of Hann-windowed frames (half overlapping)
// averaged over the whole file and over its channels, in dB where a full-scale sine
// centred on a bin reads 0 dB.
class SpectrumAnalyser
{
public:
    static constexpr int kOrder = 13; // 8192-point frames
    static constexpr int kSize = 1 << kOrder;

    // kSize / 2 + 1 values, bin k at k * sampleRate / kSize Hz.
    static std::vector<float> longTermAverage (const juce::AudioBuffer<double>& audio);
};
} // namespace orvane::render
