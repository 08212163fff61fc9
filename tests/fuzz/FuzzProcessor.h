#pragma once

// One prepared processor shared by every input of a fuzz run: building and preparing
// one costs far more than the parsing the fuzzer explores, so inputs only reset what
// they touched.
#include "plugin/Orvane7Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace orvane::fuzz
{
[[noreturn]] inline void fail() { __builtin_trap(); }

class FuzzProcessor
{
public:
    static constexpr int kBlock = 64;

    static FuzzProcessor& get()
    {
        static FuzzProcessor instance;
        return instance;
    }

    Orvane7Processor& processor() { return plugin; }

    // One short block of signal: the audio thread takes up whatever the input left
    // (fades, transitions, the restored values) and must put out finite samples.
    void playOneBlock()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * static_cast<float> (i)));
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    fail();
    }

    void expectFiniteParameters()
    {
        for (auto* parameter : plugin.getParameters())
            if (! std::isfinite (parameter->getValue()))
                fail();
    }

    // Back to the state the run started from, so that one input cannot change what the
    // next one finds.
    void reset()
    {
        plugin.setStateInformation (initial.getData(), static_cast<int> (initial.getSize()));
    }

    juce::MemoryBlock initialState() const { return initial; }

private:
    FuzzProcessor()
    {
        plugin.prepareToPlay (48000.0, kBlock);
        plugin.getStateInformation (initial);
    }

    juce::ScopedJuceInitialiser_GUI runtime;
    Orvane7Processor plugin;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    juce::MemoryBlock initial;
};
} // namespace orvane::fuzz
