/*
 * Tests BandCompressor with the sub and HF band configs and model values 0 to 3 at 96 kHz.
 * makeBand gives a heavy common setting: -18 dB threshold, 20:1, 5 ms attack, 200 ms release, full
 * parallel, no makeup, no noise. A unit sine, about -3 dB RMS, therefore sits some 15 dB above
 * threshold. runTone drives a stereo sine and reports mean-square levels over the last 100 ms. The
 * tests cover band selectivity, parallel 0, channel linking, switch fades, auto makeup and extreme
 * settings.
 */
#include "circuits/BandCompressor.h"
#include "circuits/HFCompressor.h"
#include "circuits/SubCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using orvane::circuits::BandCompressor;
using orvane::circuits::HFCompressor;
using orvane::circuits::SplitMix64;
using orvane::circuits::SubCompressor;

namespace
{
constexpr double kRate = 96000.0;
constexpr double kPi = 3.141592653589793;

// Each band pairs a config with its crossover and two test tones, one inside the compressed band
// and one far outside; e.g. the sub band splits at 100 Hz, compresses 40 Hz and should leave 5 kHz
// alone.
struct Band
{
    const char* name;
    const BandCompressor::Config* config;
    double crossover;
    double inBandHz;
    double outOfBandHz;
};

const Band kBands[] = {
    { "sub", &SubCompressor::kConfig, 100.0, 40.0, 5000.0 },
    { "hf", &HFCompressor::kConfig, 8000.0, 16000.0, 200.0 },
};

std::unique_ptr<BandCompressor> makeBand (const Band& band, int model)
{
    auto c = std::make_unique<BandCompressor> (*band.config);
    c->setModel (model);
    c->setThreshold (-18.0);
    c->setCrossover (band.crossover);
    c->setAttack (5.0);
    c->setRelease (200.0);
    c->setRatio (20.0);
    c->setMakeup (0.0);
    c->setParallel (1.0);
    c->setNoise (false);
    c->prepare (kRate);
    return c;
}

struct Levels
{
    double inDb;
    double outDb;
};

// Runs a stereo tone (right channel scaled) for `seconds`, measuring the last 100 ms.
Levels runTone (BandCompressor& c, double hz, double amplitude, double seconds, double rightScale = 1.0, double* outRightDb = nullptr)
{
    const int n = static_cast<int> (seconds * kRate);
    const int measured = static_cast<int> (0.1 * kRate);
    double in = 0.0, out = 0.0, outRight = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = amplitude * std::sin (2.0 * kPi * hz * i / kRate);
        double l = x, r = x * rightScale;
        c.processSample (l, r);
        // Only the last 9600 samples are summed, so attack and release have settled before
        // measuring.
        if (i >= n - measured)
        {
            in += x * x;
            out += l * l;
            outRight += r * r;
        }
    }
    if (outRightDb != nullptr)
        *outRightDb = 10.0 * std::log10 (outRight / (in * rightScale * rightScale));
    // Mean-square levels in dB; a unit sine gives inDb of about -3.01.
    return { 10.0 * std::log10 (in / measured), 10.0 * std::log10 (out / measured) };
}
} // namespace

TEST (BandCompressorTest, InBandToneIsCompressedOutOfBandToneIsNot)
{
    for (const auto& band : kBands)
    {
        for (int model = 0; model < 4; ++model)
        {
            // The in-band tone must drop by more than 3 dB and report more than 3 dB of reduction;
            // the out-of-band tone at the same level must pass within 0.1 dB.
            auto inBand = makeBand (band, model);
            const auto a = runTone (*inBand, band.inBandHz, 1.0, 1.5);
            EXPECT_LT (a.outDb - a.inDb, -3.0) << band.name << " model " << model;
            EXPECT_GT (inBand->gainReductionDb(), 3.0) << band.name << " model " << model;

            auto outOfBand = makeBand (band, model);
            const auto b = runTone (*outOfBand, band.outOfBandHz, 1.0, 1.0);
            EXPECT_NEAR (b.outDb, b.inDb, 0.1) << band.name << " model " << model;
        }
    }
}

TEST (BandCompressorTest, ParallelZeroIsTransparentWhateverTheReduction)
{
    for (const auto& band : kBands)
    {
        for (int model = 0; model < 4; ++model)
        {
            // With parallel 0 the detector still reduces by more than 3 dB, yet both outputs must
            // match their inputs within 1e-9 despite 9 dB makeup. The right channel gets -x so
            // each channel is checked against its own input.
            auto c = makeBand (band, model);
            c->setParallel (0.0);
            c->setMakeup (9.0);
            c->reset();
            double worst = 0.0;
            for (int i = 0; i < static_cast<int> (kRate); ++i)
            {
                const double x = std::sin (2.0 * kPi * band.inBandHz * i / kRate);
                double l = x, r = -x;
                c->processSample (l, r);
                worst = std::max ({ worst, std::abs (l - x), std::abs (r + x) });
            }
            EXPECT_GT (c->gainReductionDb(), 3.0) << band.name << " model " << model;
            EXPECT_LT (worst, 1e-9) << band.name << " model " << model;
            EXPECT_EQ (c->shelfGainLeftDb(), 0.0);
        }
    }
}

