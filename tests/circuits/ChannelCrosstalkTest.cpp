/*
 * Tests ChannelCrosstalk by driving a unit sine on the left with silence on the right, measuring
 * the leak as the right channel's RMS relative to the left input's. Circuits 0 to 2 are expected
 * to leak more under supply load, up to a 12 dB cap, while circuit 7 ignores load. The other tests
 * check that reset clears both the supply rise and the filter state, and that extreme rates and
 * levels stay finite.
 */
#include "circuits/ChannelCrosstalk.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::ChannelCrosstalk;

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 96000.0;

// RMS that leaks into the silent right channel from a unit sine on the left, relative
// to the sine's own RMS.
double leakage (ChannelCrosstalk& x, double hz, double load)
{
    // Resets before each measurement so an earlier frequency or load does not carry in; the first
    // 50 ms are discarded as settling.
    x.reset();
    x.setSupplyLevel (load);
    const int settle = static_cast<int> (0.05 * kRate);
    const int measure = static_cast<int> (0.1 * kRate);
    double leaked = 0.0, driven = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        double l = std::sin (2.0 * kPi * hz * n / kRate), r = 0.0;
        const double in = l;
        x.processSample (l, r);
        if (n >= settle)
        {
            leaked += r * r;
            driven += in * in;
        }
    }
    return std::sqrt (leaked / driven);
}
} // namespace

TEST (ChannelCrosstalk, LeakageIsSmallRisesWithFrequencyAndWithLoadByAtMost12Db)
{
    struct Case
    {
        int circuit;
        bool followsLoad;
    };
    const Case cases[] = { { 0, true }, { 1, true }, { 2, true }, { 7, false } };
    // The 12 dB cap as an amplitude ratio: 10^(12/20), about 3.98.
    const double maxRise = std::pow (10.0, 12.0 / 20.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "circuit " << c.circuit);
        ChannelCrosstalk x;
        x.setCircuit (c.circuit);
        x.setAge (1.35); // the oldest unit leaks most
        x.prepare (kRate);

        const double lowIdle = leakage (x, 200.0, 0.0);
        const double highIdle = leakage (x, 12000.0, 0.0);
        EXPECT_GT (lowIdle, 0.0);
        EXPECT_LT (20.0 * std::log10 (highIdle), -60.0) << "a real output stage keeps crosstalk well down";
        EXPECT_GT (highIdle, 2.0 * lowIdle) << "capacitive coupling adds leakage at high frequencies";

        double previous = lowIdle;
        // Positive loads rise in order, so each leak must be at least the one before; the final
        // -100 is checked only against the cap.
        for (double load : { 0.1, 0.5, 1.0, 3.0, 100.0, -100.0 })
        {
            const double loaded = leakage (x, 200.0, load);
            if (load > 0.0)
            {
                EXPECT_GE (loaded, previous * (1.0 - 1e-9)) << "more load never leaks less, load " << load;
            }
            EXPECT_LE (loaded / lowIdle, maxRise * (1.0 + 1e-9)) << load;
            previous = loaded;
        }

        // At load 100, a following circuit must reach the full 12 dB rise within 1e-3, while
        // circuit 7 leaks exactly as at idle.
        const double heavy = leakage (x, 200.0, 100.0);
        if (c.followsLoad)
            EXPECT_NEAR (heavy / lowIdle, maxRise, 1e-3);
        else
            EXPECT_DOUBLE_EQ (heavy, lowIdle);
    }
}

TEST (ChannelCrosstalk, ResetForgetsTheSupplyRiseAndTheFilterState)
{
    ChannelCrosstalk x;
    x.prepare (kRate);
    x.setSupplyLevel (10.0);
    ASSERT_GT (x.getSupplyGain(), 1.0);
    double l = 1.0, r = 1.0;
    x.processSample (l, r);

    // After reset, a zero input must give exactly zero on both outputs, so no filter memory or
    // supply rise remains.
    x.reset();
    EXPECT_DOUBLE_EQ (x.getSupplyGain(), 1.0);
    l = 0.0;
    r = 0.0;
    x.processSample (l, r);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 0.0);
}

TEST (ChannelCrosstalk, ExtremesStayFinite)
{
    // Rates of 0 and 3.072 MHz, age 1e3, supply 1e300, ±1e200 inputs and a subnormal right sample
    // must all give finite output.
    for (double rate : { 0.0, 1000.0, 16.0 * 192000.0 })
    {
        ChannelCrosstalk x;
        x.setCircuit (1);
        x.setAge (1e3);
        x.prepare (rate);
        x.setSupplyLevel (1e300);
        for (int n = 0; n < 1000; ++n)
        {
            double l = n % 2 ? 1e200 : -1e200, r = 1e-310;
            x.processSample (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate;
        }
    }
}
