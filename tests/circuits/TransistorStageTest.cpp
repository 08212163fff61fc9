/*
 * Checks TransistorStage from the outside: silence settling to zero, small-signal gain set by
 * drive, single samples against an independent solve of the emitter loop, output clamping under
 * hard drive, tolerance spread bounds and repeatability, and bit-for-bit agreement of
 * processPairBatch with one sample at a time. Each test builds fresh stages, and the processing
 * tests call prepare before any sample. The two helpers measure a settled peak and re-solve the
 * loop by bisection, using only the stage's public getters.
 */
#include "circuits/TransistorStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

using orvane::circuits::TransistorStage;

namespace
{
constexpr double kPi = 3.141592653589793;

// Peak output of a settled sine through the stage.
double settledSinePeak (TransistorStage& stage, double amplitude, double hz, double rate)
{
    // One second of samples at the given rate; only samples past the midpoint count toward the
    // peak, so the start-up transient is left out of the measurement.
    const int total = static_cast<int> (rate);
    double peak = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double y = stage.processSample (amplitude * std::sin (2.0 * kPi * hz * i / rate));
        if (i > total / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}

// Collector current solving the degenerated emitter loop by plain bisection.
double referenceCollectorCurrent (const TransistorStage& stage, double u)
{
    // Bisection looks for the argument of collectorCurrent at which collectorCurrent·1000 plus
    // that argument equals 2 + Vbe + u. For u = 0 this is 2 + baseEmitterVoltage(). It relies on
    // the left side growing with the argument over [0, 2].
    const double target = 2.0 + stage.baseEmitterVoltage() + u; // Iq·Re = 2 V
    double lo = 0.0, hi = 2.0;
    // 200 halvings of a width-2 interval shrink it below double resolution, so the midpoint stops
    // moving long before the loop ends.
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        if (stage.collectorCurrent (mid) * 1000.0 + mid > target)
            hi = mid;
        else
            lo = mid;
    }
    // Returns the current at the converged argument rather than the argument itself.
    return stage.collectorCurrent (0.5 * (lo + hi));
}
} // namespace

TEST (TransistorStageTest, SilentInputSettlesAtZero)
{
    for (double rate : { 48000.0, 96000.0, 768000.0 })
    {
        TransistorStage stage;
        stage.prepare (rate);
        stage.reset();
        // Starting at 1.0 makes the check fail if the loop never replaced y.
        double y = 1.0;
        for (int i = 0; i < static_cast<int> (rate); ++i)
            y = stage.processSample (0.0);
        EXPECT_NEAR (y, 0.0, 1e-9) << "rate " << rate;
    }
}

// Gain is the settled peak divided by the 0.01 input amplitude, allowed within 4% of the expected
// value; drive 2 must land in 4 ± 0.16.
TEST (TransistorStageTest, SmallSignalGainFollowsDegeneration)
{
    // Rc/Re with the input and output scales gives a voltage gain of about 2;
    // drive scales it.
    const struct
    {
        double drive;
        double expectedGain;
    } cases[] = { { 1.0, 2.0 }, { 0.5, 1.0 }, { 2.0, 4.0 } };

    for (const auto& c : cases)
    {
        TransistorStage stage;
        stage.prepare (96000.0);
        stage.reset();
        stage.setDrive (c.drive);
        const double gain = settledSinePeak (stage, 0.01, 1000.0, 96000.0) / 0.01;
        EXPECT_NEAR (gain, c.expectedGain, 0.04 * c.expectedGain) << "drive " << c.drive;
    }
}

