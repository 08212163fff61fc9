/*
 * Exercises ThermalDrift, a seeded two-channel wander generator that is advanced by sample counts
 * and read with value (channel, offset), the offset being a sample position from its current
 * point. makeDrift prepares before seeding. The tests check reproducibility per seed, smooth
 * motion across blocks, partial correlation between channels, keeping position across rate changes
 * and reseeding, the warm-up and heat envelopes driven by advance and feed, and zero output when
 * disabled.
 */
#include "circuits/ThermalDrift.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::ThermalDrift;

namespace
{
ThermalDrift makeDrift (std::uint64_t seed, double rate)
{
    ThermalDrift drift;
    drift.prepare (rate);
    drift.setSeed (seed);
    return drift;
}
} // namespace

TEST (ThermalDriftTest, WanderIsReproducibleForASeedAndDiffersBetweenUnits)
{
    // a and b share seed 11 and must agree exactly; c uses seed 12 and must differ at least once
    // in 200 seconds.
    auto a = makeDrift (11, 48000.0), b = makeDrift (11, 48000.0), c = makeDrift (12, 48000.0);
    bool differs = false;
    for (int block = 0; block < 200; ++block)
    {
        a.advance (48000);
        b.advance (48000);
        c.advance (48000);
        for (int channel : { 0, 1 })
        {
            ASSERT_EQ (a.value (channel, 0), b.value (channel, 0));
            differs = differs || a.value (channel, 0) != c.value (channel, 0);
        }
    }
    EXPECT_TRUE (differs);
}

TEST (ThermalDriftTest, WanderMovesSmoothlyAcrossBlocksAndSteps)
{
    const int blockSize = 512;
    const double rate = 48000.0;
    auto drift = makeDrift (0xabcdefULL, rate);
    drift.advance (blockSize);

    // The value at the end of one block meets the value at the start of the next (up
    // to the hold at a step boundary); it never moves faster than a full swing per step.
    const double largestStep = 2.0 * blockSize / (ThermalDrift::kStepSeconds * rate) + 1e-12;
    double moved = 0.0;
    for (int block = 0; block < 2000; ++block)
    {
        // Read before advance: the end and the start of the current block.
        const double endOfBlock[] = { drift.value (0, blockSize), drift.value (1, blockSize) };
        const double start[] = { drift.value (0, 0), drift.value (1, 0) };
        drift.advance (blockSize);
        for (int c : { 0, 1 })
        {
            ASSERT_NEAR (drift.value (c, 0), endOfBlock[c], largestStep) << "block " << block;
            ASSERT_LE (std::abs (endOfBlock[c] - start[c]), largestStep);
            ASSERT_LT (std::abs (drift.value (c, 0)), 1.0);
            moved = std::max (moved, std::abs (drift.value (c, 0) - start[c]));
        }
    }
    EXPECT_GT (moved, 0.0);
}

TEST (ThermalDriftTest, ChannelsShareMostOfTheirWander)
{
    auto drift = makeDrift (99, 48000.0);
    double sumL = 0, sumR = 0, sumLL = 0, sumRR = 0, sumLR = 0;
    const int steps = 5000;
    for (int i = 0; i < steps; ++i)
    {
        drift.advance (static_cast<int> (ThermalDrift::kStepSeconds * 48000.0));
        const double l = drift.value (0, 0), r = drift.value (1, 0);
        sumL += l;
        sumR += r;
        sumLL += l * l;
        sumRR += r * r;
        sumLR += l * r;
    }
    const double n = steps;
    const double cov = sumLR / n - sumL / n * sumR / n;
    // Pearson correlation of the per-step readings, from the running sums.
    const double correlation = cov / std::sqrt ((sumLL / n - sumL * sumL / (n * n)) * (sumRR / n - sumR * sumR / (n * n)));
    // Between 0.6 and 0.99: the channels mostly move together but are not identical.
    EXPECT_GT (correlation, 0.6);
    EXPECT_LT (correlation, 0.99);
}

TEST (ThermalDriftTest, RateChangeKeepsThePositionInTime)
{
    auto drift = makeDrift (5, 48000.0);
    // Twelve seconds in; a fourfold rate change must keep the step index and both values to 1e-12.
    drift.advance (48000 * 12);
    const double before[] = { drift.value (0, 0), drift.value (1, 0) };
    const auto stepBefore = drift.stepIndex();

    drift.prepare (192000.0);
    EXPECT_EQ (drift.stepIndex(), stepBefore);
    EXPECT_NEAR (drift.value (0, 0), before[0], 1e-12);
    EXPECT_NEAR (drift.value (1, 0), before[1], 1e-12);
}

TEST (ThermalDriftTest, ReseedingCatchesUpWithTheUnitThatHadTheSeedFromTheStart)
{
    auto original = makeDrift (1234, 96000.0);
    auto reseeded = makeDrift (4321, 96000.0);
    for (int i = 0; i < 60; ++i)
    {
        original.advance (96000);
        reseeded.advance (96000);
    }
    // A new seed after 60 s reproduces the unit that had it from the start, so values depend on
    // seed and position, not on earlier seeds.
    reseeded.setSeed (1234);
    EXPECT_EQ (reseeded.stepIndex(), original.stepIndex());
    EXPECT_EQ (reseeded.value (0, 17), original.value (0, 17));
    EXPECT_EQ (reseeded.value (1, 17), original.value (1, 17));

    // Re-applying the same seed changes nothing.
    const double v = original.value (0, 0);
    original.setSeed (1234);
    EXPECT_EQ (original.value (0, 0), v);
}

TEST (ThermalDriftTest, WarmUpAndHeatFollowTheirInputs)
{
    auto drift = makeDrift (1, 48000.0);
    EXPECT_EQ (drift.warmUp(), 0.0);
    // 480 samples is 10 ms: warm-up is above 0 but below 1, and one more second brings it to 1
    // within 1e-6.
    drift.advance (480);
    const double early = drift.warmUp();
    EXPECT_GT (early, 0.0);
    EXPECT_LT (early, 1.0);
    drift.advance (48000);
    EXPECT_NEAR (drift.warmUp(), 1.0, 1e-6);

    // Heat follows the programme's mean square over some 18 s, capped at 4.
    for (int i = 0; i < 18; ++i)
        drift.feed (100.0, 48000);
    // 18 s at a mean square of 100 is one time constant toward the cap of 4, giving 4 × (1 − e⁻¹)
    // ≈ 2.53; 360 more seconds reach 4.
    EXPECT_NEAR (drift.heat(), 4.0 * (1.0 - std::exp (-1.0)), 0.01);
    for (int i = 0; i < 18 * 20; ++i)
        drift.feed (100.0, 48000);
    EXPECT_NEAR (drift.heat(), 4.0, 1e-6);

    // Block size does not change the curve.
    ThermalDrift a, b;
    a.feed (0.5, 4800);
    for (int i = 0; i < 10; ++i)
        b.feed (0.5, 480);
    EXPECT_NEAR (a.heat(), b.heat(), 1e-12);
}

TEST (ThermalDriftTest, DisabledDriftReadsZero)
{
    auto drift = makeDrift (3, 48000.0);
    drift.advance (48000 * 30);
    // After 30 s the value is non-zero, so the zero reads below come from setEnabled (false)
    // alone.
    ASSERT_NE (drift.value (0, 0), 0.0);
    drift.setEnabled (false);
    EXPECT_EQ (drift.value (0, 0), 0.0);
    EXPECT_EQ (drift.value (1, 100), 0.0);
}