TEST (BandCompressorTest, UnlinkedShelvesFollowTheirOwnChannel)
{
    for (const auto& band : kBands)
    {
        for (bool linked : { true, false })
        {
            auto c = makeBand (band, 0);
            c->setLink (linked);
            c->reset(); // applies the pending switch at once
            double rightDb = 0.0;
            // The right channel is 0.01 of the left, 40 dB down and below threshold. When linked,
            // it must follow the left's reduction within 0.5 dB; when unlinked, it must pass
            // within 0.1 dB.
            const auto left = runTone (*c, band.inBandHz, 1.0, 1.5, 0.01, &rightDb);
            EXPECT_LT (left.outDb - left.inDb, -3.0) << band.name;
            if (linked)
            {
                EXPECT_NEAR (rightDb, left.outDb - left.inDb, 0.5) << band.name;
            }
            else
            {
                EXPECT_NEAR (rightDb, 0.0, 0.1) << band.name;
            }
        }
    }
}

TEST (BandCompressorTest, SwitchChangesFadeThroughDryWithoutSteps)
{
    enum Change
    {
        model,
        soft,
        link,
        noise,
        postCompressor,
    };
    for (const auto& band : kBands)
    {
        for (Change change : { model, soft, link, noise, postCompressor })
        {
            auto c = makeBand (band, 0);
            c->setMakeup (6.0);
            c->reset();
            const double hz = band.inBandHz;
            const double ownStep = 2.0 * kPi * hz / kRate; // largest sample-to-sample step of the input
            double previous = 0.0, worst = 0.0, lowestRamp = 1.0;
            const int n = static_cast<int> (0.6 * kRate);
            for (int i = 0; i < n; ++i)
            {
                // Each switch flips halfway through the 0.6 s run; from 10 samples before that,
                // the largest sample step and the lowest rampValue are tracked. At 40 Hz, ownStep
                // is 2π·40/96000, about 0.0026.
                if (i == n / 2)
                {
                    switch (change)
                    {
                        case model: c->setModel (3); break;
                        case soft: c->setSoft (false); break;
                        case link: c->setLink (false); break;
                        case noise: c->setNoise (true); break;
                        case postCompressor: c->setPostCompressor (true); break;
                    }
                }
                double l = std::sin (2.0 * kPi * hz * i / kRate), r = l;
                c->processSample (l, r);
                if (i > n / 2 - 10)
                {
                    worst = std::max (worst, std::abs (l - previous));
                    lowestRamp = std::min (lowestRamp, c->rampValue());
                }
                previous = l;
            }
            // A noise change must leave the ramp at 1, while every other change must fade fully to
            // dry (ramp at most 1e-6).
            if (change == noise)
                EXPECT_EQ (lowestRamp, 1.0) << band.name << ": the hiss fades alone, the band does not dip";
            else
                EXPECT_LE (lowestRamp, 1e-6) << band.name << " change " << change;
            EXPECT_LT (worst, 2.0 * ownStep) << band.name << " change " << change; // +6 dB makeup doubles the band
            if (change == model)
            {
                EXPECT_EQ (c->getModel(), 3);
            }
            if (change == postCompressor)
            {
                EXPECT_TRUE (c->isPostCompressor());
            }
        }
    }
}

TEST (BandCompressorTest, AutoMakeupRestoresTheAverageReduction)
{
    for (const auto& band : kBands)
    {
        // The two units differ only in auto gain: the plain one must still lose more than 3 dB,
        // while the restored one must come back within 1 dB of the input level.
        auto plain = makeBand (band, 1);
        auto restored = makeBand (band, 1);
        restored->setAutoGain (true);
        const auto a = runTone (*plain, band.inBandHz, 1.0, 20.0);
        const auto b = runTone (*restored, band.inBandHz, 1.0, 20.0);
        EXPECT_LT (a.outDb - a.inDb, -3.0) << band.name;
        EXPECT_NEAR (b.outDb - b.inDb, 0.0, 1.0) << band.name;
    }
}

TEST (BandCompressorTest, ExtremeSettingsWithLoudNoiseStayFinite)
{
    for (const auto& band : kBands)
    {
        for (int model = 0; model < 4; ++model)
        {
            // Negative crossover, zero times, ratio 1e9, parallel 7 and makeup 1e6, driven by ±100
            // noise seeded with 3 so any failure repeats at the same sample; ASSERT stops at the
            // first non-finite value.
            auto c = makeBand (band, model);
            c->setThreshold (-100.0);
            c->setRatio (1e9);
            c->setAttack (0.0);
            c->setRelease (0.0);
            c->setMakeup (1e6);
            c->setParallel (7.0);
            c->setCrossover (-5.0);
            c->setAutoGain (true);
            c->setAge (1.6, 0.12, 0.15, 0.2);
            c->setTolerance (42, 0.4);
            c->reset();
            SplitMix64 random (3);
            for (int i = 0; i < static_cast<int> (kRate); ++i)
            {
                double l = 100.0 * random.bipolar(), r = 100.0 * random.bipolar();
                c->processSample (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (c->gainReductionDb()))
                    << band.name << " model " << model << " sample " << i;
            }
        }
    }
}
