/*
 * Tests MainCompressor's four models (0 to 3), driven one stereo sample at a time through
 * processSample. makeMain sets a common start: threshold -18 dB, 10 ms attack, 200 ms release,
 * ratio 8, no makeup, parallel 1, noise off. It then prepares at 48 kHz and resets. Tests change
 * settings afterwards and call reset again where a change must hold from the first sample. The
 * tests cover measured level against reported reduction, engine bypass at the top threshold, fades
 * through dry, auto gain, disabled passthrough, finite output under extreme settings and the noise
 * switch.
 */
#include "circuits/MainCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using orvane::circuits::MainCompressor;
using orvane::circuits::SplitMix64;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

std::unique_ptr<MainCompressor> makeMain (int model)
{
    auto c = std::make_unique<MainCompressor>();
    c->setModel (model);
    c->setThreshold (-18.0);
    c->setAttack (10.0);
    c->setRelease (200.0);
    c->setRatio (8.0);
    c->setMakeup (0.0);
    c->setParallel (1.0);
    c->setNoise (false);
    c->prepare (kRate);
    c->reset();
    return c;
}

// Runs a 1 kHz sine for the given seconds and returns the left output's energy over the input's in
// dB, taken over the last 4800 samples (100 periods at 48 kHz); for example, half the power gives
// about -3 dB.
double toneGainDb (MainCompressor& c, double amplitude, double seconds)
{
    const int n = static_cast<int> (seconds * kRate);
    const int measured = 4800;
    double in = 0.0, out = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = amplitude * std::sin (2.0 * kPi * 1000.0 * i / kRate);
        double l = x, r = x;
        c.processSample (l, r);
        if (i >= n - measured)
        {
            in += x * x;
            out += l * l;
        }
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (MainCompressorTest, EveryEngineCompressesALoudTone)
{
    for (int model = 0; model < 4; ++model)
    {
        auto c = makeMain (model);
        const double gain = toneGainDb (*c, 0.5, 2.0);
        // A 0.5 amplitude tone sits about 12 dB above the -18 dB threshold at ratio 8, so
        // reduction must exceed 3 dB.
        EXPECT_LT (gain, -3.0) << "model " << model;
        // The output level matches the reported reduction (the engines colour a little).
        EXPECT_NEAR (gain, -c->gainReductionDb(), 1.0) << "model " << model;
        EXPECT_GT (c->gainReductionLeftDb(), 0.0);
    }
}

TEST (MainCompressorTest, ThresholdAtTheTopTurnsTheEngineOffButMixStillApplies)
{
    struct Case
    {
        double threshold;
        double parallel;
        double makeupDb;
        bool engineOff;
    };
    // The expected gain is 20 log10(parallel * makeup + 1 - parallel). For example, parallel 0.5
    // with +6 dB makeup gives 0.5 * 1.995 + 0.5 = 1.498, about +3.5 dB. At 5.8 the engine must
    // still work.
    const Case cases[] = {
        { 6.0, 1.0, 0.0, true },
        { 5.9, 0.5, 6.0, true },
        { 6.0, 1.0, -6.0, true },
        { 5.8, 1.0, 0.0, false },
    };
    for (const auto& cs : cases)
    {
        for (int model = 0; model < 4; ++model)
        {
            auto c = makeMain (model);
            c->setThreshold (cs.threshold);
            c->setParallel (cs.parallel);
            c->setMakeup (cs.makeupDb);
            c->setRatio (20.0);
            c->reset();
            // Amplitude 4 at ratio 20 would be reduced heavily by any running engine.
            const double gain = toneGainDb (*c, 4.0, 1.0); // +12 dBFS
            const double expected = 20.0 * std::log10 (cs.parallel * std::pow (10.0, cs.makeupDb / 20.0) + 1.0 - cs.parallel);
            if (cs.engineOff)
            {
                EXPECT_EQ (c->gainReductionDb(), 0.0) << cs.threshold << " model " << model;
                EXPECT_NEAR (gain, expected, 1e-6) << cs.threshold << " model " << model;
            }
            else
            {
                EXPECT_GT (c->gainReductionDb(), 0.5) << cs.threshold << " model " << model;
            }
        }
    }
}

TEST (MainCompressorTest, ModelChangeFadesThroughDryWithoutSteps)
{
    for (int from = 0; from < 4; ++from)
    {
        const int to = (from + 1) % 4;
        auto c = makeMain (from);
        const double hz = 1000.0, amplitude = 0.7;
        // The largest per-sample change of the sine itself, A * 2 pi f / fs = 0.7 * 2 pi * 1000 /
        // 48000, about 0.092; across the model change the output may step at most 2 % more.
        const double ownStep = amplitude * 2.0 * kPi * hz / kRate;
        const int n = static_cast<int> (1.0 * kRate);
        double previous = 0.0, worst = 0.0, lowestRamp = 1.0;
        for (int i = 0; i < n; ++i)
        {
            // The switch happens halfway, and steps and ramp are watched from 10 samples before
            // it.
            if (i == n / 2)
                c->setModel (to);
            double l = amplitude * std::sin (2.0 * kPi * hz * i / kRate), r = l;
            c->processSample (l, r);
            if (i > n / 2 - 10)
            {
                worst = std::max (worst, std::abs (l - previous));
                lowestRamp = std::min (lowestRamp, c->rampValue());
            }
            previous = l;
        }
        EXPECT_EQ (c->getModel(), to);
        // The ramp must reach essentially zero, so the switch passes through fully dry.
        EXPECT_LE (lowestRamp, 1e-6) << from << " -> " << to;
        EXPECT_LE (worst, ownStep * 1.02) << from << " -> " << to;
    }
}

TEST (MainCompressorTest, LimiterSwitchFadesOnlyWhileAmokIsSelected)
{
    struct Case
    {
        int model;
        bool fades;
    };
    // Only model 2 fades on a limiter change; models 0 and 3 switch silently.
    for (const auto& cs : { Case { 2, true }, Case { 0, false }, Case { 3, false } })
    {
        auto c = makeMain (cs.model);
        double l = 0.0, r = 0.0;
        c->processSample (l, r);
        c->setLimiter (false);
        double lowestRamp = 1.0;
        for (int i = 0; i < 4800; ++i)
        {
            l = r = 0.1;
            c->processSample (l, r);
            lowestRamp = std::min (lowestRamp, c->rampValue());
        }
        EXPECT_EQ (lowestRamp <= 1e-6, cs.fades) << "model " << cs.model;
        // The Amok engine's limiter is off in every case, whichever model is selected.
        EXPECT_FALSE (c->getEngines().amokCompressor().isLimiterOn()) << "model " << cs.model;
    }
}

TEST (MainCompressorTest, AutoGainBringsTheAverageReductionBack)
{
    auto plain = makeMain (0);
    auto automatic = makeMain (0);
    automatic->setAutoGain (true);
    // 20 s gives auto gain time to settle; the compensated level must be within 0.7 dB of unity.
    const double a = toneGainDb (*plain, 0.5, 20.0);
    const double b = toneGainDb (*automatic, 0.5, 20.0);
    EXPECT_LT (a, -3.0);
    EXPECT_NEAR (b, 0.0, 0.7);
}

TEST (MainCompressorTest, DisabledStagePassesInputAfterTheRamp)
{
    auto c = makeMain (1);
    c->setEnabled (false);
    // Fixed seed for bipolar noise; after the ramp both channels must equal the input exactly.
    SplitMix64 random (11);
    for (int i = 0; i < 4800; ++i)
    {
        double x = random.bipolar(), l = x, r = x;
        c->processSample (l, r);
        if (i > 1000) // past the 20 ms ramp
        {
            EXPECT_EQ (l, x);
            EXPECT_EQ (r, x);
        }
    }
}

TEST (MainCompressorTest, ExtremeSettingsWithLoudNoiseStayFinite)
{
    for (int model = 0; model < 4; ++model)
    {
        for (double amplitude : { 1e-300, 8.0, 100.0 })
        {
            auto c = makeMain (model);
            // Out-of-range values, including negative attack and parallel set to -3 and then 2. At
            // amplitude 1e-300 a squared level underflows to zero, and 100 is +40 dBFS.
            c->setThreshold (-1e9);
            c->setRatio (1e9);
            c->setAttack (-1.0);
            c->setRelease (1e12);
            c->setMakeup (1e9);
            c->setParallel (-3.0);
            c->setParallel (2.0);
            c->setCrossover (1e9);
            c->setAutoGain (true);
            c->setLink (false);
            c->setSoft (false);
            c->setAge (1.6, 0.12, 0.15, 0.2);
            c->setTolerance (99, 0.4);
            c->reset();
            SplitMix64 random (5);
            for (int i = 0; i < 48000; ++i)
            {
                double l = amplitude * random.bipolar(), r = amplitude * random.bipolar();
                c->processSample (l, r);
                // The reported gain reduction must stay finite too, not just the audio.
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (c->gainReductionDb()))
                    << "model " << model << " amplitude " << amplitude << " sample " << i;
            }
        }
    }
}

