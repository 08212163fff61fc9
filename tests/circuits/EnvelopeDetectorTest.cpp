/*
 * Checks EnvelopeDetector's timing and level: attack and release are measured as the time to cover
 * 63% of a step, RMS mode is checked at its settled level on a rectified sine, and zero or
 * negative times must clamp to the class minimums.
 */
#include "circuits/EnvelopeDetector.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::EnvelopeDetector;

namespace
{
constexpr double kRate = 48000.0;
}

TEST (EnvelopeDetectorTest, AttackAndReleaseReach63PercentInTheirTime)
{
    struct Case
    {
        double attackMs;
        double releaseMs;
    };
    for (const auto& c : { Case { 1.0, 50.0 }, Case { 10.0, 150.0 }, Case { 0.25, 500.0 } })
    {
        EnvelopeDetector d;
        d.prepare (kRate);
        d.setAttack (c.attackMs);
        d.setRelease (c.releaseMs);
        // 1 ms at 48 kHz is 48 samples. After that many samples of a unit step, a one-pole
        // follower sits at 1 − e^−1 ≈ 0.632.
        const int attackSamples = static_cast<int> (std::lround (c.attackMs * 0.001 * kRate));
        for (int i = 0; i < attackSamples; ++i)
            d.process (1.0);
        EXPECT_NEAR (d.value(), 1.0 - std::exp (-1.0), 0.01) << c.attackMs;

        // The output first settles at 1, so the release is timed from there down to e^−1 ≈ 0.368.
        for (int i = 0; i < 20 * attackSamples + 1000; ++i)
            d.process (1.0);
        const int releaseSamples = static_cast<int> (std::lround (c.releaseMs * 0.001 * kRate));
        for (int i = 0; i < releaseSamples; ++i)
            d.process (0.0);
        EXPECT_NEAR (d.value(), std::exp (-1.0), 0.01) << c.releaseMs;
    }
}

TEST (EnvelopeDetectorTest, RmsModeSettlesAtTheRmsOfASine)
{
    EnvelopeDetector d;
    d.prepare (kRate);
    d.setRms (true);
    d.setRmsWindow (50.0);
    d.setAttack (5.0);
    d.setRelease (500.0);
    for (int i = 0; i < 2 * 48000; ++i)
        d.process (std::abs (0.8 * std::sin (2.0 * 3.141592653589793 * 997.0 * i / kRate)));
    // A 0.8 sine has an RMS of about 0.566.
    EXPECT_NEAR (d.value(), 0.8 / std::sqrt (2.0), 0.01);
}

TEST (EnvelopeDetectorTest, TimesAreLimitedToTheirMinimums)
{
    EnvelopeDetector d;
    d.setAttack (0.0);
    d.setRelease (-3.0);
    EXPECT_EQ (d.getAttack(), EnvelopeDetector::kMinAttackMs);
    EXPECT_EQ (d.getRelease(), EnvelopeDetector::kMinReleaseMs);
}
