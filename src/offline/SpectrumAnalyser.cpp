/*
 * Collects a multichannel signal block by block into one float frame per channel. Each full frame
 * is Hann-windowed, transformed, and its squared bin magnitudes are added to a running per-bin
 * sum. The frame then keeps its second half, so frames overlap by half. levels() divides that sum
 * by frames times channels and converts it to dB against the magnitude a full-scale sine gives.
 * Call add any number of times, then levels.
 */
#include "SpectrumAnalyser.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // For kSize 8192 this gives 4097 bins, DC up to Nyquist.
    constexpr int kBins = SpectrumAnalyser::kSize / 2 + 1;
    constexpr int kHop = SpectrumAnalyser::kSize / 2;
} // namespace

SpectrumAnalyser::SpectrumAnalyser (int numChannels)
    : channels (std::max (1, numChannels)),
      window (static_cast<size_t> (kSize)),
      pending (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (kSize), 0.0f)),
      frame (static_cast<size_t> (2 * kSize)),
      power (static_cast<size_t> (kBins), 0.0)
{
    for (int i = 0; i < kSize; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / kSize));
}

void SpectrumAnalyser::add (const double* const* source, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        // n is limited by the room left in the frame and the samples left in the block: with
        // filled at 4096 and 10000 new samples, n is 4096, the frame is analysed, then n is 4096
        // again, leaving 1808.
        const int n = std::min (kSize - filled, numSamples - done);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* d = pending[static_cast<size_t> (ch)].data() + filled;
            for (int i = 0; i < n; ++i)
                d[i] = static_cast<float> (source[ch][done + i]);
        }
        filled += n;
        done += n;
        if (filled == kSize)
        {
            analyseFrame (kSize);
            // Frames overlap by half: the second half starts the next one.
            for (auto& samples : pending)
                std::copy (samples.begin() + kHop, samples.end(), samples.begin());
            filled = kHop;
        }
    }
}

void SpectrumAnalyser::analyseFrame (int validSamples)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        // The transform works in place on 2 * kSize floats, so the tail past the valid samples
        // must be zero each time.
        std::fill (frame.begin(), frame.end(), 0.0f);
        const auto& samples = pending[static_cast<size_t> (ch)];
        for (int i = 0; i < validSamples; ++i)
            frame[static_cast<size_t> (i)] = samples[static_cast<size_t> (i)] * window[static_cast<size_t> (i)];
        // Only the first kBins magnitudes are read below.
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (int k = 0; k < kBins; ++k)
            power[static_cast<size_t> (k)] += static_cast<double> (frame[static_cast<size_t> (k)]) * frame[static_cast<size_t> (k)];
    }
    ++frames;
}

std::vector<float> SpectrumAnalyser::levels()
{
    // A signal shorter than one frame is measured as one zero-padded frame.
    if (frames == 0)
        analyseFrame (filled);

    // A full-scale sine gives a magnitude of kSize / 4 through the Hann window.
    const double reference = static_cast<double> (kSize) / 4.0;
    // Sums cover every channel of every frame, so the mean divides by both.
    const double total = static_cast<double> (frames) * channels;
    std::vector<float> result (static_cast<size_t> (kBins));
    for (int k = 0; k < kBins; ++k)
    {
        const double meanPower = power[static_cast<size_t> (k)] / total;
        // The 1e-30 keeps log10 finite for a silent bin, which reads about -300 dB.
        result[static_cast<size_t> (k)] = static_cast<float> (10.0 * std::log10 (meanPower / (reference * reference) + 1e-30));
    }
    return result;
}

std::vector<float> SpectrumAnalyser::longTermAverage (const juce::AudioBuffer<double>& audio)
{
    SpectrumAnalyser analyser (audio.getNumChannels());
    analyser.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    return analyser.levels();
}
} // namespace orvane::render
