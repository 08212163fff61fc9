/*
 * Tests SubCompressor, a stereo compressor that processes samples in place and reports
 * gainReductionDb. A 5 kHz tone must pass each model index from 0 to 3 within 0.1 dB even at a −18
 * dB threshold and 20:1 ratio, and any release below 50 ms must behave exactly like 50 ms.
 */
#include "circuits/SubCompressor.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::SubCompressor;

TEST (SubCompressorTest, FiveKilohertzToneIsUntouchedAtLowestThreshold)
{
    constexpr double rate = 48000.0;
    for (int model = 0; model < 4; ++model)
    {
        SubCompressor c;
        c.setModel (model);
        c.setThreshold (-18.0);
        c.setRatio (20.0);
        c.setParallel (1.0);
        c.prepare (rate);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const double x = std::sin (2.0 * 3.141592653589793 * 5000.0 * i / rate);
            double l = x, r = x;
            c.processSample (l, r);
            // Only the second half second is measured, after 24000 samples of settling.
            if (i >= 24000)
            {
                in += x * x;
                out += l * l;
            }
        }
        EXPECT_LT (std::abs (10.0 * std::log10 (out / in)), 0.1) << "model " << model;
    }
}

TEST (SubCompressorTest, ReleaseBelowFiftyMillisecondsIsRaised)
{
    // A release of 1 ms behaves exactly like 50 ms.
    auto runWithRelease = [] (double releaseMs) {
        SubCompressor c;
        c.setThreshold (-18.0);
        c.setRelease (releaseMs);
        c.setParallel (1.0);
        c.prepare (48000.0);
        double sum = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            // Half a second of a full-scale 50 Hz tone, then half a second of silence so the
            // release shapes the summed reduction.
            const double x = i < 24000 ? std::sin (2.0 * 3.141592653589793 * 50.0 * i / 48000.0) : 0.0;
            double l = x, r = x;
            c.processSample (l, r);
            sum += c.gainReductionDb();
        }
        return sum;
    };
    // Bit-equal sums show that 1 ms is raised to 50 ms; the differing 100 ms run shows the sum
    // responds to release at all.
    EXPECT_EQ (runWithRelease (1.0), runWithRelease (50.0));
    EXPECT_NE (runWithRelease (50.0), runWithRelease (100.0));
}
