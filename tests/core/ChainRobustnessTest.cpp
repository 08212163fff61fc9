/*
 * Runs the full Orvane7Processor with loud noise, or a +70 dBFS sine, across parameter extremes
 * and fails on any non-finite output sample. extremesOf returns every index of a choice parameter
 * and the two ends of any other range. processLoudNoise fills and processes 256-sample stereo
 * blocks, checking each block as it goes. The tests set one parameter at a time, then random
 * combinations at two sample rates, then a huge sine across oversampling and input-circuit
 * settings.
 */
#include "support/ProcessorFixture.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
// Loud noise (peaks around +12 dBFS) through the chain; true when every output sample is finite.
bool processLoudNoise (Orvane7Processor& p, juce::Random& random, int blocks)
{
    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < blocks; ++k)
    {
        // Uniform noise in ±4, which peaks at about +12 dBFS (20 * log10(4) ≈ 12).
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                b.setSample (ch, i, 8.0f * (random.nextFloat() - 0.5f));
        p.processBlock (b, midi);
        // Checking stops at the first non-finite sample, so the remaining blocks of that call are
        // skipped.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
    }
    return true;
}

std::vector<float> extremesOf (juce::RangedAudioParameter& p)
{
    // Choice parameters are tried at every index from 0 to choices.size() - 1, not only at their
    // ends.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
    {
        std::vector<float> all;
        for (int i = 0; i < choice->choices.size(); ++i)
            all.push_back (static_cast<float> (i));
        return all;
    }
    const auto& range = p.getNormalisableRange();
    // Other parameters give the start and end of their normalisable range in plain units; callers
    // convert them with convertTo0to1.
    return { range.start, range.end };
}
} // namespace

TEST (ChainRobustness, NoSettingLetsANonFiniteSampleOut)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 256);
    // One seeded random stream runs through all parameters, so the noise differs from block to
    // block but the whole test is repeatable.
    juce::Random random (2024);

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        // getDefaultValue is already normalised, so it is restored as it is once the parameter's
        // extremes are done, leaving only one parameter at an extreme at any time.
        const float defaultValue = ranged->getDefaultValue();
        for (float value : extremesOf (*ranged))
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
            EXPECT_TRUE (processLoudNoise (p, random, 12)) << ranged->getParameterID() << " = " << value;
        }
        ranged->setValueNotifyingHost (defaultValue);
    }
}

TEST (ChainRobustness, RandomExtremeCombinationsStayFinite)
{
    juce::Random random (77);
    for (int round = 0; round < 6; ++round)
    {
        Orvane7Processor p;
        // Even rounds run at 44.1 kHz and odd rounds at 96 kHz, each with a fresh processor that
        // goes through eight rounds of changes.
        prepare (p, round % 2 == 0 ? 44100.0 : 96000.0, 256);
        for (int change = 0; change < 8; ++change)
        {
            for (auto* param : p.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
                const auto values = extremesOf (*ranged);
                // Each parameter gets a randomly picked extreme, e.g. a plain range picks its
                // start or end through nextInt(2).
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (values[static_cast<size_t> (random.nextInt (static_cast<int> (values.size())))]));
            }
            EXPECT_TRUE (processLoudNoise (p, random, 16)) << "round " << round << " change " << change;
        }
    }
}

TEST (ChainRobustness, SeventyDecibelsOverFullScaleStayFinite)
{
    // A gain-staging accident upstream: +70 dBFS into every oversampling factor and
    // input circuit, with every stage switched on.
    for (float oversampling : { 0.0f, 3.0f })
        for (float circuit : { 0.0f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << "oversampling " << oversampling << ", circuit " << circuit);
            Orvane7Processor p;
            setParameter (p, "output-oversampling", oversampling);
            setParameter (p, "input-circuit-selector", circuit);
            for (auto* id : { "subcomp-enable", "hfcomp-enable", "hfsoftclip-enable", "eq-enable", "width-enable" })
                setParameter (p, id, 1.0f);
            prepare (p, 48000.0, 512);
            juce::AudioBuffer<float> b (2, 512);
            juce::MidiBuffer midi;
            for (int k = 0; k < 60; ++k)
            {
                // A 97 Hz sine of amplitude 3162, about 70 dB over 1.0 (20 * log10(3162) ≈ 70).
                fillSine (b, 97.0, 48000.0, 3162.0f, k * 512);
                p.processBlock (b, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << "block " << k << " sample " << i;
            }
        }
}
