/*
 * Checks AmokCompressorEngine at 48 kHz with a signal of alternating-sign samples, whose RMS
 * equals its amplitude, so the level over threshold is exact. One test shows the limiter catching
 * a 5 ms burst that the RMS detector alone barely touches. The other shows a steady tone settling
 * on the hard-knee compressor curve.
 */
#include "circuits/AmokCompressorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using orvane::circuits::AmokCompressorEngine;

namespace
{
constexpr double kRate = 48000.0;

// Largest reduction during a short burst of alternating samples 12 dB over the
// threshold, i.e. 6 dB over the limiter's threshold.
double burstReduction (bool limiter)
{
    AmokCompressorEngine engine;
    engine.prepare (kRate);
    engine.setThreshold (-24.0);
    engine.setRatio (4.0);
    engine.setAttack (10.0);
    engine.setRelease (200.0);
    engine.setLimiter (limiter);
    // 12 dB over the -24 dB threshold gives an amplitude of 10^(-12/20), about 0.251.
    const double amplitude = std::pow (10.0, (-24.0 + 12.0) / 20.0);
    double largest = 0.0;
    for (int i = 0; i < 240; ++i) // 5 ms
    {
        double l = (i & 1) ? amplitude : -amplitude, r = l;
        largest = std::max (largest, engine.process (l, r));
    }
    return largest;
}
} // namespace

TEST (AmokCompressorEngineTest, LimiterCatchesATransientBeforeTheRmsDetectorReacts)
{
    const double withLimiter = burstReduction (true);
    const double without = burstReduction (false);
    // 6 dB over a 20:1 limiter leaves 6 × (1 − 1/20) = 5.7 dB of reduction; without the limiter
    // the 240 samples must stay under 0.5 dB.
    EXPECT_NEAR (withLimiter, 6.0 * 0.95, 0.4); // 20:1 above threshold + 6 dB
    EXPECT_LT (without, 0.5);
}

TEST (AmokCompressorEngineTest, SteadyToneFollowsTheCompressorCurve)
{
    struct Case
    {
        double overDb;
        double ratio;
    };
    for (const auto& c : { Case { 4.0, 2.0 }, Case { 5.0, 4.0 }, Case { 5.0, 12.0 } })
    {
        AmokCompressorEngine engine;
        engine.prepare (kRate);
        engine.setThreshold (-24.0);
        engine.setRatio (c.ratio);
        engine.setSoft (false);
        const double amplitude = std::pow (10.0, (-24.0 + c.overDb) / 20.0);
        double g = 0.0;
        for (int i = 0; i < 3 * 48000; ++i)
        {
            double l = (i & 1) ? amplitude : -amplitude, r = l;
            g = engine.process (l, r);
        }
        // Hard-knee curve: reduction = over × (1 − 1/ratio); e.g. 4 dB at 2:1 gives 2 dB, and 5 dB
        // at 12:1 gives about 4.58 dB, after three seconds of settling.
        EXPECT_NEAR (g, c.overDb * (1.0 - 1.0 / c.ratio), 0.15) << c.overDb << " " << c.ratio;
    }
}