TEST (TransistorStageTest, NewtonSolutionMatchesTheCircuitEquation)
{
    // The first sample after reset passes the high-pass unchanged, so it shows the
    // collector swing of the solved operating point directly.
    for (double x : { -4.0, -1.0, -0.3, -0.01, 0.0, 0.01, 0.3, 1.0, 2.0 })
    {
        TransistorStage stage;
        stage.prepare (96000.0);
        stage.reset();
        const double y = stage.processSample (x);

        // The input enters the loop scaled by 0.25, so x = 2 solves the loop with u = 0.5.
        const double ic = referenceCollectorCurrent (stage, 0.25 * x);
        // Collector voltage is 24 minus the drop across 4700, held between 0.2 and 24.
        const double vc = std::clamp (24.0 - ic * 4700.0, 0.2, 24.0);
        // Swing from the quiescent collector voltage divided by 4700·0.000125 = 0.5875, then
        // limited to ±2.
        const double expected = std::clamp ((stage.quiescentCollectorVoltage() - vc) / (4700.0 * 0.000125), -2.0, 2.0);
        // The tolerance is relative for |expected| above 1 and an absolute 1e-3 below that.
        EXPECT_NEAR (y, expected, 1e-3 * std::max (1.0, std::abs (expected))) << "x " << x;
    }
}

TEST (TransistorStageTest, HardDriveSaturatesWithinTheOutputLimit)
{
    TransistorStage stage;
    stage.prepare (96000.0);
    stage.reset();
    stage.setDrive (2.0);
    double lowest = 0.0, highest = 0.0;
    for (int i = 0; i < 96000; ++i)
    {
        // A 20-amplitude 100 Hz sine at drive 2 must reach within 0.1 of both limits without
        // crossing them. ASSERT stops the test at the first non-finite sample.
        const double y = stage.processSample (20.0 * std::sin (2.0 * kPi * 100.0 * i / 96000.0));
        ASSERT_TRUE (std::isfinite (y));
        lowest = std::min (lowest, y);
        highest = std::max (highest, y);
    }
    EXPECT_LE (highest, 2.0);
    EXPECT_GE (lowest, -2.0);
    EXPECT_GT (highest, 1.9);
    EXPECT_LT (lowest, -1.9);
}

TEST (TransistorStageTest, ToleranceSpreadsStayInsideTheirBandsAndZeroAmountRestoresDesign)
{
    const TransistorStage nominal;
    const std::uint64_t seeds[] = { 1, 0x123456789abcdefULL, 0xffffffffffffffffULL, 42 };

    for (auto seed : seeds)
    {
        TransistorStage stage;
        // The bounds below scale with the last argument: at 0.4, gain may move 0.2%, Vbe 16 µV and
        // saturation current 0.12%. The 1e-12 covers rounding.
        stage.setTolerance (seed, 3, 1, 0.4);
        EXPECT_LE (std::abs (stage.currentGain() / nominal.currentGain() - 1.0), 0.4 * 0.005 + 1e-12);
        EXPECT_LE (std::abs (stage.baseEmitterVoltage() - nominal.baseEmitterVoltage()), 0.001 * 0.4 * 0.04 + 1e-12);
        EXPECT_LE (std::abs (stage.saturationCurrent() / nominal.saturationCurrent() - 1.0), 0.4 * 0.003 + 1e-12);
        EXPECT_NE (stage.currentGain(), nominal.currentGain());

        // Calling again with amount 0 must give exactly the design values, so no earlier draw may
        // linger.
        stage.setTolerance (seed, 3, 1, 0.0);
        EXPECT_EQ (stage.currentGain(), nominal.currentGain());
        EXPECT_EQ (stage.baseEmitterVoltage(), nominal.baseEmitterVoltage());
        EXPECT_EQ (stage.saturationCurrent(), nominal.saturationCurrent());
    }
}

TEST (TransistorStageTest, ChannelsAndSeedsDrawDifferentParts)
{
    TransistorStage left, right, otherUnit, again;
    // The third argument differs between left and right and the seed between left and otherUnit.
    // Identical arguments must reproduce the same part exactly.
    left.setTolerance (77, 3, 0, 0.2);
    right.setTolerance (77, 3, 1, 0.2);
    otherUnit.setTolerance (78, 3, 0, 0.2);
    again.setTolerance (77, 3, 0, 0.2);

    EXPECT_NE (left.currentGain(), right.currentGain());
    EXPECT_NE (left.currentGain(), otherUnit.currentGain());
    EXPECT_EQ (left.currentGain(), again.currentGain());
    EXPECT_EQ (left.baseEmitterVoltage(), again.baseEmitterVoltage());
}

