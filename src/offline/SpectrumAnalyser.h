#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvane::render
{
// Long-term average spectrum: the power of Hann-windowed frames (half overlapping)
// averaged over the whole signal and over its channels, in dB where a full-scale sine
// centred on a bin reads 0 dB. The signal arrives block by block; only one frame per
// channel is held.
class SpectrumAnalyser
{
public:
    static constexpr int kOrder = 13; // 8192-point frames
    static constexpr int kSize = 1 << kOrder;

    explicit SpectrumAnalyser (int channels);

    void add (const double* const* channels, int numSamples);

    // kSize / 2 + 1 values, bin k at k * sampleRate / kSize Hz, of everything added.
    std::vector<float> levels();

    static std::vector<float> longTermAverage (const juce::AudioBuffer<double>& audio);

private:
    void analyseFrame (int validSamples);

    int channels;
    juce::dsp::FFT fft { kOrder };
    std::vector<float> window;
    std::vector<std::vector<float>> pending; // the samples of the frame being gathered, per channel
    std::vector<float> frame;
    std::vector<double> power;
    int filled = 0;
    int frames = 0;
};
} // namespace orvane::render
