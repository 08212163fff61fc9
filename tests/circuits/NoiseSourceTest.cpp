/*
 * Checks a seeded noise source in two modes. nextGaussian gives white deviates, and the tests
 * expect them to have mean near zero, a standard deviation of 1/√3 and a normal-shaped spread.
 * next is checked for repeatability: the same seed must give the same sequence, and calling seed
 * again must restart it. setBlend is checked by comparing how much power lands in the first
 * difference of next at blend 0 and at blend 1. The measure helper collects the first two moments
 * of either mode.
 */
#include "circuits/NoiseSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvane::circuits::NoiseSource;

namespace
{
struct Moments
{
    double mean = 0.0;
    double deviation = 0.0;
};

// Draws from nextGaussian when white is true and from next otherwise, then computes the deviation
// as √(E[x²] − mean²).
Moments measure (NoiseSource& source, int draws, bool white)
{
    double sum = 0.0, sumSquares = 0.0;
    for (int i = 0; i < draws; ++i)
    {
        const double x = white ? source.nextGaussian() : source.next();
        sum += x;
        sumSquares += x * x;
    }
    const double mean = sum / draws;
    return { mean, std::sqrt (sumSquares / draws - mean * mean) };
}
} // namespace

TEST (NoiseSourceTest, WhiteDeviatesAreCentredWithDeviationOneOverRootThree)
{
    for (std::uint64_t seed : { 0ULL, 1ULL, 0xdeadbeefcafef00dULL })
    {
        NoiseSource source (seed);
        const auto m = measure (source, 1000000, true);
        EXPECT_NEAR (m.mean, 0.0, 0.003) << "seed " << seed;
        EXPECT_NEAR (m.deviation, 1.0 / std::sqrt (3.0), 0.003) << "seed " << seed;
    }
}

TEST (NoiseSourceTest, WhiteDeviatesAreGaussianShaped)
{
    // Fraction within one standard deviation of a normal distribution: 68.27 %.
    NoiseSource source (42);
    const double sigma = 1.0 / std::sqrt (3.0);
    int inside = 0;
    const int draws = 1000000;
    for (int i = 0; i < draws; ++i)
        inside += std::abs (source.nextGaussian()) < sigma ? 1 : 0;
    // A normal distribution puts 68.27 % of its values within one standard deviation. Over a
    // million draws the measured fraction must land within ±0.3 % of that.
    EXPECT_NEAR (static_cast<double> (inside) / draws, 0.6827, 0.003);
}

TEST (NoiseSourceTest, SameSeedSameSequenceAndReseedRestarts)
{
    NoiseSource a (1234), b (1234), c (4321);
    std::vector<double> first;
    bool anyDifferent = false;
    for (int i = 0; i < 1000; ++i)
    {
        const double x = a.next();
        first.push_back (x);
        EXPECT_EQ (x, b.next());
        // The || stops calling c.next() after the first mismatch, so c only has to differ once in
        // the 1000 draws.
        anyDifferent = anyDifferent || x != c.next();
    }
    EXPECT_TRUE (anyDifferent);

    // Calling seed with the original value must replay exactly the 1000 values recorded in first.
    a.seed (1234);
    for (double x : first)
        EXPECT_EQ (x, a.next());
}

TEST (NoiseSourceTest, PinkBlendConcentratesEnergyAtLowFrequencies)
{
    // Compare the power of the first difference (a high-pass) with the total power:
    // white noise has twice its power in the difference, pink far less.
    struct Case { double blend; double minRatio; double maxRatio; };
    // For independent samples, E[(x−p)²] = 2·E[x²], so blend 0 must give a ratio near 2. Blend 1
    // must give a ratio below 0.6.
    for (const auto& c : { Case { 0.0, 1.9, 2.1 }, Case { 1.0, 0.0, 0.6 } })
    {
        NoiseSource source (7);
        source.setBlend (c.blend);
        double previous = 0.0, power = 0.0, differencePower = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const double x = source.next();
            // The first 5000 samples are left out of both sums, including the first difference
            // taken against the starting previous of 0.
            if (i > 5000)
            {
                power += x * x;
                differencePower += (x - previous) * (x - previous);
            }
            previous = x;
        }
        const double ratio = differencePower / power;
        EXPECT_GT (ratio, c.minRatio) << "blend " << c.blend;
        EXPECT_LT (ratio, c.maxRatio) << "blend " << c.blend;
    }
}
