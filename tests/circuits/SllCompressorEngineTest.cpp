/*
 * Tests SllCompressorEngine, covering its static deadZone curve and the stereo engine, whose
 * process call rewrites both samples in place and returns the gain reduction in dB.
 * settledReduction feeds one second of a 1 kHz tone at a chosen amplitude to both channels and
 * returns the last reduction reported.
 */
#include "circuits/SllCompressorEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::SllCompressorEngine;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

double settledReduction (SllCompressorEngine& engine, double amplitude)
{
    double g = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        double l = amplitude * std::sin (2.0 * kPi * 1000.0 * i / kRate), r = l;
        g = engine.process (l, r);
    }
    return g;
}
} // namespace

TEST (SllCompressorEngineTest, DeadZoneIsContinuousAndSuppressesLowLevels)
{
    const double edge = SllCompressorEngine::kDeadZoneEdge;
    // The edge and the next double below it both give 0.0075, so the curve has no step there.
    EXPECT_NEAR (SllCompressorEngine::deadZone (edge), 0.0075, 1e-15);
    EXPECT_NEAR (SllCompressorEngine::deadZone (std::nextafter (edge, 0.0)), 0.0075, 1e-12);

    struct Case
    {
        double magnitude;
        double expected;
    };
    // Above the edge the expected values are the magnitude minus 0.0075 (1.0 gives 0.9925); below
    // it they fit the magnitude squared over 0.03 (0.01 gives 0.00333), and both forms give 0.0075
    // at 0.015.
    const Case cases[] = { { 0.0, 0.0 }, { 0.003, 0.0003 }, { 0.01, 0.0033333333333333335 }, { 0.1, 0.0925 }, { 1.0, 0.9925 } };
    for (const auto& c : cases)
        EXPECT_NEAR (SllCompressorEngine::deadZone (c.magnitude), c.expected, 1e-12) << c.magnitude;
}

TEST (SllCompressorEngineTest, LowLevelToneStaysUncompressedWhileALouderOneIsCompressed)
{
    struct Case
    {
        double amplitude;
        double minReduction;
        double maxReduction;
    };
    // Threshold -40 dB, ratio 4: a -46 dB tone lands at about -62 dB behind the dead zone.
    const Case cases[] = { { 0.005, 0.0, 0.01 }, { 0.05, 8.0, 11.0 } };
    for (const auto& c : cases)
    {
        SllCompressorEngine engine;
        engine.prepare (kRate);
        engine.setThreshold (-40.0);
        engine.setRatio (4.0);
        engine.setAttack (10.0);
        engine.setRelease (200.0);
        const double g = settledReduction (engine, c.amplitude);
        EXPECT_GE (g, c.minReduction) << c.amplitude;
        EXPECT_LE (g, c.maxReduction) << c.amplitude;
    }
}

TEST (SllCompressorEngineTest, OutputFollowsTheReportedReduction)
{
    SllCompressorEngine engine;
    engine.prepare (kRate);
    engine.setThreshold (-20.0);
    engine.setRatio (8.0);
    // With hiss off, added noise cannot raise the measured output power.
    engine.setHiss (false);
    settledReduction (engine, 0.5);
    double in = 0.0, out = 0.0, g = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const double x = 0.5 * std::sin (2.0 * kPi * 1000.0 * i / kRate);
        double l = x, r = x;
        g = engine.process (l, r);
        in += x * x;
        out += l * l;
    }
    EXPECT_GT (g, 10.0);
    // The output-to-input power ratio over 4800 samples, in dB, must match the negated final
    // reduction within 0.3 dB.
    EXPECT_NEAR (10.0 * std::log10 (out / in), -g, 0.3);
}
