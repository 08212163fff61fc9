/*
 * Tests the processor block by block. It covers silence when unprepared or released or when input
 * is non-finite, parameter pushes once per 32-sample control period, mono and stereo metering,
 * parallel mix and circuit trim, and oversampling changes. It also covers the preset-modified flag
 * with the shared suppression window, reported latency, the host-bypass crossfade and supported
 * bus layouts. The last test renders one automated program through renderSplit with different host
 * block splits and demands identical output, which ties together control periods, automation
 * timing and oversampling.
 */
#include "support/ProcessorFixture.h"

#include "session/SuppressionWindow.h"

#include <thread>

using namespace orvane;
using namespace orvane::test;

TEST (Orvane7Processor, UnpreparedInstanceOutputsSilence)
{
    // Never prepared, so the block must come out silent instead of being processed with no rate
    // set.
    Orvane7Processor p;
    juce::AudioBuffer<float> b (2, 256);
    fillSine (b, 1000.0, 48000.0, 0.5f);
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);

    prepare (p, 48000.0, 256);
    // After releaseResources the processor is back to the unprepared behaviour: silence again.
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
        // One bad sample on the right channel, yet getMagnitude over all channels must read zero,
        // so the whole block is silenced on both channels.
        b.setSample (1, 77, bad);
        p.processBlock (b, midi);
        EXPECT_EQ (b.getMagnitude (0, 128), 0.0f);
    }
    // Forty clean blocks are processed before the check, so the chain has time to recover and
    // produce sound on both channels again.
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
    // A zero-length block must not count as a control period, so the push count stays where
    // prepare left it.
    const auto pushes = p.getParameterPushCount();
    juce::AudioBuffer<double> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getParameterPushCount(), pushes);
}

TEST (Orvane7Processor, SettingsAreTakenOncePerControlPeriodWhateverTheBlocks)
{
    // Periods of 32 samples, counted from prepareToPlay: a block longer than the
    // prepared length is cut at them, and a short block inside a period takes nothing.
    Orvane7Processor p;
    prepare (p, 48000.0, 64);
    juce::MidiBuffer midi;
    struct Step { int samples; int pushes; };
    // Traced from 0: 197 samples cover period starts 0, 32, …, 192, giving 7 pushes. 197–223
    // reaches no start (0). Sample 224 is one (1). 225–255 reaches none (0). 256–319 holds 256 and
    // 288 (2).
    const Step steps[] = { { 197, 7 }, { 27, 0 }, { 1, 1 }, { 31, 0 }, { 64, 2 } };
    for (const auto& step : steps)
    {
        juce::AudioBuffer<double> b (2, step.samples);
        b.clear();
        const auto before = p.getParameterPushCount();
        p.processBlock (b, midi);
        EXPECT_EQ (p.getParameterPushCount() - before, step.pushes) << step.samples;
    }
}

TEST (Orvane7Processor, MonoBlockMetersOneChannelAndReportsNoCorrelation)
{
    Orvane7Processor p;
    // Prepared with one channel; 0.5 amplitude is about −6.02 dBFS. The right peak reads the −120
    // floor and correlation reads −2, the value for "no correlation".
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
    // All stages and the output noise are off, so both channels stay identical and the correlation
    // can approach 1.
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
    // Mix in percent maps to 0–1. Only circuit 1 at mix 0 gets the 0.5 dB trim; at full mix, or
    // with circuits 0 and 2, there is no trim.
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
        // 200 silent blocks give the mix and trim time to settle before they are read.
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
    // Index 1 is 2x, 96 kHz. Choice c gives index c + 1 and a rate of 48000 × 2^(c + 1), so choice
    // 3 runs at 16x, 768 kHz.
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
    // The suppression window is shared by all instances, so an earlier test's window must have
    // closed first; the test relies on it lasting less than 300 ms.
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // let any earlier window close
    p.setPresetModified (false);

    extendSuppressionWindow();
    EXPECT_TRUE (insideSuppressionWindow());
    setParameter (p, "input-gain", 3.0f);
    EXPECT_FALSE (p.isPresetModified());

    // After the window closes, the same kind of change must mark the preset modified.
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
    // a and b are created after the first extension. After the sleep, extending again covers b's
    // change, so b stays unmodified.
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
        // At every factor the latency handed to the host equals the one the processor computes,
        // and it is never zero.
        EXPECT_EQ (p.getLatencySamples(), p.computeLatency());
        EXPECT_GT (p.getLatencySamples(), 0);
    }
    Orvane7Processor off;
    // With the master switch off before prepare, the chain adds no delay, so zero is reported.
    setParameter (off, "input-enable", 0.0f);
    prepare (off, 48000.0, 256);
    EXPECT_EQ (off.getLatencySamples(), 0);
}

