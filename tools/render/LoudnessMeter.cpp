/*
 * Measures a double buffer with libebur128. The samples are interleaved block by block into the
 * meter, and each block yields one short-term reading. After the last block, the integrated
 * loudness, loudness range and per-channel true peaks are read. A sample peak is tracked
 * alongside, and the reported true peak is never below it. When the meter cannot be created or
 * fed, error is set and the figures keep their defaults.
 */
#include "LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>

namespace orvane::render
{
namespace
{
    struct StateDeleter
    {
        // ebur128_destroy takes the address of the state pointer, so the deleter passes the
        // address of its own copy.
        void operator() (ebur128_state* state) const { ebur128_destroy (&state); }
    };

    double toDb (double linear)
    {
        return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
    }

    // libebur128 reports "nothing measured" as -HUGE_VAL or a very low figure.
    double orMinusInfinity (double value)
    {
        // Any value not above -200 becomes minus infinity, so the library's two forms of "nothing
        // measured" come out the same.
        return std::isfinite (value) && value > -200.0 ? value : -std::numeric_limits<double>::infinity();
    }
} // namespace

LoudnessFigures LoudnessMeter::measure (const juce::AudioBuffer<double>& audio, double sampleRate, juce::String& error)
{
    LoudnessFigures figures;
    const int channels = audio.getNumChannels();
    const int total = audio.getNumSamples();
    const int mode = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK;
    std::unique_ptr<ebur128_state, StateDeleter> state (
        ebur128_init (static_cast<unsigned int> (channels), static_cast<unsigned long> (sampleRate), mode));
    if (state == nullptr || channels < 1)
    {
        error = "the loudness meter cannot measure " + juce::String (channels) + " channels at " + juce::String (sampleRate) + " Hz";
        return figures;
    }

    // Each fed block spans kShortTermStepSeconds, so each reading pushed below is one step of the
    // curve. At 48000 Hz a step is 4800 frames, and it is never less than one frame.
    const int step = std::max (1, static_cast<int> (std::lround (kShortTermStepSeconds * sampleRate)));
    std::vector<double> interleaved (static_cast<size_t> (step * channels));
    double samplePeak = 0.0;
    for (int start = 0; start < total; start += step)
    {
        const int n = std::min (step, total - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const double* d = audio.getReadPointer (ch, start);
            for (int i = 0; i < n; ++i)
            {
                interleaved[static_cast<size_t> (i * channels + ch)] = d[i];
                samplePeak = std::max (samplePeak, std::abs (d[i]));
            }
        }
        // Only n frames are passed, so the stale tail of the interleaved buffer left from the
        // previous block is never read on a short last block.
        if (ebur128_add_frames_double (state.get(), interleaved.data(), static_cast<size_t> (n)) != EBUR128_SUCCESS)
        {
            error = "the loudness meter failed";
            return figures;
        }
        double shortTerm = 0.0;
        ebur128_loudness_shortterm (state.get(), &shortTerm);
        figures.shortTermLufs.push_back (static_cast<float> (orMinusInfinity (shortTerm)));
    }

    double integrated = 0.0, range = 0.0;
    ebur128_loudness_global (state.get(), &integrated);
    ebur128_loudness_range (state.get(), &range);
    double truePeak = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double peak = 0.0;
        ebur128_true_peak (state.get(), static_cast<unsigned int> (ch), &peak);
        truePeak = std::max (truePeak, peak);
    }

    figures.integratedLufs = orMinusInfinity (integrated);
    // Without an integrated loudness the range is reported as 0 rather than whatever the meter
    // returns.
    figures.loudnessRangeLu = std::isfinite (figures.integratedLufs) && std::isfinite (range) ? range : 0.0;
    // The sample peak sets a floor for the true peak, so true peak is never reported below sample
    // peak.
    figures.truePeakDbtp = toDb (std::max (truePeak, samplePeak));
    figures.samplePeakDbfs = toDb (samplePeak);
    return figures;
}
} // namespace orvane::render
