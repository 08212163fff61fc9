#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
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

// Measures a signal handed over block by block, of any length, in constant memory (the
// short-term series grows by one value per tenth of a second).
class LoudnessMeter
{
public:
    static constexpr double kShortTermStepSeconds = 0.1;

    // Peaks alone skip the loudness and its short-term series.
    enum class Figures { all, peaksOnly };

    LoudnessMeter (int channels, double sampleRate, Figures figures = Figures::all);
    ~LoudnessMeter();

    // Empty when the meter can measure this many channels at this rate.
    const juce::String& getError() const noexcept { return error; }

    void add (const double* const* channels, int numSamples);

    // The figures of everything added; the meter is finished afterwards.
    LoudnessFigures finish();

    // A whole buffer at once; empty error text on success.
    static LoudnessFigures measure (const juce::AudioBuffer<double>& audio, double sampleRate, juce::String& error);

private:
    struct State; // libebur128's, kept out of this header

    void flushStep();

    std::unique_ptr<State> state;
    int channels;
    Figures figures;
    int step = 1;
    int filled = 0;
    std::vector<double> interleaved;
    double samplePeak = 0.0;
    LoudnessFigures result;
    juce::String error;
};
} // namespace orvane::render