TEST (Orvane7Processor, HostBypassCrossfadesToTheDelayedInputAndBack)
{
    constexpr int block = 256;
    Orvane7Processor p;
    prepare (p, 48000.0, block);
    const int latency = p.getReportedLatency();
    ASSERT_GT (latency, 0);
    ASSERT_EQ (latency, p.getLatencySamples());
    // Both lengths in samples at 48 kHz, taken from the fade's own constants.
    const int fade = static_cast<int> (std::lround (HostBypassFade::kFadeSeconds * 48000.0));
    const int hold = static_cast<int> (std::lround (HostBypassFade::kHoldSeconds * 48000.0));

    juce::MidiBuffer midi;
    int position = 0;
    std::vector<float> in, out;
    const auto run = [&] (bool bypassed, int blocks, float nanAt = -1) {
        for (int k = 0; k < blocks; ++k)
        {
            juce::AudioBuffer<float> b (2, block);
            fillSine (b, 441.0, 48000.0, 0.4f, position);
            for (int i = 0; i < block; ++i)
                in.push_back (b.getSample (0, i));
            if (nanAt >= 0)
                b.setSample (1, static_cast<int> (nanAt), std::numeric_limits<float>::quiet_NaN());
            if (bypassed)
                p.processBlockBypassed (b, midi);
            else
                p.processBlock (b, midi);
            for (int i = 0; i < block; ++i)
                out.push_back (b.getSample (0, i));
            position += block;
        }
    };
    // The dry path is the input delayed by the reported latency, with silence before the first
    // delayed sample.
    const auto dryAt = [&] (int i) { return i >= latency ? in[static_cast<size_t> (i - latency)] : 0.0f; };

    run (false, 40);
    const int bypassFrom = position;
    run (true, 4);

    // The fade into bypass moves smoothly: no step larger than the signal's own.
    float largestStep = 0.0f;
    for (int i = bypassFrom; i < bypassFrom + fade + 2; ++i)
        largestStep = std::max (largestStep, std::abs (out[static_cast<size_t> (i)] - out[static_cast<size_t> (i - 1)]));
    EXPECT_LT (largestStep, 0.05f);
    // Half way into the fade the output must still differ from the dry path, so the switch is a
    // crossfade and not a cut.
    EXPECT_NE (out[static_cast<size_t> (bypassFrom + fade / 2)], dryAt (bypassFrom + fade / 2));
    // Then the input, delayed by the reported latency, exactly.
    for (int i = bypassFrom + fade; i < position; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], dryAt (i)) << "sample " << i;
    EXPECT_EQ (p.getBypassState(), HostBypassFade::State::bypassed);

    // While bypassed: a non-finite input gives silence, and the meters fall to rest.
    const int nanBlock = position;
    // The bad sample is at index 17 on the right channel, yet the whole block is checked on the
    // left channel for silence.
    run (true, 1, 17.0f);
    for (int i = nanBlock; i < position; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], 0.0f);
    // 200 more blocks let the meters fall to their rest values while bypassed.
    run (true, 200);
    const auto& m = p.getMetering();
    EXPECT_EQ (m.inputPeakLeft.load(), -120.0f);
    EXPECT_EQ (m.outputPeakLeft.load(), -120.0f);
    EXPECT_EQ (m.correlation.load(), -2.0f);
    EXPECT_LT (m.inputVu.load(), -50.0f);
    EXPECT_LT (m.outputVu.load(), -50.0f);
    for (const auto& stage : m.gainReduction)
        EXPECT_EQ (stage[0].load(), 0.0f);

    // Back out of bypass: the input alone while the chain settles, then a smooth fade in.
    const int activeFrom = position;
    // Twelve blocks, 3072 samples, must cover the hold and the fade in, which the checks below
    // read.
    run (false, 12);
    for (int i = activeFrom; i < activeFrom + hold; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], dryAt (i)) << "sample " << i;
    largestStep = 0.0f;
    for (int i = activeFrom + hold; i < activeFrom + hold + fade + 2; ++i)
        largestStep = std::max (largestStep, std::abs (out[static_cast<size_t> (i)] - out[static_cast<size_t> (i - 1)]));
    EXPECT_LT (largestStep, 0.05f);
    EXPECT_EQ (p.getBypassState(), HostBypassFade::State::active);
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

