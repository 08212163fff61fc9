/*
 * Checks that SidechainHighpass high-passes and rectifies steady tones, sample by sample, and that
 * prepare restores kDefaultCornerHz.
 */
#include "circuits/SidechainHighpass.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::SidechainHighpass;

TEST (SidechainHighpassTest, RemovesLowsAndRectifiesHighs)
{
    struct Case
    {
        double frequency;
        double minRatio;
        double maxRatio;
    };
    // Corner 120 Hz: mean rectified output over mean rectified input.
    const Case cases[] = { { 0.0, 0.0, 1e-3 }, { 20.0, 0.0, 0.2 }, { 5000.0, 0.98, 1.02 } };
    for (const auto& c : cases)
    {
        SidechainHighpass hp;
        hp.prepare (48000.0);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 96000; ++i)
        {
            const double x = c.frequency == 0.0 ? 0.5 : 0.5 * std::sin (2.0 * 3.141592653589793 * c.frequency * i / 48000.0);
            const double y = hp.process (x);
            // Every output sample must be non-negative, including during the first second.
            EXPECT_GE (y, 0.0);
            if (i >= 48000)
            {
                in += std::abs (x);
                out += y;
            }
        }
        EXPECT_GE (out / in, c.minRatio) << c.frequency;
        EXPECT_LE (out / in, c.maxRatio) << c.frequency;
    }
}

TEST (SidechainHighpassTest, PrepareReturnsToTheDefaultCorner)
{
    SidechainHighpass hp;
    hp.setCorner (400.0);
    // A corner set before prepare does not survive it.
    hp.prepare (96000.0);
    EXPECT_EQ (hp.getCorner(), SidechainHighpass::kDefaultCornerHz);
}
