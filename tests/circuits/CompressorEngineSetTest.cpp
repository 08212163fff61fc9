/*
 * Tests CompressorEngineSet, where each process call picks one of four models by index. The calls
 * pass 1.0 or a value slightly above as the second argument. makeSet gives each test the same 48
 * kHz setup: -20 dB, 6:1, 10 ms attack, 300 ms release, soft knee and a fixed tolerance seed. The
 * tests check the hiss flag, linked against unlinked reduction, finiteness at extreme settings,
 * repeatable per-seed tolerance, and that switching off the audio output leaves the reductions
 * bit-identical.
 */
#include "circuits/CompressorEngineSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using orvane::circuits::CompressorEngineSet;
using orvane::circuits::SplitMix64;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;
// kNames[model] indexes by each constant's value, so the names must follow the constants' numeric
// order.
constexpr int kModels[] = { CompressorEngineSet::sll, CompressorEngineSet::nevy, CompressorEngineSet::amok, CompressorEngineSet::maney };
const char* const kNames[] = { "SLL", "Nevy", "Amok", "Maney" };

std::unique_ptr<CompressorEngineSet> makeSet()
{
    auto set = std::make_unique<CompressorEngineSet>();
    set->prepare (kRate);
    set->setTolerance (0x1234, 777, 0.2);
    set->setThreshold (-20.0);
    set->setRatio (6.0);
    set->setAttack (10.0);
    set->setRelease (300.0);
    set->setSoft (true);
    return set;
}
} // namespace

TEST (CompressorEngineSetTest, HissFlagOffAddsNoNoise)
{
    for (int model : kModels)
    {
        auto set = makeSet();
        set->setHiss (false);
        double first = 0.0, firstRight = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            double l = 0.0, r = 0.0;
            set->process (model, 1.0, l, r);
            if (i == 0)
            {
                first = l;
                firstRight = r;
            }
            // Silence gives at most a constant control feed-through, never noise.
            EXPECT_EQ (l, first) << kNames[model];
            EXPECT_EQ (r, firstRight) << kNames[model];
        }

        // With hiss on, the silent output must move away from its quiet value within 100 samples,
        // but by less than 1e-4 (-80 dB).
        set->setHiss (true);
        double l = 0.0, r = 0.0, varied = 0.0;
        for (int i = 0; i < 100; ++i)
        {
            l = r = 0.0;
            set->process (model, 1.0, l, r);
            varied = std::max (varied, std::abs (l - first));
        }
        EXPECT_GT (varied, 0.0) << kNames[model];
        EXPECT_LT (varied, 1e-4) << kNames[model];
    }
}

TEST (CompressorEngineSetTest, LinkedChannelsShareOneReductionUnlinkedKeepTheirOwn)
{
    for (int model : kModels)
    {
        for (bool linked : { true, false })
        {
            auto set = makeSet();
            set->setLink (linked);
            double g = 0.0;
            // Two seconds of a 0.8 sine on the left only: the left reduction must exceed 3 dB and
            // the returned value must equal the larger channel reduction. Linked channels must
            // report the same reduction, and an unlinked right channel must stay under 0.01 dB.
            for (int i = 0; i < 2 * 48000; ++i)
            {
                double l = 0.8 * std::sin (2.0 * kPi * 1000.0 * i / kRate), r = 0.0;
                g = set->process (model, 1.0, l, r);
            }
            const double left = set->gainReductionLeftDb (model);
            const double right = set->gainReductionRightDb (model);
            EXPECT_GT (left, 3.0) << kNames[model] << " linked " << linked;
            EXPECT_EQ (g, std::max (left, right)) << kNames[model];
            if (linked)
            {
                EXPECT_EQ (left, right) << kNames[model];
            }
            else
            {
                EXPECT_LT (right, 0.01) << kNames[model];
            }
        }
    }
}

TEST (CompressorEngineSetTest, ExtremeSettingsAndLoudNoiseStayFinite)
{
    struct Setting
    {
        double threshold, ratio, attack, release;
        bool soft, linked;
        double amplitude;
    };
    // Four settings: a deep, instant reduction of loud noise; absurd values including a negative
    // attack; a threshold far above a 1e-12 signal; and a long release with noise at 8.
    const Setting settings[] = {
        { -60.0, 20.0, 0.0, 0.0, false, true, 100.0 },
        { -1e9, 1e9, -5.0, 1e9, true, false, 100.0 },
        { 12.0, 1.0, 1e6, 50.0, true, true, 1e-12 },
        { -18.0, 20.0, 0.1, 8000.0, false, false, 8.0 },
    };
    for (int model : kModels)
    {
        for (const auto& s : settings)
        {
            auto set = makeSet();
            set->setThreshold (s.threshold);
            set->setRatio (s.ratio);
            set->setAttack (s.attack);
            set->setRelease (s.release);
            set->setSoft (s.soft);
            set->setLink (s.linked);
            set->setAge (1.6, 0.12, 0.15, 0.2);
            SplitMix64 random (9);
            for (int i = 0; i < 48000; ++i)
            {
                double l = s.amplitude * random.bipolar(), r = s.amplitude * random.bipolar();
                const double g = set->process (model, 1.03, l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (g))
                    << kNames[model] << " threshold " << s.threshold << " sample " << i;
            }
        }
    }
}

TEST (CompressorEngineSetTest, ToleranceMakesUnitsDifferButRepeatable)
{
    // Returns the sum of 0.1 s of output for a given tolerance seed: the same seed must give
    // bit-identical sums, a different seed a different sum.
    auto run = [] (std::uint64_t seed, int model) {
        auto set = makeSet();
        set->setTolerance (seed, 777, 0.2);
        double sum = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            double l = 0.5 * std::sin (2.0 * kPi * 440.0 * i / kRate), r = l;
            set->process (model, 1.0, l, r);
            sum += l;
        }
        return sum;
    };
    for (int model : kModels)
    {
        EXPECT_EQ (run (1, model), run (1, model)) << kNames[model];
        EXPECT_NE (run (1, model), run (2, model)) << kNames[model];
    }
}

TEST (CompressorEngineSetTest, SkippingTheAudioPathLeavesTheReductionsAlone)
{
    for (int model : kModels)
    {
        auto full = makeSet();
        auto detectOnly = makeSet();
        detectOnly->setAudioOutputUsed (false);
        SplitMix64 random (21);
        for (int i = 0; i < 48000; ++i)
        {
            // The noise amplitude switches between 0.9 and 0.05 every 4800 samples, so attack and
            // release both run. The right channel is -0.5 times the left, so the two channels
            // differ.
            const double x = (i / 4800 % 2 ? 0.9 : 0.05) * random.bipolar();
            double l1 = x, r1 = -0.5 * x, l2 = x, r2 = -0.5 * x;
            const double a = full->process (model, 1.02, l1, r1);
            const double b = detectOnly->process (model, 1.02, l2, r2);
            // The returned reduction and the right channel's reduction must match exactly on every
            // sample.
            ASSERT_EQ (a, b) << kNames[model] << " sample " << i;
            ASSERT_EQ (full->gainReductionRightDb (model), detectOnly->gainReductionRightDb (model));
        }
    }
}