namespace
{
// One render of a fixed program with automation, split into host blocks by `nextBlock`
// (given the position and the samples left before the next automation point).
struct AutomationPoint
{
    // Sample position, counted from the start of the render, at which the values are set before
    // the block that starts there.
    int position;
    std::vector<std::pair<const char*, float>> values;
};

// The same unit seed for every render.
const juce::MemoryBlock& seedState()
{
    // Built once; every render restores the same state, so the renders differ only in how the host
    // splits the stream.
    static const juce::MemoryBlock state = [] {
        Orvane7Processor source;
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }();
    return state;
}

// Automation is applied when the position equals a point. Each block is cut at the next point, so
// points always fall on a block boundary. Output samples are interleaved left, right.
template <typename NextBlock>
std::vector<double> renderSplit (int oversampling, int preparedBlock, NextBlock nextBlock, const std::vector<AutomationPoint>& automation, int length)
{
    Orvane7Processor p;
    p.setStateInformation (seedState().getData(), static_cast<int> (seedState().getSize()));
    setParameter (p, "output-oversampling", static_cast<float> (oversampling));
    setParameter (p, "output-gain", -20.0f); // quieter than the input: the start-up limiter has nothing to do
    prepare (p, 48000.0, preparedBlock);

    std::vector<double> out;
    out.reserve (static_cast<size_t> (2 * length));
    juce::MidiBuffer midi;
    size_t nextPoint = 0;
    for (int position = 0; position < length;)
    {
        while (nextPoint < automation.size() && automation[nextPoint].position == position)
        {
            for (const auto& [id, value] : automation[nextPoint].values)
                setParameter (p, id, value);
            ++nextPoint;
        }
        // Samples left before the next point or the end; at position 24500, with the next point at
        // 24583, the limit is 83.
        const int limit = std::min (length, nextPoint < automation.size() ? automation[nextPoint].position : length) - position;
        const int n = std::min (limit, nextBlock (position));
        juce::AudioBuffer<double> b (2, n);
        for (int i = 0; i < n; ++i)
        {
            // The input depends only on the absolute sample position, so every split feeds the
            // processor the same signal.
            const double t = (position + i) / 48000.0;
            // A chord with a slow swell: the compressors and the supply keep moving.
            const double swell = 0.35 + 0.25 * std::sin (2.0 * M_PI * 1.3 * t);
            const double x = swell * (0.5 * std::sin (2.0 * M_PI * 110.0 * t) + 0.3 * std::sin (2.0 * M_PI * 440.0 * t + 0.4)
                                      + 0.2 * std::sin (2.0 * M_PI * 3130.0 * t));
            b.setSample (0, i, x);
            b.setSample (1, i, 0.8 * x + 0.1 * std::sin (2.0 * M_PI * 220.0 * t));
        }
        p.processBlock (b, midi);
        for (int i = 0; i < n; ++i)
        {
            out.push_back (b.getSample (0, i));
            out.push_back (b.getSample (1, i));
        }
        position += n;
    }
    return out;
}
} // namespace

TEST (Orvane7Processor, BlockSizeDoesNotChangeTheSound)
{
    // Automation lands on a block boundary in every render, once on a control period's
    // start and once inside one; between the points the host splits the stream as it
    // likes. The output is the same sample for sample.
    const std::vector<AutomationPoint> automation {
        { 24583, { { "output-gain", 2.0f }, { "output-parallel-mix", 35.0f }, { "input-gain", 3.0f } } },
        { 49152, { { "output-parallel-mix", 80.0f }, { "output-gain", -1.0f } } },
    };
    // 73728 is 18 blocks of 4096. The point at 24583 is 7 samples into a 32-sample period (768 ×
    // 32 + 7), and 49152 is exactly on one (1536 × 32).
    constexpr int length = 73728;

    const auto fixed = [] (int size) { return [size] (int) { return size; }; };

    // 2x, and 16x where some steering values are worked out every few samples.
    for (int oversampling : { 0, 3 })
    {
        // A fixed seed makes the irregular split the same on every run; its blocks of 1 to 1024
        // samples never exceed the 1024 it is prepared for.
        juce::Random random (2024);
        const auto irregular = [&random] (int) { return 1 + random.nextInt (1024); };

        // Blocks of 32 match the control period, which serves as the reference the other splits
        // are compared against.
        const auto reference = renderSplit (oversampling, 32, fixed (32), automation, length);
        struct Render { const char* name; std::vector<double> out; };
        const Render renders[] = {
            { "511", renderSplit (oversampling, 511, fixed (511), automation, length) },
            { "4096", renderSplit (oversampling, 4096, fixed (4096), automation, length) },
            { "irregular", renderSplit (oversampling, 1024, irregular, automation, length) },
        };
        for (const auto& r : renders)
        {
            ASSERT_EQ (r.out.size(), reference.size());
            double worst = 0.0;
            size_t where = 0;
            for (size_t i = 0; i < reference.size(); ++i)
            {
                const double d = std::abs (r.out[i] - reference[i]);
                if (d > worst)
                {
                    worst = d;
                    where = i;
                }
            }
            // 2 << oversampling is the factor, and where / 2 turns the interleaved index into a
            // sample position; an exact match prints −999.
            std::cout << "[          ] " << (2 << oversampling) << "x, blocks " << r.name << ": largest difference "
                      << (worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0) << " dBFS at sample " << where / 2 << std::endl;
            // Exact equality, not a tolerance: any dependence on block size fails here.
            EXPECT_EQ (worst, 0.0) << r.name << " at " << (2 << oversampling) << "x";
        }
    }
}
