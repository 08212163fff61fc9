/*
 * Checks a gain cell: the applied gain against a measured sine level, that hiss-off still advances
 * the noise generator, the hiss level and its scaling with the age setting, and second-harmonic
 * growth with deeper reduction and rail sag. Every cell comes from makeCell, which prepares it at
 * 48 kHz and draws a 10% tolerance from a seeded SplitMix64 stream. The hiss tests rely on two
 * cells with the same type and seed producing identical output sample for sample.
 */
#include "circuits/GainCell.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::GainCell;
using orvane::circuits::SplitMix64;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

GainCell makeCell (int type, std::uint64_t seed)
{
    GainCell cell (type);
    cell.prepare (kRate);
    SplitMix64 stream (seed);
    cell.setTolerance (stream, 0.1);
    return cell;
}

// RMS of a 1 kHz sine of the given amplitude through the cell, after settling.
double sineRms (GainCell& cell, double amplitude)
{
    double sum = 0.0;
    // 48000 samples is one second at kRate, exactly 1000 whole cycles of the 1 kHz tone, so no
    // partial cycle biases the mean square.
    const int n = 48000;
    for (int i = 0; i < n; ++i)
    {
        const double y = cell.process (amplitude * std::sin (2.0 * kPi * 1000.0 * i / kRate));
        sum += y * y;
    }
    return std::sqrt (sum / n);
}
} // namespace

TEST (GainCellTest, AppliesTheRequestedGain)
{
    struct Case
    {
        int type;
        double gainDb;
    };
    const Case cases[] = { { 0, 0.0 }, { 0, -6.0 }, { 0, -20.0 }, { 1, 0.0 }, { 1, -12.0 }, { 1, -40.0 } };
    for (const auto& c : cases)
    {
        auto cell = makeCell (c.type, 99);
        // Hiss is off so noise does not add to the measured RMS.
        cell.setHissEnabled (false);
        cell.setGain (c.gainDb);
        const double amplitude = 0.1;
        // A sine of amplitude A has RMS A/√2 (0.1 gives 0.0707), so this ratio in dB is the cell's
        // gain; a measured RMS of 0.0354 would read as 20·log10(0.5) ≈ -6.02 dB.
        const double measuredDb = 20.0 * std::log10 (sineRms (cell, amplitude) / (amplitude / std::sqrt (2.0)));
        EXPECT_NEAR (measuredDb, c.gainDb, 0.1) << "type " << c.type << " gain " << c.gainDb;
    }
}

TEST (GainCellTest, HissOffAddsNoNoiseButKeepsTheSequenceRunning)
{
    for (int type : { 0, 1 })
    {
        // Same type and seed for both cells; only one turns hiss off, and both process the same
        // number of samples so their generators stay aligned.
        auto alwaysOn = makeCell (type, 1234);
        auto switched = makeCell (type, 1234);

        // Silence in: with hiss off the output is only the constant control feed-through.
        switched.setHissEnabled (false);
        const double first = switched.process (0.0);
        // The always-on cell is run in lockstep so both have consumed the same number of samples.
        alwaysOn.process (0.0);
        for (int i = 1; i < 1000; ++i)
        {
            EXPECT_EQ (switched.process (0.0), first) << "type " << type;
            alwaysOn.process (0.0);
        }

        // Re-enabled, it continues exactly where the running generator is.
        switched.setHissEnabled (true);
        bool hissPresent = false;
        for (int i = 0; i < 1000; ++i)
        {
            const double a = alwaysOn.process (0.0);
            const double b = switched.process (0.0);
            // Exact equality only holds if the switched cell's generator kept advancing while its
            // hiss was muted.
            EXPECT_EQ (a, b) << "type " << type;
            // Guards against both cells merely repeating the hiss-off constant.
            hissPresent = hissPresent || a != first;
        }
        EXPECT_TRUE (hissPresent);
    }
}

TEST (GainCellTest, HissSitsNearMinus98dBAtSilenceAndFollowsTheAgeScale)
{
    for (double scale : { 1.0, 1.6 })
    {
        auto cell = makeCell (0, 5);
        cell.setAge (scale, 0.0, 0.0);
        double sum = 0.0, sumSquares = 0.0;
        const int n = 200000;
        for (int i = 0; i < n; ++i)
        {
            const double y = cell.process (0.0);
            sum += y;
            sumSquares += y * y;
        }
        const double mean = sum / n;
        // Standard deviation as mean square minus squared mean, which removes the constant
        // feed-through offset.
        const double deviation = std::sqrt (sumSquares / n - mean * mean);
        // White-to-pink blend of deviates with standard deviation 1/sqrt(3).
        const double expected = std::pow (10.0, -98.0 / 20.0) * scale / std::sqrt (3.0);
        EXPECT_GT (deviation, 0.5 * expected) << scale;
        EXPECT_LT (deviation, 1.2 * expected) << scale;
    }
}

TEST (GainCellTest, DistortionGrowsWithReductionAndRailSag)
{
    // Second harmonic of a 1 kHz tone, relative to the fundamental, at the output.
    auto secondHarmonic = [] (double gainDb, double sag) {
        auto cell = makeCell (1, 77);
        cell.setHissEnabled (false);
        cell.setGain (gainDb);
        cell.setRailSag (sag);
        // 4800 samples is 100 cycles of 1 kHz and 200 of 2 kHz, so the cosine and sine
        // correlations separate the fundamental from the second harmonic.
        double h1c = 0, h1s = 0, h2c = 0, h2s = 0;
        for (int i = 0; i < 4800; ++i)
        {
            const double phase = 2.0 * kPi * 1000.0 * i / kRate;
            const double y = cell.process (0.5 * std::sin (phase));
            h1c += y * std::cos (phase);
            h1s += y * std::sin (phase);
            h2c += y * std::cos (2 * phase);
            h2s += y * std::sin (2 * phase);
        }
        // hypot makes each magnitude independent of the tone's phase.
        return std::hypot (h2c, h2s) / std::hypot (h1c, h1s);
    };

    const double light = secondHarmonic (0.0, 0.0);
    const double deep = secondHarmonic (-20.0, 0.0);
    const double sagging = secondHarmonic (-20.0, 0.3);
    EXPECT_GT (deep, light * 1.5);
    EXPECT_GT (sagging, deep * 1.2);
}
