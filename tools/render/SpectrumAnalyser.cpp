/*
 * Computes a long-term average spectrum by Hann-windowing each channel of half-overlapping frames
 * and summing squared FFT magnitudes per bin. It then divides the sums by frames times channels
 * and converts them to dB against a full-scale sine.
 */
#include "SpectrumAnalyser.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace orvane::render
{
std::vector<float> SpectrumAnalyser::longTermAverage (const juce::AudioBuffer<double>& audio)
{
    constexpr int bins = kSize / 2 + 1;
    std::vector<double> power (static_cast<size_t> (bins), 0.0);
    std::vector<float> window (static_cast<size_t> (kSize));
    for (int i = 0; i < kSize; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / kSize));

    juce::dsp::FFT fft (kOrder);
    // The frequency-only transform works in place on a buffer of 2 * kSize floats; only the first
    // kSize / 2 + 1 results are read.
    std::vector<float> frame (static_cast<size_t> (2 * kSize));
    const int total = audio.getNumSamples();
    int frames = 0;
    // A file shorter than one frame is measured as one zero-padded frame.
    for (int start = 0; start == 0 || start + kSize <= total; start += kSize / 2)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            const double* d = audio.getReadPointer (ch);
            for (int i = 0; i < kSize && start + i < total; ++i)
                frame[static_cast<size_t> (i)] = static_cast<float> (d[start + i]) * window[static_cast<size_t> (i)];
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);
            for (int k = 0; k < bins; ++k)
                power[static_cast<size_t> (k)] += static_cast<double> (frame[static_cast<size_t> (k)]) * frame[static_cast<size_t> (k)];
        }
        // Frames start at 0, 4096, 8192 and so on while a whole frame fits, so with 20000 samples
        // there are three frames and the last 3616 samples are left out.
        ++frames;
    }

    // A full-scale sine gives a magnitude of kSize / 4 through the Hann window.
    const double reference = static_cast<double> (kSize) / 4.0;
    // With no channels the max keeps the divisor non-zero; every sum is then zero and each bin
    // reads -300 dB from the 1e-30 floor.
    const double count = static_cast<double> (frames) * std::max (1, audio.getNumChannels());
    std::vector<float> levels (static_cast<size_t> (bins));
    for (int k = 0; k < bins; ++k)
    {
        const double meanPower = power[static_cast<size_t> (k)] / count;
        levels[static_cast<size_t> (k)] = static_cast<float> (10.0 * std::log10 (meanPower / (reference * reference) + 1e-30));
    }
    return levels;
}
} // namespace orvane::render
