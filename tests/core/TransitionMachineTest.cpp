/*
 * Checks how the processor handles oversampling, circuit and TrueRail changes. It fades to the dry
 * signal delayed by the latency in force, holds it while it makes the change, then fades back.
 * Recording stores each output sample together with the latency its block ran with. dryRuns then
 * finds the stretches where the output exactly equals the delayed input at the output gain, and
 * their start, length and position show the fades and holds. The last test drives
 * TransitionMachine alone: a busy machine refuses new changes, and with the chain off a pending
 * change is made at the next beginBlock.
 */
#include "support/StreamFixture.h"

#include "engine/TransitionMachine.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr double kRate = 48000.0;
// 16-sample blocks time each transition to within a third of a millisecond at 48 kHz.
constexpr int kBlock = 16;
// The dry signal is compared at this gain, a factor of about 0.501.
constexpr float kOutputGainDb = -6.0f;
// Long enough for the start-up limiter to have let go.
constexpr int kSettleBlocks = static_cast<int> (0.8 * kRate / kBlock);

// Samples at which the output is exactly the input delayed by the latency in force,
// at the output gain: the stretches where only the dry signal is heard.
struct DryRun
{
    int start = 0, end = 0; // [start, end)
    int length() const { return end - start; }
};

// Keeps a latency entry per output sample so each sample can be checked against the delay in force
// when it was made.
struct Recording
{
    Stream stream;
    std::vector<int> latency; // per sample, the latency the block ran with

    explicit Recording (Orvane7Processor& p) : stream { p, kBlock, kRate } {}

    void block()
    {
        stream.block (kBlock);
        // Every sample of the block gets the same value, so latency stays the same length as the
        // recorded output.
        latency.insert (latency.end(), kBlock, stream.processor.computeLatency());
    }

    // Starting at from, a sample counts as dry when both channels match the input at i - d times
    // g; consecutive dry samples join one run. This needs i - d >= 0, which holds once the settle
    // blocks have run.
    std::vector<DryRun> dryRuns (int from) const
    {
        const double g = juce::Decibels::decibelsToGain (static_cast<double> (kOutputGainDb));
        std::vector<DryRun> runs;
        bool inRun = false;
        for (int i = from; i < stream.position(); ++i)
        {
            const int d = latency[static_cast<size_t> (i)];
            const auto si = static_cast<size_t> (i), sd = static_cast<size_t> (i - d);
            // The 1e-6 margin absorbs the float rounding of the double product.
            const bool atDry = std::abs (stream.outLeft[si] - static_cast<float> (stream.inLeft[sd] * g)) < 1e-6f
                               && std::abs (stream.outRight[si] - static_cast<float> (stream.inRight[sd] * g)) < 1e-6f;
            if (atDry && ! inRun)
                runs.push_back ({ i, i + 1 });
            else if (atDry)
                runs.back().end = i + 1;
            inRun = atDry;
        }
        return runs;
    }
};
} // namespace

TEST (TransitionMachine, OversamplingChangeFadesToTheLatencyAlignedDrySignalHoldsAndFadesBack)
{
    Orvane7Processor p;
    setParameter (p, "output-gain", kOutputGainDb);
    prepare (p, kRate, kBlock);
    Recording r (p);
    for (int k = 0; k < kSettleBlocks; ++k)
        r.block();

    const int changeAt = r.stream.position();
    // Choice 2 is 8x; the chain reports it as index 3, one above the choice.
    setParameter (p, "output-oversampling", 2.0f); // 8x
    int idleAt = -1;
    // Runs 50 ms past the change, noting where the machine first reports idle.
    while (r.stream.position() < changeAt + static_cast<int> (0.05 * kRate))
    {
        r.block();
        if (idleAt < 0 && p.getTransitionState() == TransitionMachine::State::idle)
            idleAt = r.stream.position();
    }

    // The fade is 0.0025 × 48000 = 120 samples, and an oversampling change holds for as long.
    const int fade = static_cast<int> (std::lround (0.0025 * kRate));
    const int hold = fade;
    const auto runs = r.dryRuns (changeAt);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_LE (runs[0].start - changeAt, fade + 1) << "reaches the dry signal within 2.5 ms";
    EXPECT_GE (runs[0].length(), hold) << "holds the dry signal for 2.5 ms";
    // A run may exceed the hold by up to one block plus three samples.
    EXPECT_LE (runs[0].length(), hold + kBlock + 3);
    ASSERT_GT (idleAt, 0);
    EXPECT_LE (idleAt - runs[0].end, fade + kBlock) << "the chain is back within 2.5 ms";
    EXPECT_EQ (p.getCurrentOversamplingIndex(), 3);

    // The fades are smooth: no step larger than the signal's own slope allows, except
    // where the dry signal itself moves to the new latency (a jump of the latency change).
    float largestStep = 0.0f;
    // Steps are compared only between samples whose blocks had the same latency, which skips the
    // jump where the dry signal moves to the new delay.
    for (int i = changeAt + 1; i < r.stream.position(); ++i)
        if (r.latency[static_cast<size_t> (i)] == r.latency[static_cast<size_t> (i - 1)])
            largestStep = std::max (largestStep, std::abs (r.stream.outLeft[static_cast<size_t> (i)] - r.stream.outLeft[static_cast<size_t> (i - 1)]));
    EXPECT_LT (largestStep, 0.02f);
}

