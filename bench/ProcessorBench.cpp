#include "ChainSettings.h"
#include "plugin/Orvane7Processor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

void setParameter (orvane::Orvane7Processor& processor, const char* id, float value)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One host block of stereo noise through the whole chain at 48 kHz, at the oversampling
// index in the first argument. Reports the real-time factor (seconds of audio per second
// of processing) and the share of one core that real-time playback takes.
void chain (benchmark::State& state, bool heaviest)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvane::Orvane7Processor processor;
    setParameter (processor, "output-oversampling", static_cast<float> (state.range (0)));
    if (heaviest)
        for (const auto& [id, value] : orvane::bench::heaviestSettings())
            setParameter (processor, id, value);
    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::Random random (1);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double blockSeconds = kBlockSize / kSampleRate;
    state.SetItemsProcessed (state.iterations() * kBlockSize);
    state.counters["realtime_factor"] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["core_percent"] = benchmark::Counter (blockSeconds * 0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void chainDefault (benchmark::State& state) { chain (state, false); }
void chainHeaviest (benchmark::State& state) { chain (state, true); }
} // namespace

// Arguments: oversampling index 0..3 (2x, 4x, 8x, 16x).
BENCHMARK (chainDefault)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (chainHeaviest)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
