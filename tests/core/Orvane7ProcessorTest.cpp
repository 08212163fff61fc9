#include "support/ProcessorFixture.h"

#include "core/SuppressionWindow.h"

#include <thread>

using namespace orvane;
using namespace orvane::test;

TEST (Orvane7Processor, UnpreparedInstanceOutputsSilence)
{
    Orvane7Processor p;
    juce::AudioBuffer<float> b (2, 256);
    fillSine (b, 1000.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);

    prepare (p, 48000.0, 256);
    p.releaseResources();
    fillSine (b, 1000.0, 48000.0, 0.5f);
    p.processBlock (b, midi);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
}

TEST (Orvane7Processor, NonFiniteBlockIsSilencedAndTheNextBlockIsProcessed)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 128);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 128);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        fillSine (b, 1000.0, 48000.0, 0.5f);
        b.setSample (1, 77, bad);
        p.processBlock (b, midi);
        EXPECT_EQ (b.getMagnitude (0, 128), 0.0f);
    }
    for (int k = 0; k < 40; ++k)
    {
        fillSine (b, 1000.0, 48000.0, 0.5f, k * 128);
        p.processBlock (b, midi);
    }
    EXPECT_GT (b.getMagnitude (0, 0, 128), 0.1f);
    EXPECT_GT (b.getMagnitude (1, 0, 128), 0.1f);
}

TEST (Orvane7Processor, EmptyBlockTouchesNothing)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 64);
    const auto pushes = p.getParameterPushCount();
    juce::AudioBuffer<double> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getParameterPushCount(), pushes);
}

TEST (Orvane7Processor, LongBlocksAreSplitIntoPiecesOfThePreparedLength)
{
    constexpr int bmax = 64;
    Orvane7Processor p;
    prepare (p, 48000.0, bmax);
    juce::AudioBuffer<double> b (2, 3 * bmax + 5);
    b.clear();
    juce::MidiBuffer midi;
    const auto before = p.getParameterPushCount();
    p.processBlock (b, midi);
    EXPECT_EQ (p.getParameterPushCount() - before, 4);
}

TEST (Orvane7Processor, MonoBlockMetersOneChannelAndReportsNoCorrelation)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 256, 1);
    juce::AudioBuffer<float> b (1, 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < 100; ++k)
    {
        fillSine (b, 1000.0, 48000.0, 0.5f, k * 256);
        p.processBlock (b, midi);
    }
    const auto& m = p.getMetering();
    EXPECT_FALSE (m.stereo.load());
    EXPECT_EQ (m.correlation.load(), -2.0f);
    EXPECT_EQ (m.inputPeakRight.load(), -120.0f);
    EXPECT_NEAR (m.inputPeakLeft.load(), -6.02f, 0.1f);
    EXPECT_GT (m.inputVu.load(), -10.0f);
}

TEST (Orvane7Processor, StereoCorrelationOfIdenticalChannelsIsOne)
{
    Orvane7Processor p;
    disableAllStages (p);
    setParameter (p, "output-noise-enabled", 0.0f);
    prepare (p, 48000.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < 50; ++k)
    {
        fillSine (b, 500.0, 48000.0, 0.25f, k * 256);
        p.processBlock (b, midi);
    }
    EXPECT_GT (p.getMetering().correlation.load(), 0.99f);
    EXPECT_TRUE (p.getMetering().stereo.load());
}

