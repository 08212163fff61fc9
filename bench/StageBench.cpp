// Each stage of the chain alone, run directly at an oversampled rate on stereo noise,
// with the processor's default settings. Reports nanoseconds per oversampled stereo
// sample ("ns_per_sample"). The argument is the chain's oversampling index: 1 is 2x
// (96 kHz), 4 is 16x (768 kHz).
#include "circuits/ChannelCrosstalk.h"
#include "circuits/EQSection.h"
#include "circuits/FilterSection.h"
#include "circuits/HFCompressor.h"
#include "circuits/HFSoftClipper.h"
#include "circuits/InputStage.h"
#include "circuits/MainCompressor.h"
#include "circuits/OutputSection.h"
#include "circuits/PowerSupplyModel.h"
#include "circuits/SubCompressor.h"
#include "circuits/TransformerModel.h"
#include "circuits/WidthStage.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace
{
using namespace orvane::circuits;

// kHostRate is the base that rateFor multiplies. kFrames is both the noise length and the number
// of stereo samples one iteration processes.
constexpr double kHostRate = 48000.0;
constexpr int kFrames = 4096;

// Seed 3 gives every run and every stage the same noise.
struct Noise
{
    std::vector<double> left, right;
    Noise()
    {
        juce::Random random (3);
        for (int i = 0; i < kFrames; ++i)
        {
            // nextDouble's [0, 1) is mapped to [−1, 1) and scaled, so each sample stays within
            // ±0.3.
            left.push_back ((random.nextDouble() * 2.0 - 1.0) * 0.3);
            right.push_back ((random.nextDouble() * 2.0 - 1.0) * 0.3);
        }
    }
};

// The function-local static builds the noise once. Its first call in runPerSample happens before
// the timed loop, so the generation is never timed.
const Noise& noise()
{
    static const Noise n;
    return n;
}

// Each index step doubles the rate; for example, index 2 gives 192000 Hz.
double rateFor (const benchmark::State& state) { return kHostRate * static_cast<double> (1 << state.range (0)); }

// Runs the noise through processSample and reports the time per stereo sample.
template <typename Stage>
void runPerSample (benchmark::State& state, Stage& stage)
{
    const auto& n = noise();
    double sink = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kFrames; ++i)
        {
            // Working on local copies leaves the shared noise unchanged for later iterations and
            // benchmarks.
            double l = n.left[static_cast<size_t> (i)], r = n.right[static_cast<size_t> (i)];
            stage.processSample (l, r);
            // Summing into sink, which is then passed to DoNotOptimize, keeps the compiler from
            // dropping the stage's work.
            sink += l + r;
        }
        benchmark::DoNotOptimize (sink);
    }
    // The rate counter divides elapsed time into iterations·kFrames·1e-9, and kInvert flips it to
    // nanoseconds per stereo sample. For example, 4096 frames in 40 µs gives about 9.8 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (kFrames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The wrappers below pass role 0 for the input transformer and 1 for the output transformer. Each
// role gets its own model and drive, and the substep count follows the chain's oversampling index.
void transformerAlone (benchmark::State& state, int role)
{
    TransformerModel transformer;
    transformer.setRole (role);
    transformer.prepare (rateFor (state), TransformerModel::substepsFor (static_cast<int> (state.range (0))));
    transformer.setInputCircuit (0);
    transformer.setModel (role == 0 ? 2 : 3);
    transformer.setDrive (role == 0 ? 110.0 : 120.0);
    transformer.reset();
    runPerSample (state, transformer);
}

void inputTransformer (benchmark::State& state) { transformerAlone (state, 0); }
void outputTransformer (benchmark::State& state) { transformerAlone (state, 1); }