// The input stage solves several samples of both channels at once; that must give the
// results of one sample at a time bit for bit, over the whole range a sample can take
// (silence, tiny and huge values, both signs, non-numbers), with the drive moving
// between samples, different parts in the two devices and a warm junction.
TEST (TransistorStageTest, BatchesOfPairsGiveTheSampleBySampleResults)
{
    const double specials[] = { 0.0, -0.0, 1e-300, -1e-12, 3.0, -3.0, 40.0, -1e6, 1e300 };
    // a non-number stays in the AC coupling for good, so these come last
    const double nonNumbers[] = { HUGE_VAL, -HUGE_VAL, std::nan ("") };
    constexpr int kSamples = 4000;

    // Batches of 1, 3 and kMaxBatch; 4000 is not a multiple of every size, but each pass still
    // covers all samples up to kSamples.
    for (const int batch : { 1, 3, TransistorStage::kMaxBatch })
    {
        TransistorStage batchedLeft, batchedRight, singleLeft, singleRight;
        for (auto* stage : { &batchedLeft, &singleLeft })
        {
            // Left devices get full spread and a temperature setting, right devices only the
            // spread on channel 1. The batched and single stages of a side are set up identically.
            stage->setTolerance (0x5eedULL, 7, 0, 1.0);
            stage->setTemperature (0.01);
        }
        for (auto* stage : { &batchedRight, &singleRight })
            stage->setTolerance (0x5eedULL, 7, 1, 1.0);
        for (auto* stage : { &batchedLeft, &batchedRight, &singleLeft, &singleRight })
            stage->prepare (192000.0);

        int specialIndex = 0;
        for (int start = 0; start < kSamples; start += batch)
        {
            double left[TransistorStage::kMaxBatch], right[TransistorStage::kMaxBatch], drives[TransistorStage::kMaxBatch];
            for (int j = 0; j < batch; ++j)
            {
                const int i = start + j;
                left[j] = 1.5 * std::sin (0.013 * i) + 0.2 * std::sin (0.9 * i);
                // Every 97th right sample is replaced by the next special value, in turn.
                right[j] = i % 97 == 0 ? specials[specialIndex++ % std::size (specials)] : 0.8 * std::cos (0.021 * i);
                // Within the last 30 samples, every tenth left sample becomes one of the three
                // non-numbers.
                if (i >= kSamples - 30 && i % 10 == 0)
                    left[j] = nonNumbers[(i / 10) % 3];
                // Drive sweeps slowly between 0.05 and 2.25.
                drives[j] = 0.05 + 2.2 * (0.5 + 0.5 * std::sin (0.002 * i));
            }

            double expectedLeft[TransistorStage::kMaxBatch], expectedRight[TransistorStage::kMaxBatch];
            for (int j = 0; j < batch; ++j)
            {
                // The single stages take each sample's drive before processing it, matching the
                // per-sample drives handed to the batch.
                singleLeft.setDrive (drives[j]);
                singleRight.setDrive (drives[j]);
                expectedLeft[j] = singleLeft.processSample (left[j]);
                expectedRight[j] = singleRight.processSample (right[j]);
            }

            // Outputs are written back into left and right in place, which is what the comparison
            // below reads.
            TransistorStage::processPairBatch (batchedLeft, batchedRight, left, right, drives, batch);
            for (int j = 0; j < batch; ++j)
            {
                // memcmp so that a NaN compares as what it is
                ASSERT_EQ (std::memcmp (&left[j], &expectedLeft[j], sizeof (double)), 0) << "left, sample " << start + j << ", batch " << batch;
                ASSERT_EQ (std::memcmp (&right[j], &expectedRight[j], sizeof (double)), 0) << "right, sample " << start + j << ", batch " << batch;
            }
        }
    }
}
