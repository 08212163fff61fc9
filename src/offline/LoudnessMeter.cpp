/*
 * Feeds planar double blocks into libebur128 one short-term step at a time: add interleaves
 * samples into a one-step buffer and tracks the sample peak itself, and flushStep hands each full
 * step over and, for all figures, records a short-term value. finish pushes the last partial step,
 * reads the peaks and loudness, then frees the libebur128 state, after which add and finish return
 * early. measure runs the same path on a whole buffer.
 */
#include "LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace orvane::render
{
namespace
{
    double toDb (double linear)
    {
        return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
    }

    // libebur128 reports "nothing measured" as -HUGE_VAL or a very low figure.
    double orMinusInfinity (double value)
    {
        return std::isfinite (value) && value > -200.0 ? value : -std::numeric_limits<double>::infinity();
    }
} // namespace

struct LoudnessMeter::State
{
    explicit State (ebur128_state* s) : meter (s) {}
    ~State() { ebur128_destroy (&meter); }
    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, Figures wanted) : channels (numChannels), figures (wanted)
{
    // A peaks-only meter asks libebur128 for true peak alone, and the loudness calls in flushStep
    // and finish are skipped for it.
    const int mode = wanted == Figures::all ? (EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK)
                                            : EBUR128_MODE_TRUE_PEAK;
    // When no meter can be made, state stays null, every other method returns early and finish
    // yields default figures.
    if (channels >= 1 && sampleRate >= 1.0)
        if (auto* meter = ebur128_init (static_cast<unsigned int> (channels), static_cast<unsigned long> (sampleRate), mode))
            state = std::make_unique<State> (meter);
    if (state == nullptr)
    {
        error = "the loudness meter cannot measure " + juce::String (channels) + " channels at " + juce::String (sampleRate) + " Hz";
        return;
    }
    // The signal goes in a short-term step at a time, and the short-term value is read after each.
    step = std::max (1, static_cast<int> (std::lround (kShortTermStepSeconds * sampleRate)));
    interleaved.resize (static_cast<size_t> (step * channels));
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const double* const* source, int numSamples)
{
    if (state == nullptr)
        return;
    for (int done = 0; done < numSamples;)
    {
        // Takes what still fits in the current step: a 1000-sample block arriving after 4500 of
        // 4800 frames fills 300, flushes, then starts the next step with 700.
        const int n = std::min (step - filled, numSamples - done);
        for (int ch = 0; ch < channels; ++ch)
        {
            const double* d = source[ch] + done;
            for (int i = 0; i < n; ++i)
            {
                interleaved[static_cast<size_t> ((filled + i) * channels + ch)] = d[i];
                samplePeak = std::max (samplePeak, std::abs (d[i]));
            }
        }
        filled += n;
        done += n;
        if (filled == step)
            flushStep();
    }
}

void LoudnessMeter::flushStep()
{
    if (filled == 0 || state == nullptr)
        return;
    // On failure the error text is kept, but the step is still discarded and measuring goes on.
    if (ebur128_add_frames_double (state->meter, interleaved.data(), static_cast<size_t> (filled)) != EBUR128_SUCCESS)
        error = "the loudness meter failed";
    filled = 0;
    if (figures == Figures::all)
    {
        double shortTerm = 0.0;
        ebur128_loudness_shortterm (state->meter, &shortTerm);
        result.shortTermLufs.push_back (static_cast<float> (orMinusInfinity (shortTerm)));
    }
}

LoudnessFigures LoudnessMeter::finish()
{
    if (state == nullptr)
        return result;
    flushStep();

    double truePeak = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double peak = 0.0;
        ebur128_true_peak (state->meter, static_cast<unsigned int> (ch), &peak);
        truePeak = std::max (truePeak, peak);
    }
    // The sample peak is a floor under the true peak, so the reported true peak is never below it.
    result.truePeakDbtp = toDb (std::max (truePeak, samplePeak));
    result.samplePeakDbfs = toDb (samplePeak);

    if (figures == Figures::all)
    {
        double integrated = 0.0, range = 0.0;
        ebur128_loudness_global (state->meter, &integrated);
        ebur128_loudness_range (state->meter, &range);
        result.integratedLufs = orMinusInfinity (integrated);
        // Range is zeroed when nothing was measured, so silence reports 0 LU rather than a
        // non-finite figure.
        result.loudnessRangeLu = std::isfinite (result.integratedLufs) && std::isfinite (range) ? range : 0.0;
    }
    state.reset();
    return std::move (result);
}

LoudnessFigures LoudnessMeter::measure (const juce::AudioBuffer<double>& audio, double sampleRate, juce::String& errorText)
{
    LoudnessMeter meter (audio.getNumChannels(), sampleRate);
    if (meter.getError().isNotEmpty())
    {
        errorText = meter.getError();
        return {};
    }
    meter.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    auto figures = meter.finish();
    errorText = meter.getError();
    return figures;
}
} // namespace orvane::render
