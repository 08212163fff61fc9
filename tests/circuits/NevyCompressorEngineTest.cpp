#include "circuits/NevyCompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::NevyCompressorEngine;

namespace
{
constexpr double kRate = 48000.0;

// Alternating +a/-a: the sidechain high-pass passes it whole, the detector sees a.
double settle (NevyCompressorEngine& engine, double amplitude, int samples)
{
    double g = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        double l = (i & 1) ? amplitude : -amplitude, r = l;
        g = engine.process (l, r);
    }
    return g;
}
} // namespace

TEST (NevyCompressorEngineTest, LargeReductionsAreBentBelow21dB)
{
    struct Case
    {
        double curveReduction; // what the static curve asks for
        double reported;
    };
    const Case cases[] = {
        { 10.0, 10.0 },
        { 18.0, 18.0 },
        { 30.0, 18.0 + 3.0 * (1.0 - std::exp (-4.0)) }, // about 20.95 dB
        { 60.0, 21.0 },
    };
    for (const auto& c : cases)
    {
        NevyCompressorEngine engine;
        engine.prepare (kRate);
        engine.setThreshold (-30.0);
        engine.setRatio (20.0);
        engine.setAttack (1.0);
        engine.setRelease (100.0);
        const double levelDb = -30.0 + c.curveReduction / 0.95;
        const double g = settle (engine, std::pow (10.0, levelDb / 20.0), 48000);
        EXPECT_NEAR (g, c.reported, 0.1) << c.curveReduction; // the sidechain high-pass costs a few hundredths
        EXPECT_LE (g, 21.0);
    }
}

TEST (NevyCompressorEngineTest, ReleaseFloorHoldsReductionAfterAPeak)
{
    // After a burst, the detector alone would let go within about one release time;
    // the floor still holds a third of the peak reduction then.
    NevyCompressorEngine engine;
    engine.prepare (kRate);
    engine.setThreshold (-30.0);
    engine.setRatio (10.0);
    engine.setAttack (1.0);
    engine.setRelease (500.0);
    const double peak = settle (engine, 0.5, 24000);
    EXPECT_GT (peak, 10.0);
    const double afterOneRelease = settle (engine, 0.0, 26000); // about 540 ms
    EXPECT_GT (afterOneRelease, peak / 3.5);
    EXPECT_LT (afterOneRelease, peak / 2.5);
}

TEST (NevyCompressorEngineTest, RePrepareKeepsAReleaseInProgress)
{
    NevyCompressorEngine engine;
    engine.prepare (kRate);
    engine.setThreshold (-30.0);
    engine.setRatio (10.0);
    engine.setAttack (1.0);
    engine.setRelease (500.0);
    settle (engine, 0.5, 24000);
    const double before = settle (engine, 0.0, 12000); // half a release
    engine.prepare (2.0 * kRate);
    engine.setThreshold (-30.0);
    engine.setRatio (10.0);
    engine.setAttack (1.0);
    engine.setRelease (500.0);
    const double after = settle (engine, 0.0, 2);
    EXPECT_NEAR (after, before, 0.1);
}
