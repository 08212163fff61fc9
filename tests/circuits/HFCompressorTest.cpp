/*
 * Checks the HF compressor in two ways: a hard knee must reach more gain reduction early in a loud
 * 12 kHz burst than a soft one, and for models 0 to 3 a 100 Hz tone below the 6 kHz crossover must
 * pass at unity level with no reported reduction.
 */
#include "circuits/HFCompressor.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::HFCompressor;

namespace
{
// Gain reduction 3 ms into a loud 12 kHz burst.
double earlyReduction (bool soft)
{
    HFCompressor c;
    c.setThreshold (-18.0);
    c.setAttack (10.0);
    c.setSoft (soft);
    c.setRatio (10.0);
    c.setCrossover (6000.0);
    c.prepare (48000.0);
    // 144 samples at 48 kHz is 3 ms.
    for (int i = 0; i < 144; ++i)
    {
        double l = std::sin (2.0 * 3.141592653589793 * 12000.0 * i / 48000.0), r = l;
        c.processSample (l, r);
    }
    return c.gainReductionDb();
}
} // namespace

TEST (HFCompressorTest, HardKneeMakesTheAttackFaster)
{
    // The attack reaches the engines x3 with the soft knee and x0.15 with the hard one.
    const double soft = earlyReduction (true);
    const double hard = earlyReduction (false);
    EXPECT_GT (hard, 2.0 * soft);
    EXPECT_GT (hard, 3.0);
}

TEST (HFCompressorTest, LowToneIsUntouched)
{
    for (int model = 0; model < 4; ++model)
    {
        HFCompressor c;
        c.setModel (model);
        c.setThreshold (-18.0);
        c.setRatio (20.0);
        c.setParallel (1.0);
        c.setCrossover (6000.0);
        c.prepare (48000.0);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const double x = std::sin (2.0 * 3.141592653589793 * 100.0 * i / 48000.0);
            double l = x, r = x;
            c.processSample (l, r);
            // Only the second half second counts, so the filters' start-up is excluded.
            if (i >= 24000)
            {
                in += x * x;
                out += l * l;
            }
        }
        // The level change must stay within ±0.1 dB.
        EXPECT_LT (std::abs (10.0 * std::log10 (out / in)), 0.1) << "model " << model;
        EXPECT_LT (c.gainReductionDb(), 0.01) << "model " << model;
    }
}