void inputStage (benchmark::State& state)
{
    InputStage stage;
    stage.prepare (rateFor (state), kFrames);
    stage.setInternalOversampling (InputStage::internalIndexFor (static_cast<int> (state.range (0))));
    stage.setCircuit (InputStage::sll);
    stage.setDrive (100.0);
    stage.reset();
    const auto& n = noise();
    // processBlock works in place, so the buffers are refilled from the noise each iteration. This
    // keeps the stage from processing its own previous output, and the copy is counted in the
    // measured time.
    std::vector<double> left (n.left), right (n.right);
    for (auto _ : state)
    {
        std::copy (n.left.begin(), n.left.end(), left.begin());
        std::copy (n.right.begin(), n.right.end(), right.begin());
        stage.processBlock (left.data(), right.data(), kFrames);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter (kFrames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void filter (benchmark::State& state)
{
    FilterSection stage;
    stage.prepare (rateFor (state));
    stage.setHighCut (22000.0);
    stage.setLowCut (15.0);
    stage.reset();
    runPerSample (state, stage);
}

// This template is shared by SubCompressor and HFCompressor, which expose the same setters. Each
// call differs only in the values passed.
template <typename Band>
void bandCompressor (benchmark::State& state, int model, double threshold, double crossover, double attack, double release, double ratio)
{
    Band stage;
    stage.prepare (rateFor (state));
    stage.setModel (model);
    stage.setThreshold (threshold);
    stage.setCrossover (crossover);
    stage.setAttack (attack);
    stage.setRelease (release);
    stage.setRatio (ratio);
    stage.setParallel (0.9);
    stage.reset();
    runPerSample (state, stage);
}

// Values are model, threshold, crossover, attack, release and ratio. The sub band splits at 80 Hz
// and the HF band at 6000 Hz.
void subCompressor (benchmark::State& state) { bandCompressor<SubCompressor> (state, 0, -7.5, 80.0, 50.0, 20.0, 3.0); }
void hfCompressor (benchmark::State& state) { bandCompressor<HFCompressor> (state, 0, -7.5, 6000.0, 5.0, 50.0, 4.0); }

void softClipper (benchmark::State& state)
{
    HFSoftClipper stage;
    stage.prepare (rateFor (state));
    stage.setModel (1);
    stage.setThreshold (-1.5);
    stage.setCrossover (6000.0);
    stage.setParallel (0.8);
    stage.reset();
    runPerSample (state, stage);
}

void mainCompressor (benchmark::State& state)
{
    MainCompressor stage;
    stage.prepare (rateFor (state));
    stage.setModel (0);
    stage.setThreshold (-8.5);
    stage.setCrossover (120.0);
    stage.setAttack (80.0);
    stage.setRelease (30.0);
    stage.setRatio (4.0);
    stage.setParallel (0.9);
    stage.reset();
    runPerSample (state, stage);
}

void equaliser (benchmark::State& state)
{
    EQSection stage;
    stage.prepare (rateFor (state));
    stage.setModel (1);
    stage.setHighFrequency (5000.0);
    stage.setMidFrequency (3150.0);
    stage.setLowFrequency (100.0);
    stage.setHighGain (0.7);
    stage.setMidGain (-0.2);
    stage.setLowGain (0.3);
    stage.reset();
    runPerSample (state, stage);
}

void width (benchmark::State& state)
{
    WidthStage stage;
    stage.prepare (rateFor (state));
    stage.setWidth (10.0);
    stage.setSpace (10.0);
    stage.setMonoSum (75.0);
    stage.reset();
    runPerSample (state, stage);
}

// The output section with the supply and the crosstalk it drives.
void outputSection (benchmark::State& state)
{
    PowerSupplyModel supply;
    ChannelCrosstalk crosstalk;
    OutputSection output;
    supply.prepare (rateFor (state));
    crosstalk.prepare (rateFor (state));
    output.prepare (kHostRate, rateFor (state), 100.0, 0.0);
    // The adapter gives runPerSample the processSample(l, r) it expects. The last argument is
    // evaluated from the incoming samples before the output section changes them.
    struct Stage
    {
        OutputSection& output;
        PowerSupplyModel& supply;
        ChannelCrosstalk& crosstalk;
        void processSample (double& l, double& r) { output.processSample (l, r, supply, crosstalk, 0.05, 0.01 * (l + r)); }
    } stage { output, supply, crosstalk };
    runPerSample (state, stage);
}
} // namespace

// Only indices 1 and 4 are registered, the 96 kHz and 768 kHz extremes; indices 2 and 3 are not
// measured.
BENCHMARK (inputTransformer)->Arg (1)->Arg (4);
BENCHMARK (inputStage)->Arg (1)->Arg (4);
BENCHMARK (filter)->Arg (1)->Arg (4);
BENCHMARK (subCompressor)->Arg (1)->Arg (4);
BENCHMARK (hfCompressor)->Arg (1)->Arg (4);
BENCHMARK (softClipper)->Arg (1)->Arg (4);
BENCHMARK (mainCompressor)->Arg (1)->Arg (4);
BENCHMARK (equaliser)->Arg (1)->Arg (4);
BENCHMARK (width)->Arg (1)->Arg (4);
BENCHMARK (outputTransformer)->Arg (1)->Arg (4);
BENCHMARK (outputSection)->Arg (1)->Arg (4);
