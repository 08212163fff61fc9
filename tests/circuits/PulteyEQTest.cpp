/*
 * Checks the low band of an equalizer. A boost goes through the low-band shelf filter, while a cut
 * goes through a separate cut filter with its own Q, and setSharp doubles the Q in both cases. As
 * a loud input retunes the low band sample by sample, the cut filter's frequency must stay equal
 * to the shelf's on each channel, and reset must bring both back to the set frequency. sineGainDb
 * measures the level change heard on the left channel.
 */
#include "circuits/eqcore/PulteyEQ.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::PulteyEQ;
namespace eqcore = orvane::circuits::eqcore;

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;

// Level change in dB of a quiet sine (the cores barely move) after settling.
double sineGainDb (PulteyEQ& eq, double hz)
{
    // Resetting first makes every measurement start from the same filter state, whatever was
    // processed before.
    eq.reset();
    // Half a second is allowed for settling and then one second is measured, with the power summed
    // only over the measured part.
    const int settle = static_cast<int> (kRate * 0.5), measure = static_cast<int> (kRate);
    double inPower = 0.0, outPower = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double x = 1e-3 * std::sin (2.0 * kPi * hz * n / kRate);
        double left = x, right = x;
        eq.processSample (left, right);
        if (n >= settle)
        {
            inPower += x * x;
            outPower += left * left;
        }
    }
    return 10.0 * std::log10 (outPower / inPower);
}
} // namespace

TEST (PulteyEQ, LowBandBoostsThroughTheShelfAndCutsThroughTheCutShelf)
{
    struct Case
    {
        double gainDb;
        bool sharp;
        double shelfGain, cutGain, cutQ;
    };
    // A boost sets the shelf and leaves the cut at 0, and a cut does the opposite. Sharp doubles
    // the Q: 1.5 becomes 3.0 and 1.77 becomes 3.54.
    const Case cases[] = {
        { 6.0, false, 6.0, 0.0, 1.5 },
        { -6.0, false, 0.0, -6.0, 1.77 },
        { 6.0, true, 6.0, 0.0, 3.0 },
        { -6.0, true, 0.0, -6.0, 3.54 },
    };

    for (const auto& c : cases)
    {
        PulteyEQ eq;
        eq.prepare (kRate);
        eq.setSharp (c.sharp);
        eq.setLowGain (c.gainDb);

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (eq.filter (eqcore::lowBand, channel).getGain(), c.shelfGain) << c.gainDb << " dB sharp " << c.sharp;
            EXPECT_EQ (eq.cutFilter (channel).getGain(), c.cutGain) << c.gainDb << " dB sharp " << c.sharp;
            EXPECT_NEAR (eq.cutFilter (channel).getQ(), c.cutQ, 1e-12) << c.gainDb << " dB sharp " << c.sharp;
        }
        // the core follows the band as set, boost or cut
        EXPECT_EQ (eq.bandGain (eqcore::lowBand), c.gainDb);
        // well below the 120 Hz corner the full boost or cut is heard
        EXPECT_NEAR (sineGainDb (eq, 20.0), c.gainDb, 0.3) << c.gainDb << " dB sharp " << c.sharp;
    }
}

TEST (PulteyEQ, CutShelfFollowsTheLowBandFrequencyAndItsCoreRetune)
{
    PulteyEQ eq;
    eq.prepare (kRate);
    eq.setLowFrequency (60.0);
    eq.setLowGain (-12.0);
    EXPECT_EQ (eq.cutFilter (0).getFrequency(), 60.0);

    // a hot low tone moves the core; the cut shelf must sit where the shelf sits
    bool moved = false;
    // One second of a 50 Hz tone at amplitude 4, with the right channel at half level. After every
    // sample, both channels' cut-filter frequency must equal the low-band filter's frequency
    // exactly.
    for (int n = 0; n < static_cast<int> (kRate); ++n)
    {
        const double x = 4.0 * std::sin (2.0 * kPi * 50.0 * n / kRate);
        double left = x, right = 0.5 * x;
        eq.processSample (left, right);
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (eq.cutFilter (channel).getFrequency(), eq.filter (eqcore::lowBand, channel).getFrequency())
                << "after sample " << n;
        moved = moved || eq.filter (eqcore::lowBand, 0).getFrequency() != 60.0;
    }
    EXPECT_TRUE (moved);

    // reset must return both the cut filter and the low-band filter to the set 60 Hz.
    eq.reset();
    EXPECT_EQ (eq.cutFilter (0).getFrequency(), 60.0);
    EXPECT_EQ (eq.filter (eqcore::lowBand, 1).getFrequency(), 60.0);
}