TEST (TransitionMachine, ChangesInOneBlockRunOneAfterAnotherEachAtItsOwnSilentPoint)
{
    enum Kind { oversampling, circuit, trueRail };
    struct Case
    {
        const char* name;
        std::vector<Kind> expectedOrder;
    };
    const int fade = static_cast<int> (std::lround (0.0025 * kRate));
    // The holds are 120 samples for oversampling, 1200 samples (25 ms) for a circuit change, and
    // none for TrueRail.
    const int shortHold = fade, longHold = static_cast<int> (std::lround (0.025 * kRate));
    const auto holdFor = [&] (Kind k) { return k == oversampling ? shortHold : k == circuit ? longHold : 0; };

    // expectedOrder is both the order the parameters are set in and the order their dry runs must
    // appear.
    const Case cases[] = {
        { "oversampling alone", { oversampling } },
        { "circuit alone", { circuit } },
        { "TrueRail alone", { trueRail } },
        { "circuit and oversampling", { oversampling, circuit } },
        { "TrueRail and circuit", { circuit, trueRail } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Orvane7Processor p;
        setParameter (p, "output-gain", kOutputGainDb);
        prepare (p, kRate, kBlock);
        Recording r (p);
        for (int k = 0; k < kSettleBlocks; ++k)
            r.block();

        const int changeAt = r.stream.position();
        for (auto kind : c.expectedOrder)
        {
            if (kind == oversampling)
                setParameter (p, "output-oversampling", 3.0f);
            else if (kind == circuit)
                setParameter (p, "input-circuit-selector", 2.0f);
            else
                setParameter (p, "input-truerail", 0.0f);
        }

        // Where each change took effect.
        int appliedAt[3] = { -1, -1, -1 };
        while (r.stream.position() < changeAt + static_cast<int> (0.12 * kRate))
        {
            const int blockStart = r.stream.position();
            r.block();
            // Choice 3 runs as index 4. blockStart is the first sample of the block after which
            // the new setting is seen.
            if (appliedAt[oversampling] < 0 && p.getCurrentOversamplingIndex() == 4)
                appliedAt[oversampling] = blockStart;
            if (appliedAt[circuit] < 0 && p.getAppliedCircuit() == 2)
                appliedAt[circuit] = blockStart;
            if (appliedAt[trueRail] < 0 && p.getAppliedTrueRail() == 0)
                appliedAt[trueRail] = blockStart;
        }
        EXPECT_EQ (p.getTransitionState(), TransitionMachine::State::idle);

        const auto runs = r.dryRuns (changeAt);
        // One dry run per change shows that changes set together are made one after another, not
        // in a shared hold.
        ASSERT_EQ (runs.size(), c.expectedOrder.size());
        for (size_t k = 0; k < runs.size(); ++k)
        {
            const auto kind = c.expectedOrder[k];
            const int hold = holdFor (kind);
            EXPECT_GE (runs[k].length(), hold) << "transition " << k;
            EXPECT_LE (runs[k].length(), hold + kBlock + 3) << "transition " << k;
            // The change itself happens while only the dry signal is heard.
            EXPECT_GE (appliedAt[kind], runs[k].start) << "transition " << k;
            EXPECT_LT (appliedAt[kind], runs[k].end) << "transition " << k;
        }
    }
}

TEST (TransitionMachine, ABusyMachineTurnsAwayNewChangesAndTheChainOffMakesThemAtOnce)
{
    TransitionMachine m;
    m.prepare (kRate);
    // While a circuit change runs, oversampling, tolerance and circuit requests all return false.
    ASSERT_TRUE (m.startCircuitChange());
    EXPECT_FALSE (m.startOversamplingChange (3));
    EXPECT_FALSE (m.startToleranceChange());
    EXPECT_FALSE (m.startCircuitChange());

    // Out-of-range factors never start.
    TransitionMachine idle;
    idle.prepare (kRate);
    // Indices -1, 0 and 5 are refused, and the machine stays idle.
    for (int index : { -1, 0, 5 })
        EXPECT_FALSE (idle.startOversamplingChange (index)) << index;
    EXPECT_TRUE (idle.isIdle());

    // With the chain off, everything pending is made at the next block, with no hold.
    TransitionMachine off;
    off.prepare (kRate);
    ASSERT_TRUE (off.startOversamplingChange (4));
    // With the arguments used for the chain-off case, beginBlock returns the pending index 4 at
    // once, leaving the machine idle with no hold.
    EXPECT_EQ (off.beginBlock (false, false, true), 4);
    EXPECT_TRUE (off.isIdle());

    ASSERT_TRUE (m.isIdle() == false);
    // With no oversampling change pending, the busy machine returns 0. Its circuit change can be
    // taken exactly once, and the second take returns false.
    EXPECT_EQ (m.beginBlock (false, false, true), 0);
    EXPECT_TRUE (m.takeReadyCircuitChange());
    EXPECT_FALSE (m.takeReadyCircuitChange());
    EXPECT_TRUE (m.isIdle());
}