TEST (Orvane7Processor, ParallelMixScalesTheStagesAndNevyTrimsHalfADecibel)
{
    struct Case { float mix; int circuit; double expectedMix; double expectedTrimDb; };
    const Case cases[] = {
        { 100.0f, 0, 1.0, 0.0 },
        { 100.0f, 1, 1.0, 0.0 },
        { 0.0f, 0, 0.0, 0.0 },
        { 0.0f, 1, 0.0, 0.5 },
        { 0.0f, 2, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        Orvane7Processor p;
        setParameter (p, "input-circuit-selector", static_cast<float> (c.circuit));
        prepare (p, 48000.0, 256);
        setParameter (p, "output-parallel-mix", c.mix);
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        juce::MidiBuffer midi;
        for (int k = 0; k < 200; ++k)
            p.processBlock (b, midi);
        EXPECT_DOUBLE_EQ (p.getMixAmount(), c.expectedMix) << "mix " << c.mix << " circuit " << c.circuit;
        EXPECT_NEAR (20.0 * std::log10 (p.getCircuitTrim()), c.expectedTrimDb, 1e-9) << "mix " << c.mix << " circuit " << c.circuit;
    }
}

TEST (Orvane7Processor, OversamplingFollowsTheParameterWithoutMarkingThePresetModified)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 128);
    EXPECT_EQ (p.getCurrentOversamplingIndex(), 1);
    EXPECT_DOUBLE_EQ (p.getProcessingRate(), 96000.0);
    p.setPresetModified (false);

    juce::AudioBuffer<float> b (2, 128);
    juce::MidiBuffer midi;
    for (int choice = 3; choice >= 0; --choice)
    {
        setParameter (p, "output-oversampling", static_cast<float> (choice));
        // The new factor is applied at the silent point of a transition, 2.5 ms on.
        for (int k = 0; k < 8; ++k)
        {
            b.clear();
            p.processBlock (b, midi);
        }
        EXPECT_EQ (p.getCurrentOversamplingIndex(), choice + 1);
        EXPECT_DOUBLE_EQ (p.getProcessingRate(), 48000.0 * (1 << (choice + 1)));
    }
    EXPECT_FALSE (p.isPresetModified());
}

TEST (Orvane7Processor, ParameterChangesMarkThePresetModifiedOutsideTheSuppressionWindow)
{
    Orvane7Processor p;
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // let any earlier window close
    p.setPresetModified (false);

    extendSuppressionWindow();
    EXPECT_TRUE (insideSuppressionWindow());
    setParameter (p, "input-gain", 3.0f);
    EXPECT_FALSE (p.isPresetModified());

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (insideSuppressionWindow());
    setParameter (p, "input-gain", 4.0f);
    EXPECT_TRUE (p.isPresetModified());
}

TEST (Orvane7Processor, SuppressionWindowOnlyMovesLater)
{
    extendSuppressionWindow();
    EXPECT_TRUE (insideSuppressionWindow());
    // A second instance shares the window.
    Orvane7Processor a, b;
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    a.setPresetModified (false);
    b.setPresetModified (false);
    extendSuppressionWindow();
    setParameter (b, "output-gain", 1.0f);
    EXPECT_FALSE (b.isPresetModified());
}

TEST (Orvane7Processor, LatencyFollowsTheOversamplingFactorAndTheMasterSwitch)
{
    for (int choice = 0; choice < 4; ++choice)
    {
        Orvane7Processor p;
        setParameter (p, "output-oversampling", static_cast<float> (choice));
        prepare (p, 48000.0, 256);
        EXPECT_EQ (p.getLatencySamples(), p.computeLatency());
        EXPECT_GT (p.getLatencySamples(), 0);
    }
    Orvane7Processor off;
    setParameter (off, "input-enable", 0.0f);
    prepare (off, 48000.0, 256);
    EXPECT_EQ (off.getLatencySamples(), 0);
}

TEST (Orvane7Processor, BypassDelaysTheInputByTheReportedLatency)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 256);
    const int latency = p.getLatencySamples();
    ASSERT_GT (latency, 0);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    b.setSample (0, 10, 1.0f);
    b.setSample (1, 10, -1.0f);
    juce::MidiBuffer midi;
    p.processBlockBypassed (b, midi);
    EXPECT_EQ (b.getSample (0, 10 + latency), 1.0f);
    EXPECT_EQ (b.getSample (1, 10 + latency), -1.0f);
    EXPECT_NEAR (b.getSample (0, 10), 0.0f, 1e-9f);
}

TEST (Orvane7Processor, BusLayouts)
{
    Orvane7Processor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
