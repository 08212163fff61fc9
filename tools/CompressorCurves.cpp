// Measures the main compressor's four engines through the whole processor, with
// parameters set through the value tree state as a host would set them and every
// other stage switched off.
//
// Static curves: a 1 kHz sine swept from -40 to 0 dBFS; for each input level the
// output level is compared with the same chain with the compressor's engine off
// (threshold at +6 dB, which bypasses the engine), so the always-on input and output
// sections cancel out. Printed as output level (dBFS RMS-equivalent peak) per input
// level, for ratios 2, 4, 12 and thresholds -18, -6 dB.
//
// Timing: a 10 dB step of the same sine (up for attack, down for release) at attack
// 10 ms / release 100 ms; the gain is followed cycle by cycle and the time to 63 % of
// the gain change is reported.
//
// Usage: OrvaneCompressorCurves [sample rate] [curves|timing|both] [oversampling] [model]
//   (default 48000, both; choice index 0..3 for 2x..16x, default the parameter's default;
//   with a model name only that engine is measured). The unit seed is fixed, so two
//   builds measure the same unit.
#include "FixedUnitSeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kToneHz = 1000.0;

const char* const kModels[] = { "SLL", "Nevy", "Amok", "Maney" };

class Bench
{
public:
    Bench (double rate, int oversampling) : sampleRate (rate), blockSize (static_cast<int> (std::lround (rate / kToneHz)))
    {
        if (oversampling >= 0)
            set ("output-oversampling", static_cast<float> (oversampling));
        orvane::tools::fixUnitSeed (processor);
        // One block is exactly one cycle of the tone: a block's RMS is the level.
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        neutralise();
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "unknown parameter %s\n", id);
            std::exit (2);
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void setChoice (const char* id, const char* label)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter (id));
        const int index = choice != nullptr ? choice->choices.indexOf (label) : -1;
        if (index < 0)
        {
            std::fprintf (stderr, "no choice %s for %s\n", label, id);
            std::exit (2);
        }
        set (id, static_cast<float> (index));
    }

    void neutralise()
    {
        for (const char* id : { "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable", "hfsoftclip-enable",
                                "eq-enable", "width-enable", "outputtransformer-enable" })
            set (id, 0.0f);
        set ("input-enable", 1.0f);
        set ("compressor-enable", 1.0f);
        set ("input-gain", 0.0f);
        set ("output-gain", 0.0f);
        set ("output-autogain", 0.0f);
        set ("output-noise-enabled", 0.0f);
        set ("output-parallel-mix", 100.0f);
        set ("compressor-parallel", 100.0f);
        set ("compressor-makeup", 0.0f);
        set ("compressor-soft", 0.0f);
        set ("compressor-link", 1.0f);
        set ("compressor-amok-limiter", 1.0f);
        set ("compressor-xover", 120.0f);
        set ("compressor-attack", 10.0f);
        set ("compressor-release", 100.0f);
    }

    // Runs `cycles` cycles of the tone at `peakDbfs`; returns the output level (dB RMS
    // relative to a full-scale sine) of every cycle.
    std::vector<double> run (double peakDbfs, int cycles)
    {
        std::vector<double> levels;
        levels.reserve (static_cast<size_t> (cycles));
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const double amplitude = std::pow (10.0, peakDbfs / 20.0);
        for (int c = 0; c < cycles; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = static_cast<float> (amplitude * std::sin (2.0 * kPi * i / blockSize));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            double sum = 0.0;
            for (int i = 0; i < blockSize; ++i)
                sum += static_cast<double> (block.getSample (0, i)) * block.getSample (0, i);
            levels.push_back (10.0 * std::log10 (std::max (2.0 * sum / blockSize, 1e-30)));
        }
        return levels;
    }

    // Settled output level at one input level.
    double settledLevel (double peakDbfs, int settleCycles = 1500, int measureCycles = 100)
    {
        run (peakDbfs, settleCycles);
        const auto levels = run (peakDbfs, measureCycles);
        double sum = 0.0;
        for (double l : levels)
            sum += std::pow (10.0, l / 10.0);
        return 10.0 * std::log10 (sum / static_cast<double> (levels.size()));
    }

    // Runs the tone through the processor, the level changing at sample `stepAt` from
    // `beforeDbfs` to `afterDbfs`; returns the left output samples.
    std::vector<double> runStep (double beforeDbfs, double afterDbfs, int stepAt, int total)
    {
        std::vector<double> out;
        out.reserve (static_cast<size_t> (total));
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const double before = std::pow (10.0, beforeDbfs / 20.0), after = std::pow (10.0, afterDbfs / 20.0);
        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = start + i;
                const auto x = static_cast<float> ((n < stepAt ? before : after) * std::sin (2.0 * kPi * i / blockSize));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            for (int i = 0; i < blockSize; ++i)
                out.push_back (block.getSample (0, i));
        }
        return out;
    }

    int latency() const { return processor.getLatencySamples(); }
    int samplesPerCycle() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }

private:
    double sampleRate;
    int blockSize;
    orvane::Orvane7Processor processor;
};

