#include "core/Orvane7Processor.h"

#include <benchmark/benchmark.h>

// One host block of stereo noise through the whole chain at each oversampling factor.
static void processBlockAtFactor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int blockSize = 512;
    orvane::Orvane7Processor processor;
    auto* oversampling = processor.getValueTreeState().getParameter ("output-oversampling");
    oversampling->setValueNotifyingHost (oversampling->convertTo0to1 (static_cast<float> (state.range (0))));
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (processBlockAtFactor)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
