/*
 * Exercises ReleaseHold, a per-sample stage that takes a gain-reduction value and returns a held,
 * then decaying, version of it, in two variants that each have their own release time. Every unit
 * comes from makeHold, is fed a peak and then lower values, and its outputs are compared. The
 * checks cover monotone decay after a drop, the level reached at chosen multiples of the release
 * time, recovery after a very large peak, re-arming on a smaller reduction, and keeping the
 * elapsed release time across a change of sample rate.
 */
#include "circuits/ReleaseHold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using orvane::circuits::ReleaseHold;

namespace
{
constexpr double kRate = 48000.0;

// Pairs a variant with the release time, in ms, that its tests use; name only labels failures.
struct VariantCase
{
    ReleaseHold::Variant variant;
    double releaseMs;
    const char* name;
};

const VariantCase kVariants[] = {
    { ReleaseHold::Variant::nevy, 100.0, "nevy" },
    { ReleaseHold::Variant::maney, 300.0, "maney" },
};

// Follows the order prepare, then setReleaseMs, that every test here uses; each call returns its
// own independent unit.
ReleaseHold makeHold (const VariantCase& v)
{
    ReleaseHold hold (v.variant);
    hold.prepare (kRate);
    hold.setReleaseMs (v.releaseMs);
    return hold;
}

// Converts milliseconds to whole samples at kRate, truncating: 100 ms gives 4800 and 300 ms gives
// 14400.
int samplesFor (double ms) { return static_cast<int> (ms * 0.001 * kRate); }
} // namespace

TEST (ReleaseHoldTest, FloorDecaysFromThePeakAfterADrop)
{
    for (const auto& v : kVariants)
    {
        auto hold = makeHold (v);
        // A first peak passes straight through unchanged.
        EXPECT_EQ (hold.process (12.0), 12.0);

        // Reduction falls to zero: output held at the peak, then decaying.
        double previous = hold.process (0.0);
        EXPECT_NEAR (previous, 12.0, 1e-9) << v.name;
        // Runs twelve release times (57600 samples for the 100 ms variant); no output may rise
        // more than 1e-12 above the one before, and the last must be under 0.01.
        for (int i = 0; i < samplesFor (v.releaseMs * 12); ++i)
        {
            const double y = hold.process (0.0);
            EXPECT_LE (y, previous + 1e-12) << v.name;
            previous = y;
        }
        EXPECT_LT (previous, 0.01) << v.name;
    }
}

TEST (ReleaseHoldTest, FloorValuesAtReleaseMultiples)
{
    struct Case
    {
        ReleaseHold::Variant variant;
        double t; // elapsed time in release units
        double expectedFraction;
    };
    // t counts release times after the peak. With a 100 ms release, t = 0.5 gives n = 2400 and the
    // loop makes n + 1 calls; nevy expects half the peak there and a third at one release, and
    // maney expects nothing left at 4.5.
    const Case cases[] = {
        { ReleaseHold::Variant::nevy, 0.5, 0.5 },
        { ReleaseHold::Variant::nevy, 1.0, 1.0 / 3.0 },
        { ReleaseHold::Variant::nevy, 2.0, 1.0 / 3.0 * 0.36787944117144233 },
        { ReleaseHold::Variant::maney, 1.0, 1.0 / 2.35 },
        { ReleaseHold::Variant::maney, 1.7, 0.30349013657056145 },
        { ReleaseHold::Variant::maney, 3.0, 0.30349013657056145 * 0.30637 },
        { ReleaseHold::Variant::maney, 4.5, 0.0 },
    };
    for (const auto& c : cases)
    {
        ReleaseHold hold (c.variant);
        hold.prepare (kRate);
        hold.setReleaseMs (100.0);
        hold.process (10.0);
        const int n = static_cast<int> (c.t * 0.1 * kRate);
        double y = 0.0;
        for (int i = 0; i <= n; ++i)
            y = hold.process (0.0);
        // A tolerance of 2e-3 on a peak of 10 is 0.02 % of it.
        EXPECT_NEAR (y, 10.0 * c.expectedFraction, 2e-3) << "t " << c.t;
    }
}

TEST (ReleaseHoldTest, ReleaseCharacterReturnsAfterTheLargestTransient)
{
    // A moderate transient released the same way after a huge one as on a fresh unit:
    // the huge peak must not keep later, smaller peaks from being held.
    const auto releaseOfModerateTransient = [] (ReleaseHold& hold, const VariantCase& v)
    {
        std::vector<double> out;
        for (int i = 0; i < 200; ++i)
            hold.process (6.0);
        for (int i = 0; i < samplesFor (v.releaseMs * 3); ++i)
            out.push_back (hold.process (1.0));
        return out;
    };
    for (const auto& v : kVariants)
        for (double between : { 0.0, 2.0 }) // silence or light compression after the big one
        {
            SCOPED_TRACE (testing::Message() << v.name << ", " << between << " dB between");
            auto fresh = makeHold (v);
            const auto expected = releaseOfModerateTransient (fresh, v);
            // Halfway through the release the fresh unit must still be above 2.0, well over the
            // 1.0 it is fed, so the comparison below covers a held release and not a signal
            // already at its input.
            ASSERT_GT (expected[static_cast<size_t> (samplesFor (v.releaseMs * 0.5))], 2.0) << "the fresh unit holds";

            auto hold = makeHold (v);
            // A 24 peak, then thirty release times of 0 or 2; the later release must match the
            // fresh unit to 1e-9, checked on every 97th sample.
            hold.process (24.0);
            for (int i = 0; i < samplesFor (v.releaseMs * 30); ++i)
                hold.process (between);
            const auto afterBigOne = releaseOfModerateTransient (hold, v);
            ASSERT_EQ (afterBigOne.size(), expected.size());
            for (size_t i = 0; i < expected.size(); i += 97)
                EXPECT_NEAR (afterBigOne[i], expected[i], 1e-9) << "sample " << i;
        }
}

TEST (ReleaseHoldTest, AReductionWithinTheDropOfThePeakReArmsTheFloor)
{
    for (const auto& v : kVariants)
    {
        auto hold = makeHold (v);
        hold.process (20.0);
        // A reduction half the drop below the 20 peak passes through unchanged, and the next 0
        // input still returns the held 20.
        EXPECT_EQ (hold.process (20.0 - 0.5 * hold.getDrop()), 20.0 - 0.5 * hold.getDrop()) << v.name;
        EXPECT_NEAR (hold.process (0.0), 20.0, 1e-9) << v.name;
    }
}

TEST (ReleaseHoldTest, RescaledCounterKeepsElapsedTimeAcrossRates)
{
    for (const auto& v : kVariants)
    {
        auto reference = makeHold (v);
        auto rescaled = makeHold (v);
        reference.process (10.0);
        rescaled.process (10.0);
        for (int i = 0; i < samplesFor (v.releaseMs * 0.5); ++i)
        {
            reference.process (0.0);
            rescaled.process (0.0);
        }
        // The unit has run half a release at 48 kHz; after it is prepared at twice the rate,
        // rescaleCounter (2.0) is applied so that it continues from the same elapsed time.
        rescaled.prepare (2.0 * kRate);
        rescaled.rescaleCounter (2.0);
        const double a = reference.process (0.0);
        const double b = rescaled.process (0.0);
        EXPECT_NEAR (a, b, 0.01) << v.name;
        // b above 0.5 shows the unit is still mid-release, so the match is not just two fully
        // decayed outputs.
        EXPECT_GT (b, 0.5) << v.name;
    }
}
