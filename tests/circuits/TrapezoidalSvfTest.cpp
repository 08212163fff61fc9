#include "circuits/eqcore/TrapezoidalSvf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using orvane::circuits::eqcore::TrapezoidalSvf;

namespace
{
constexpr double kPi = 3.141592653589793;

// Magnitude in dB of the filter's response at one frequency, from its impulse response.
double responseDb (TrapezoidalSvf filter, double hz)
{
    filter.reset();
    const double rate = filter.getSampleRate();
    std::complex<double> sum;
    for (int n = 0; n < 1 << 17; ++n)
    {
        const double h = filter.processSample (n == 0 ? 1.0 : 0.0);
        sum += h * std::polar (1.0, -2.0 * kPi * hz * n / rate);
    }
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (TrapezoidalSvf, ShelvesAndBellReachTheirGainWhereExpected)
{
    struct Case
    {
        int type;
        double hz, gainDb, q;
        double probeHz, expectedDb;
    };
    const Case cases[] = {
        // low shelf: full gain far below, half at the corner, none far above
        { TrapezoidalSvf::lowShelf, 1000.0, 6.0, 0.707, 20.0, 6.0 },
        { TrapezoidalSvf::lowShelf, 1000.0, 6.0, 0.707, 1000.0, 3.0 },
        { TrapezoidalSvf::lowShelf, 1000.0, -9.0, 0.707, 20000.0, 0.0 },
        // bell: full gain at the centre, gone two decades away
        { TrapezoidalSvf::bell, 1000.0, 6.0, 2.0, 1000.0, 6.0 },
        { TrapezoidalSvf::bell, 1000.0, -12.0, 0.5, 1000.0, -12.0 },
        { TrapezoidalSvf::bell, 1000.0, 12.0, 2.0, 10.0, 0.0 },
        // high shelf mirrors the low shelf
        { TrapezoidalSvf::highShelf, 2000.0, -6.0, 0.707, 20000.0, -6.0 },
        { TrapezoidalSvf::highShelf, 2000.0, -6.0, 0.707, 2000.0, -3.0 },
        { TrapezoidalSvf::highShelf, 2000.0, 6.0, 0.707, 30.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        TrapezoidalSvf filter (c.type);
        filter.setSampleRate (96000.0);
        filter.setParameters (c.hz, c.gainDb, c.q);
        EXPECT_NEAR (responseDb (filter, c.probeHz), c.expectedDb, 0.05)
            << "type " << c.type << " at " << c.probeHz << " Hz";
    }
}

TEST (TrapezoidalSvf, ZeroGainIsAnExactPassThrough)
{
    for (int type = 0; type < 3; ++type)
    {
        TrapezoidalSvf filter (type);
        filter.setParameters (300.0, 0.0, 4.0);
        for (int n = 0; n < 1000; ++n)
        {
            const double x = std::sin (0.37 * n) + 0.3 * std::cos (0.011 * n * n);
            ASSERT_EQ (filter.processSample (x), x) << "type " << type;
        }
    }
}

TEST (TrapezoidalSvf, SettersLimitTheirValues)
{
    TrapezoidalSvf filter (TrapezoidalSvf::bell);
    filter.setSampleRate (200.0); // counts as 1000 Hz
    EXPECT_EQ (filter.getSampleRate(), 1000.0);

    filter.setFrequency (5000.0);
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 450.0);
    filter.setFrequency (1.0);
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 10.0);

    filter.setGain (40.0);
    EXPECT_EQ (filter.getGain(), 24.0);
    filter.setGain (-40.0);
    EXPECT_EQ (filter.getGain(), -24.0);

    filter.setQ (0.0);
    EXPECT_EQ (filter.getQ(), 0.1);
    filter.setQ (50.0);
    EXPECT_EQ (filter.getQ(), 10.0);

    // a frequency limited at a low rate does not survive as a stale coefficient
    filter.setSampleRate (48000.0);
    filter.setFrequency (1000.0);
    filter.setGain (6.0);
    filter.setQ (2.0);
    EXPECT_NEAR (responseDb (filter, 1000.0), 6.0, 0.05);
}
