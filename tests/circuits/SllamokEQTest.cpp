/*
 * Checks that SllamokEQ with no gains set leaves stereo samples bit-identical at any rate, and
 * that filter Q comes from the sharp setting and not from the gain.
 */
#include "circuits/eqcore/SllamokEQ.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::SllamokEQ;
namespace eqcore = orvane::circuits::eqcore;

TEST (SllamokEQ, FlatIsAnExactPassThroughAtAnyRateAndSetting)
{
    // At the 1000 Hz rate the 12 and 18 kHz band settings lie above the 500 Hz Nyquist limit, and
    // the output must still be exact.
    for (double rate : { 1000.0, 44100.0, 96000.0, 768000.0 })
        for (bool sharp : { false, true })
        {
            SllamokEQ eq;
            eq.prepare (rate);
            eq.setSharp (sharp);
            eq.setLowFrequency (40.0);
            eq.setMidLowFrequency (200.0);
            eq.setMidFrequency (12000.0);
            eq.setHighFrequency (18000.0);
            eq.setSupplyFactor (1.05);

            for (int n = 0; n < 2000; ++n)
            {
                // The second term's phase grows with n squared, so the input sweeps in frequency.
                const double inLeft = std::sin (0.1 * n) + 0.5 * std::sin (0.0031 * n * n);
                const double inRight = -0.7 * std::cos (0.23 * n);
                double left = inLeft, right = inRight;
                eq.processSample (left, right);
                ASSERT_EQ (left, inLeft) << "rate " << rate << " sharp " << sharp;
                ASSERT_EQ (right, inRight) << "rate " << rate << " sharp " << sharp;
            }
        }
}

TEST (SllamokEQ, QStaysAtTheTableValueWhateverTheGain)
{
    // The EQ is never prepared; Q is read without a sample rate.
    SllamokEQ eq;
    for (double gain : { 0.0, 6.0, -12.0 })
    {
        eq.setMidGain (gain);
        eq.setSharp (false);
        // The same Q is expected at gains of 0, 6 and −12 dB.
        EXPECT_EQ (eq.filter (eqcore::midBand, 0).getQ(), 0.85);
        eq.setSharp (true);
        EXPECT_EQ (eq.filter (eqcore::midBand, 1).getQ(), 2.5);
    }
}