// Gain in dB along a step response: the output's RMS over a sliding window of one
// tone cycle, against the input level that the window sees (output delayed by the
// latency). Returns the time in ms from the step to 63 % of the gain change.
double timeTo63 (const std::vector<double>& out, int stepAt, int latency, int cycle, double beforeDbfs, double afterDbfs,
                 double sampleRate, double* changeDb)
{
    std::vector<double> cumulative (out.size() + 1, 0.0);
    for (size_t i = 0; i < out.size(); ++i)
        cumulative[i + 1] = cumulative[i] + out[i] * out[i];
    const int outputStep = stepAt + latency;
    auto gainAt = [&] (int windowStart) {
        const double meanSquare = (cumulative[static_cast<size_t> (windowStart + cycle)] - cumulative[static_cast<size_t> (windowStart)]) / cycle;
        const double inputDb = windowStart >= outputStep ? afterDbfs : beforeDbfs;
        return 10.0 * std::log10 (std::max (2.0 * meanSquare, 1e-30)) - inputDb;
    };
    const double before = gainAt (outputStep - cycle);
    const double after = gainAt (static_cast<int> (out.size()) - cycle);
    *changeDb = after - before;
    const double target = before + 0.63 * (after - before);
    double previous = gainAt (outputStep);
    for (int start = outputStep + 1; start + cycle <= static_cast<int> (out.size()); ++start)
    {
        const double g = gainAt (start);
        const bool crossed = after > before ? g >= target : g <= target;
        if (crossed)
        {
            const double fraction = (target - previous) / (g - previous);
            // the window's centre is half a cycle after its start
            return (start - 1 + fraction + 0.5 * cycle - outputStep) * 1000.0 / sampleRate;
        }
        previous = g;
    }
    return -1.0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double rate = argc > 1 ? std::atof (argv[1]) : 48000.0;
    const std::string mode = argc > 2 ? argv[2] : "";
    Bench bench (rate, argc > 3 ? std::atoi (argv[3]) : -1);
    const std::string only = argc > 4 ? argv[4] : "";

    if (mode != "timing")
    {

    const double levels[] = { -40, -36, -32, -28, -24, -20, -16, -12, -8, -4, 0 };

    // Reference: the same chain with the engine bypassed.
    bench.set ("compressor-threshold", 6.0f);
    std::vector<double> reference;
    for (double in : levels)
        reference.push_back (bench.settledLevel (in, 300));

    std::printf ("## Static curves (1 kHz sine, output peak dBFS vs input peak dBFS; hard knee)\n\n");
    for (const char* model : kModels)
    {
        if (! only.empty() && only != model)
            continue;
        bench.setChoice ("compressor-model", model);
        std::printf ("### %s\n\n| in dBFS |", model);
        const float ratios[] = { 2.0f, 4.0f, 12.0f };
        const float thresholds[] = { -18.0f, -6.0f };
        for (float t : thresholds)
            for (float r : ratios)
                std::printf (" T %.0f R %.0f |", t, r);
        std::printf ("\n|---|");
        for (int i = 0; i < 6; ++i)
            std::printf ("---|");
        std::printf ("\n");

        std::vector<std::vector<double>> columns;
        for (float t : thresholds)
        {
            for (float r : ratios)
            {
                bench.set ("compressor-threshold", t);
                bench.set ("compressor-ratio", r);
                std::vector<double> column;
                for (size_t k = 0; k < std::size (levels); ++k)
                    column.push_back (levels[k] + bench.settledLevel (levels[k]) - reference[k]);
                columns.push_back (column);
            }
        }
        for (size_t k = 0; k < std::size (levels); ++k)
        {
            std::printf ("| %.0f |", levels[k]);
            for (const auto& column : columns)
                std::printf (" %.2f |", column[k]);
            std::printf ("\n");
        }
        std::printf ("\n");
    }

    }

    if (mode == "curves")
        return 0;

    const double low = -20.0, high = -10.0;
    std::printf ("## Attack and release (1 kHz, 10 dB step %.0f -> %.0f -> %.0f dBFS, threshold -18 dB, ratio 4, attack 10 ms, "
                 "release 100 ms; gain from a one-cycle sliding RMS)\n\n", low, high, low);
    std::printf ("| model | gain change up (dB) | attack to 63 %% (ms) | gain change down (dB) | release to 63 %% (ms) |\n|---|---|---|---|---|\n");
    bench.set ("compressor-threshold", -18.0f);
    bench.set ("compressor-ratio", 4.0f);
    const int cycle = bench.samplesPerCycle();
    const int stepAt = 100 * cycle;
    const int total = stepAt + static_cast<int> (2.0 * bench.getSampleRate());
    for (const char* model : kModels)
    {
        if (! only.empty() && only != model)
            continue;
        bench.setChoice ("compressor-model", model);
        bench.run (low, 3000);
        const auto up = bench.runStep (low, high, stepAt, total);
        const auto down = bench.runStep (high, low, stepAt, total);
        double changeUp = 0.0, changeDown = 0.0;
        const double attack = timeTo63 (up, stepAt, bench.latency(), cycle, low, high, bench.getSampleRate(), &changeUp);
        const double release = timeTo63 (down, stepAt, bench.latency(), cycle, high, low, bench.getSampleRate(), &changeDown);
        std::printf ("| %s | %.2f | %.2f | %.2f | %.2f |\n", model, changeUp, attack, changeDown, release);
    }
    return 0;
}
