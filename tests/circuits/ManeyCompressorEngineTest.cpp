/*
 * Checks a compressor engine built around an optical cell by running it on steady tones and on
 * silence. Each test builds its engine with makeEngine, so only the ratio or release differs
 * between runs. It then feeds a 1 kHz sine through settleOnTone, or zeros through process, and
 * reads the reduction that process returns together with the left optical drive. The tests expect
 * a higher ratio to lower the drive and raise the reduction, silence to release at the set release
 * time, and only negative half-waves to be bent.
 */
#include "circuits/ManeyCompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::ManeyCompressorEngine;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Result of one settleOnTone run: the left optical drive averaged over the last 4800 samples, and
// the reduction returned by the final process call.
struct Settled
{
    double drive;
    double reduction;
};

// Feeds a 1 kHz sine of the given amplitude into both channels. samples should be at least 4800,
// because the drive sum is always divided by 4800 even when fewer samples were summed.
Settled settleOnTone (ManeyCompressorEngine& engine, double amplitude, int samples)
{
    double driveSum = 0.0, g = 0.0;
    // 4800 samples are 100 ms at 48 kHz, which is 100 whole cycles of the 1 kHz tone, so the
    // average covers complete cycles.
    const int measured = 4800;
    for (int i = 0; i < samples; ++i)
    {
        double l = amplitude * std::sin (2.0 * kPi * 1000.0 * i / kRate), r = l;
        g = engine.process (l, r);
        if (i >= samples - measured)
            driveSum += engine.opticalDriveLeft();
    }
    return { driveSum / measured, g };
}

// Prepares at 48 kHz with a -12 threshold, 10 ms attack, 300 ms release and soft knee set on;
// callers vary only the ratio and sometimes the release.
ManeyCompressorEngine makeEngine (double ratio)
{
    ManeyCompressorEngine engine;
    engine.prepare (kRate);
    engine.setThreshold (-12.0);
    engine.setRatio (ratio);
    engine.setAttack (10.0);
    engine.setRelease (300.0);
    engine.setSoft (true);
    return engine;
}
} // namespace

TEST (ManeyCompressorEngineTest, FeedbackDriveFallsAsTheRatioRises)
{
    // The starting values let the first ratio (1:1) pass both comparisons; each later ratio must
    // then strictly lower the drive and strictly raise the reduction.
    double previousDrive = 1e9, previousReduction = -1.0;
    for (double ratio : { 1.0, 2.0, 4.0, 10.0, 20.0 })
    {
        auto engine = makeEngine (ratio);
        const auto s = settleOnTone (engine, 1.0, 2 * 48000);
        EXPECT_LT (s.drive, previousDrive) << ratio;
        EXPECT_GT (s.reduction, previousReduction) << ratio;
        previousDrive = s.drive;
        previousReduction = s.reduction;
    }
}

TEST (ManeyCompressorEngineTest, SilenceLetsTheCellDecayWithTheOpticalRelease)
{
    for (double releaseMs : { 300.0, 2000.0 })
    {
        auto engine = makeEngine (4.0);
        engine.setRelease (releaseMs);
        const auto s = settleOnTone (engine, 1.0, 48000);
        // Without more than 3 of reduction from the tone, the release checks below would prove
        // nothing, so the test stops here.
        ASSERT_GT (s.reduction, 3.0);

        // After ten release times both the cell and the floor have let go.
        double g = 0.0;
        // For example, a 300 ms release gives 10 × 0.3 × 48000 = 144000 silent samples, and 2000
        // ms gives 960000.
        const int n = static_cast<int> (10.0 * releaseMs * 0.001 * kRate);
        for (int i = 0; i < n; ++i)
        {
            double l = 0.0, r = 0.0;
            g = engine.process (l, r);
        }
        EXPECT_LT (g, 0.05) << releaseMs;

        // Half a release time after the tone, the longer release still holds more.
        auto again = makeEngine (4.0);
        again.setRelease (releaseMs);
        settleOnTone (again, 1.0, 48000);
        double l = 0.0, r = 0.0;
        for (int i = 0; i < 7200; ++i) // 150 ms
        {
            l = r = 0.0;
            g = again.process (l, r);
        }
        // At 150 ms, the 2000 ms release must still hold more than half the settled reduction,
        // while the 300 ms release must already have dropped below 90 % of it.
        if (releaseMs > 1000.0)
        {
            EXPECT_GT (g, 0.5 * s.reduction);
        }
        else
        {
            EXPECT_LT (g, 0.9 * s.reduction);
        }
    }
}

TEST (ManeyCompressorEngineTest, OnlyTheNegativeHalfWaveIsBent)
{
    // At ratio 1 the level is not reduced, and with hiss off the peaks depend only on the bend, so
    // the results are repeatable.
    auto engine = makeEngine (1.0); // no reduction
    engine.setHiss (false);
    double peakPositive = 0.0, peakNegative = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        double l = 0.8 * std::sin (2.0 * kPi * 1000.0 * i / kRate), r = l;
        engine.process (l, r);
        peakPositive = std::max (peakPositive, l);
        peakNegative = std::min (peakNegative, l);
    }
    EXPECT_NEAR (peakPositive, 0.8, 1e-6);
    // The bound works out as -0.8 - 0.8² × 2 × 0.004 = -0.80512, so the negative peak must reach
    // past it.
    EXPECT_LT (peakNegative, -0.8 - 0.8 * 0.8 * 2.0 * 0.004); // bent outwards by about 2·0.005·x²
}
