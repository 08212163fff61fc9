/*
 * Helpers for tests that drive an Orvane7Processor directly. They set a parameter in plain units,
 * give the processor a mono or stereo layout and prepare it, fill a buffer with a sine, and switch
 * off every stage except the master switch.
 */
#pragma once

#include "plugin/Orvane7Processor.h"

#include <gtest/gtest.h>

namespace orvane::test
{
inline void setParameter (Orvane7Processor& p, const char* id, float plainValue)
{
    auto* param = p.getValueTreeState().getParameter (id);
    // In a void helper, this failure returns from the helper only, and the calling test goes on.
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline void prepare (Orvane7Processor& p, double rate, int blockSize, int channels = 2)
{
    // Any channel count other than 1 gives stereo.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

inline void fillSine (juce::AudioBuffer<float>& b, double frequency, double rate, float amplitude, int offset = 0)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * (i + offset) / rate)));
}

// Every stage switch off except the master switch ("input-enable").
inline void disableAllStages (Orvane7Processor& p)
{
    for (auto* id : { "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable", "hfsoftclip-enable",
                      "compressor-enable", "eq-enable", "width-enable", "outputtransformer-enable" })
        setParameter (p, id, 0.0f);
}
} // namespace orvane::test
