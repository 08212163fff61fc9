/*
 * Checks the FastMath approximations against the C library, and the SplitMix64 generator's ranges
 * and stream separation. Each fast function is swept over a wide range with its worst error held
 * under a bound. The edges (underflow, NaN, zero, negatives, subnormals) must give the library's
 * answer or a fixed floor.
 */
#include "circuits/FastMath.h"
#include "circuits/SplitMix64.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane::circuits;

TEST (FastMath, ExpTracksTheLibraryOverItsRange)
{
    double worst = 0.0;
    // About 100,000 points; the error is relative because exp spans hundreds of decades here.
    for (double x = -690.0; x <= 690.0; x += 0.0137)
        worst = std::max (worst, std::abs (fastExp (x) / std::exp (x) - 1.0));
    EXPECT_LT (worst, 1e-5);
    // Below the range the result flushes to exactly zero, and at +700 it must equal the library
    // bit for bit.
    EXPECT_EQ (fastExp (-700.0), 0.0);
    EXPECT_EQ (fastExp (-1e9), 0.0);
    EXPECT_EQ (fastExp (700.0), std::exp (700.0));
    // A NaN stays a NaN rather than becoming an exponent (undefined behaviour).
    EXPECT_TRUE (std::isnan (fastExp (std::nan (""))));
}

TEST (FastMath, LogTracksTheLibraryForNormalNumbers)
{
    double worst = 0.0;
    for (double e = -300.0; e <= 300.0; e += 0.173)
    {
        const double x = std::pow (10.0, e) * 1.2345;
        worst = std::max (worst, std::abs (fastLog (x) - std::log (x)));
    }
    EXPECT_LT (worst, 1e-7);
    // Outside the fast path the library answers.
    EXPECT_TRUE (std::isinf (fastLog (0.0)));
    EXPECT_TRUE (std::isnan (fastLog (-1.0)));
    // 4.9e-320 is subnormal and must match the library.
    EXPECT_DOUBLE_EQ (fastLog (4.9e-320), std::log (4.9e-320));
}

TEST (FastMath, PowAndLevel)
{
    EXPECT_NEAR (fastPow (2.0, 10.0), 1024.0, 1024.0 * 1e-6);
    EXPECT_DOUBLE_EQ (fastPow (-2.0, 2.0), 4.0);
    EXPECT_NEAR (levelDb (0.5), -6.0206, 1e-4);
    // 20·log10(1e-10) would be −200 dB; levelDb stops at −80, and peakDb reports −120 for zero.
    EXPECT_EQ (levelDb (1e-10), -80.0);
    EXPECT_EQ (peakDb (0.0), -120.0);
}

TEST (SplitMix64, UniformDrawsStayInRangeAndStreamsDiffer)
{
    auto a = SplitMix64::forStage (42, 0x1234);
    auto b = SplitMix64::forStage (42, 0x5678);
    double mean = 0.0;
    bool allSame = true;
    for (int i = 0; i < 10000; ++i)
    {
        const double u = a.uniform();
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
        const double v = b.bipolar();
        ASSERT_GE (v, -1.0);
        ASSERT_LT (v, 1.0);
        // allSame stays true only if each of b's bipolar draws is a's uniform draw mapped onto
        // [−1, 1).
        allSame = allSame && u == (v + 1.0) * 0.5;
        mean += u;
    }
    EXPECT_NEAR (mean / 10000.0, 0.5, 0.02);
    EXPECT_FALSE (allSame);
    // A seed that cancels the constant still gives a working stream.
    auto zero = SplitMix64::forStage (0x1234, 0x1234);
    EXPECT_NE (zero.next(), SplitMix64 (0).next());
}
