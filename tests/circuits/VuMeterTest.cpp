/*
 * Drives VuMeter one sample at a time and reads its dB level to check calibration, the +3 VU
 * ceiling, needle ballistics, the -60 floor and sample-rate handling. settleSine feeds a 1 kHz
 * sine long enough for the reading to settle before it is read. Every test calls prepare before
 * processing, except the check on a meter that was never prepared.
 */
#include "circuits/VuMeter.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::VuMeter;

namespace
{
double settleSine (VuMeter& meter, double amplitude, double rate, double seconds = 3.0)
{
    // The sample count is truncated, e.g. 3 s at 44100 Hz gives 132300 samples; the phase index
    // restarts at 0 on each call.
    const int n = static_cast<int> (seconds * rate);
    for (int i = 0; i < n; ++i)
        meter.processSample (amplitude * std::sin (2.0 * M_PI * 1000.0 * i / rate));
    return meter.getLevelDb();
}
} // namespace

TEST (VuMeter, CalibrationAndCeiling)
{
    struct Case { double amplitude; double expectedDb; double tolerance; };
    const Case cases[] = {
        { 0.7087857830839414, 0.0, 0.01 }, // -6 dBFS RMS reads 0 VU
        { 1.0, 2.99, 0.02 },               // full scale just below the ceiling
        { 2.0, 3.0, 0.01 },                // above full scale pins at +3 VU
    };
    // Calibration must hold at each of the three rates, each with a freshly prepared meter.
    for (double rate : { 44100.0, 48000.0, 192000.0 })
        for (const auto& c : cases)
        {
            VuMeter meter;
            meter.prepare (rate);
            EXPECT_NEAR (settleSine (meter, c.amplitude, rate), c.expectedDb, c.tolerance) << "rate " << rate << " amplitude " << c.amplitude;
        }
}

TEST (VuMeter, BallisticsReachNinetyNinePercentAtThreeHundredMilliseconds)
{
    const double rate = 48000.0;
    VuMeter meter;
    meter.prepare (rate);
    const double level = 0.3;
    // finalReading is the settled needle value for a constant input of 0.3, in kReferenceLevel
    // units; the rise and the overshoot are both measured against it.
    const double finalReading = level * 1.1107207345395915 / VuMeter::kReferenceLevel;

    double peak = 0.0;
    double atRise = 0.0;
    for (int i = 1; i <= static_cast<int> (2.0 * rate); ++i)
    {
        const double reading = meter.processSample (level);
        // The reading after 0.3 s (14400 samples at 48 kHz) must be 99% of the final value, and
        // the largest reading over 2 s must overshoot it by about 1.25%.
        if (i == static_cast<int> (0.3 * rate))
            atRise = reading;
        peak = std::max (peak, reading);
    }
    EXPECT_NEAR (atRise / finalReading, 0.99, 0.002);
    EXPECT_NEAR (peak / finalReading, 1.0125, 0.001);
    EXPECT_NEAR (VuMeter::solveRiseTime(), 2.3618498, 1e-6);
}

TEST (VuMeter, SilenceAndUnpreparedReadMinusSixty)
{
    VuMeter fresh;
    EXPECT_EQ (fresh.getLevelDb(), -60.0);

    VuMeter meter;
    meter.prepare (48000.0);
    settleSine (meter, 0.5, 48000.0, 0.5);
    // reset returns the meter to the floor even after a signal has been processed.
    meter.reset();
    EXPECT_EQ (meter.getLevelDb(), -60.0);

    // After the signal stops the needle undershoots; a negative reading shows -60.
    meter.prepare (48000.0);
    // One second of DC at 0.5 is followed by about 0.42 s of silence, so the needle swings below
    // zero, and getLevelDb reports that as the -60 floor.
    for (int i = 0; i < 48000; ++i)
        meter.processSample (0.5);
    for (int i = 0; i < 20000; ++i)
        meter.processSample (0.0);
    EXPECT_EQ (meter.getLevelDb(), -60.0);
}

TEST (VuMeter, RateZeroMeansFortyEightKilohertzAndTheInputFilterFollowsTheRate)
{
    VuMeter zero, reference;
    // prepare(0) must behave exactly like prepare(48000), sample for sample.
    zero.prepare (0.0);
    reference.prepare (48000.0);
    for (int i = 0; i < 4800; ++i)
        EXPECT_EQ (zero.processSample (std::sin (i * 0.1)), reference.processSample (std::sin (i * 0.1)));
    // The input cutoff is 0.45 of the rate at 48 kHz and 44.1 kHz (21600 and 19845), but at 192
    // kHz it is 33900 rather than 86400.
    EXPECT_DOUBLE_EQ (reference.getInputCutoffHz(), 21600.0);

    struct Case { double rate, cutoff; };
    for (const auto& c : { Case { 44100.0, 19845.0 }, Case { 192000.0, 33900.0 } })
    {
        VuMeter meter;
        meter.prepare (c.rate);
        EXPECT_DOUBLE_EQ (meter.getInputCutoffHz(), c.cutoff);
    }
}