TEST (MainCompressorTest, NoiseSwitchFadesTheHissAloneWithoutDippingTheSignal)
{
    // Working hard on a loud tone, so a dip of the compressor towards dry would be heard.
    for (int model = 0; model < 4; ++model)
    {
        SCOPED_TRACE (model);
        auto switched = makeMain (model);
        auto steady = makeMain (model);
        switched->setNoise (true);
        steady->setNoise (true);
        // 28800 samples at 48 kHz, with noise switched off after 14400.
        const int n = static_cast<int> (0.6 * kRate), changeAt = static_cast<int> (0.3 * kRate);
        double worst = 0.0, lowestRamp = 1.0;
        for (int i = 0; i < n; ++i)
        {
            if (i == changeAt)
                switched->setNoise (false);
            const double x = 0.5 * std::sin (2.0 * kPi * 1000.0 * i / kRate);
            double l1 = x, r1 = x, l2 = x, r2 = x;
            switched->processSample (l1, r1);
            steady->processSample (l2, r2);
            worst = std::max ({ worst, std::abs (l1 - l2), std::abs (r1 - r2) });
            lowestRamp = std::min (lowestRamp, switched->rampValue());
        }
        // The ramp never drops below 1, so the compressor never dips towards dry.
        EXPECT_EQ (lowestRamp, 1.0) << "the stage never fades towards dry";
        EXPECT_GT (worst, 0.0) << "the hiss did go";
        // The outputs must differ, but by less than -80 dB of full scale, leaving only the removed
        // hiss.
        EXPECT_LT (20.0 * std::log10 (worst), -80.0) << "only the hiss differs";
    }
}
