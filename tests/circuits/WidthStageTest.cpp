/*
 * Exercises WidthStage, a stereo stage that scales the side signal, through its setters,
 * processSample and getters. makeStage sets every control before prepare so the controls start at
 * their targets, and only switches noise on afterwards. stereoSignal, run and sideResponse supply
 * the test signals and measure the output. The tests cover side gain from width and space, mono
 * collapse, mid pass-through, side bass filtering, second-harmonic colour, auto gain, the
 * noise-switch dip, bypass, seeded tolerance draws, supply load reporting and extreme inputs.
 */
#include "circuits/WidthStage.h"

#include "circuits/PowerSupplyModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using orvane::circuits::PowerSupplyModel;
using orvane::circuits::WidthStage;

namespace
{
constexpr double kPi = 3.141592653589793;
// Every test runs at 96 kHz.
constexpr double kRate = 96000.0;

struct Settings
{
    double width = 0.0;
    double space = 0.0;
    // The default mono-sum setting is 100; tests pass values from 20 to 200, which the case
    // comments treat as corner frequencies in Hz.
    double monoSum = 100.0;
    bool noise = false;
    bool autoGain = false;
};

WidthStage makeStage (const Settings& s)
{
    WidthStage stage;
    stage.setWidth (s.width);
    stage.setSpace (s.space);
    stage.setMonoSum (s.monoSum);
    stage.setAutoGain (s.autoGain);
    stage.prepare (kRate); // snaps every control to its setting
    stage.setNoise (s.noise);
    return stage;
}

// A busy stereo test signal: two tones per channel plus a shared one.
void stereoSignal (int n, double& l, double& r)
{
    // Time in seconds for sample n. The 47 Hz tone is identical in both channels, so it sits in
    // the mid; the other tones differ per channel.
    const double t = n / kRate;
    l = 0.4 * std::sin (2.0 * kPi * 220.0 * t) + 0.2 * std::sin (2.0 * kPi * 3100.0 * t) + 0.1 * std::sin (2.0 * kPi * 47.0 * t);
    r = 0.3 * std::sin (2.0 * kPi * 330.0 * t + 1.0) + 0.25 * std::sin (2.0 * kPi * 5200.0 * t) + 0.1 * std::sin (2.0 * kPi * 47.0 * t);
}

void run (WidthStage& stage, int samples)
{
    for (int n = 0; n < samples; ++n)
    {
        double l, r;
        stereoSignal (n, l, r);
        stage.processSample (l, r);
    }
}

// Amplitude of the side signal at the output for a pure side sine at the input.
double sideResponse (WidthStage& stage, double hz, double amplitude)
{
    // Half a second to settle, then half a second measured: at 96 kHz that is 48000 samples, a
    // whole number of cycles at 1 kHz (500 cycles).
    const int settle = static_cast<int> (0.5 * kRate);
    const int measure = static_cast<int> (0.5 * kRate);
    double c = 0.0, s = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double phase = 2.0 * kPi * hz * n / kRate;
        // Setting r = -l makes the input pure side, with side = amplitude * sin(phase).
        double l = amplitude * std::sin (phase), r = -l;
        stage.processSample (l, r);
        if (n >= settle)
        {
            const double side = 0.5 * (l - r);
            c += side * std::cos (phase);
            s += side * std::sin (phase);
        }
    }
    // The sums correlate the output side with cos and sin at the input frequency, and 2 * hypot /
    // measure gives that component's amplitude. For example, a side of 1.5 * amp * sin gives s =
    // 1.5 * amp * measure / 2, so the result is 1.5.
    return 2.0 * std::hypot (c, s) / measure / amplitude;
}
} // namespace

TEST (WidthStage, WidthAndSpaceSetSideGainAndPresenceWithTheirProductLimited)
{
    struct Case
    {
        double width, space;
        double sideGain, spaceDb;
    };
    // When width and space are both positive and their fractional product exceeds 0.1, both are
    // shrunk by one common factor. At 100/100 each fraction becomes sqrt(0.1), giving side gain 1
    // + 0.316 and space 3 * 0.316 dB. At 30/50 the product is 0.15, so both fractions are scaled
    // by sqrt(0.1/0.15).
    const double root = std::sqrt (0.1);
    const double shrink = std::sqrt (0.1 / 0.15);
    const Case cases[] = {
        { 0.0, 0.0, 1.0, 0.0 },
        { 100.0, 100.0, 1.0 + root, 3.0 * root },     // both widened: product held at 0.1
        { 30.0, 50.0, 1.0 + 0.3 * shrink, 1.5 * shrink },
        { 50.0, 10.0, 1.5, 0.3 },                     // product below the limit: untouched
        { 100.0, -100.0, 2.0, -3.0 },                 // opposite signs are never limited
        { -100.0, 100.0, 0.0, 3.0 },
        { 250.0, -400.0, 2.0, -3.0 },                 // out-of-range requests are clamped
    };
    for (const auto& c : cases)
    {
        WidthStage stage = makeStage ({ c.width, c.space });
        run (stage, 100); // the derived values are read after a few samples, not only at prepare
        EXPECT_NEAR (stage.getSideGain(), c.sideGain, 1e-9) << c.width << " / " << c.space;
        EXPECT_NEAR (stage.getSpaceGainDb(), c.spaceDb, 1e-9) << c.width << " / " << c.space;
    }

    // Gliding from the defaults to +100/+100 lands on the same side gain.
    WidthStage gliding = makeStage ({});
    gliding.setWidth (100.0);
    gliding.setSpace (100.0);
    // After half a second of gliding, the side gain has settled at 1 + sqrt(0.1) ≈ 1.316, the same
    // limited value a stage prepared at 100/100 reads.
    run (gliding, static_cast<int> (0.5 * kRate));
    EXPECT_NEAR (gliding.getSideGain(), 1.316, 0.0005);
}

TEST (WidthStage, SideSignalIsScaledByTheWidth)
{
    struct Case
    {
        double width;
        double expectedSideGain;
    };
    const Case cases[] = { { 0.0, 1.0 }, { 100.0, 2.0 }, { 50.0, 1.5 }, { -50.0, 0.5 } };
    for (const auto& c : cases)
    {
        // a quiet 1 kHz side tone: far above the mono-sum corner and the element's DC
        // tracker, small enough for the colour element to be linear
        WidthStage stage = makeStage ({ c.width, 0.0, 20.0 });
        // The tolerance is 1% of the expected gain, e.g. ±0.015 at width 50; width -50 halves the
        // side.
        EXPECT_NEAR (sideResponse (stage, 1000.0, 0.01), c.expectedSideGain, 0.01 * c.expectedSideGain) << c.width;
    }
}

TEST (WidthStage, FullyNarrowedOutputIsMono)
{
    for (bool noise : { false, true })
    {
        WidthStage stage = makeStage ({ -100.0, 40.0, 100.0, noise });
        // 0.2 s (19200 samples) lets the side gain reach 0 before the check, so both channels must
        // equal the mid even with noise on.
        run (stage, static_cast<int> (0.2 * kRate)); // the side gain glides to 0
        for (int n = 0; n < 2000; ++n)
        {
            double l, r;
            stereoSignal (n, l, r);
            const double mid = 0.5 * (l + r);
            stage.processSample (l, r);
            ASSERT_NEAR (l, mid, 1e-9) << n;
            ASSERT_NEAR (r, mid, 1e-9) << n;
        }
    }
}

TEST (WidthStage, IdenticalChannelsPassUntouchedUnlessHissIsOn)
{
    struct Case
    {
        Settings settings;
        double toleranceAmount;
    };
    const Case cases[] = {
        { { 0.0, 0.0, 100.0 }, 0.0 },
        { { 60.0, 80.0, 20.0 }, 0.0 },
        { { 100.0, -100.0, 200.0 }, 0.4 },
        { { -30.0, 100.0, 75.0 }, 0.2 },
    };
    for (const auto& c : cases)
    {
        WidthStage stage = makeStage (c.settings);
        // With l = r the side is zero, so without hiss every setting, including a nonzero
        // tolerance amount, must return the input bit for bit.
        stage.setTolerance (0x1234abcdULL, c.toleranceAmount);
        for (int n = 0; n < static_cast<int> (0.2 * kRate); ++n)
        {
            double l, r;
            stereoSignal (n, l, r);
            const double x = l;
            l = x;
            r = x;
            stage.processSample (l, r);
            ASSERT_EQ (l, x) << c.settings.width << " " << n;
            ASSERT_EQ (r, x) << c.settings.width << " " << n;
        }
    }

    // With hiss on the side path carries noise only: equal and opposite on the channels.
    WidthStage hissing = makeStage ({ 50.0, 0.0, 75.0, true });
    double hissPower = 0.0;
    const int skip = static_cast<int> (0.05 * kRate); // past the switch-on dip
    const int samples = static_cast<int> (0.2 * kRate);
    for (int n = 0; n < skip + samples; ++n)
    {
        double l, r;
        stereoSignal (n, l, r);
        const double x = l;
        l = x;
        r = x;
        hissing.processSample (l, r);
        // Hiss is added only to the side, so l - x and r - x are equal and opposite to within
        // 1e-15.
        ASSERT_NEAR (l - x, -(r - x), 1e-15);
        if (n >= skip)
            hissPower += (l - x) * (l - x);
    }
    // Mean hiss power over the 0.2 s window, in dB, must lie between -140 and -100.
    const double hissDb = 10.0 * std::log10 (hissPower / samples);
    EXPECT_GT (hissDb, -140.0);
    EXPECT_LT (hissDb, -100.0) << "the element's hiss is faint";
}

TEST (WidthStage, MonoSumRemovesOnlyTheSideBass)
{
    struct Case
    {
        double monoSumHz, toneHz;
        double minGain, maxGain;
    };
    const Case cases[] = {
        { 20.0, 1000.0, 0.999, 1.001 },  // well above the corner: untouched
        { 20.0, 10.0, 0.3, 0.6 },        // an octave below the lowest corner: mostly gone
        { 200.0, 50.0, 0.15, 0.3 },      // two octaves below the highest corner
        { 200.0, 5000.0, 0.99, 1.001 },  // a one-pole corner still shaves a little
    };
    for (const auto& c : cases)
    {
        WidthStage stage = makeStage ({ 0.0, 0.0, c.monoSumHz });
        // This measures the side gain at toneHz with the corner at monoSumHz, using a 0.5
        // amplitude tone; the bounds allow for the filter's shape rather than pinning an exact
        // value.
        const double gain = sideResponse (stage, c.toneHz, 0.5);
        EXPECT_GE (gain, c.minGain) << c.monoSumHz << " Hz corner, " << c.toneHz << " Hz tone";
        EXPECT_LE (gain, c.maxGain) << c.monoSumHz << " Hz corner, " << c.toneHz << " Hz tone";
    }

    // The mid channel is never filtered: a mono bass tone passes exactly.
    WidthStage stage = makeStage ({ 0.0, 0.0, 200.0 });
    for (int n = 0; n < 10000; ++n)
    {
        const double x = std::sin (2.0 * kPi * 30.0 * n / kRate);
        double l = x, r = x;
        stage.processSample (l, r);
        // Only the left channel is checked; a mono input has no side, so it must come out
        // unchanged.
        ASSERT_EQ (l, x);
    }
}

TEST (WidthStage, ColourElementAddsGentleSecondHarmonic)
{
    WidthStage stage = makeStage ({ 100.0, 0.0, 20.0 });
    const double hz = 1000.0;
    const int settle = static_cast<int> (0.3 * kRate);
    const int measure = static_cast<int> (0.3 * kRate); // whole cycles of 1 kHz
    double c1 = 0.0, s1 = 0.0, c2 = 0.0, s2 = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double phase = 2.0 * kPi * hz * n / kRate;
        // A loud side tone at 0.5 with width 100 drives the colour element. The sums pick out the
        // fundamental and the second harmonic by correlating at phase and at 2 * phase.
        double l = 0.5 * std::sin (phase), r = -l;
        stage.processSample (l, r);
        if (n >= settle)
        {
            const double side = 0.5 * (l - r);
            c1 += side * std::cos (phase);
            s1 += side * std::sin (phase);
            c2 += side * std::cos (2.0 * phase);
            s2 += side * std::sin (2.0 * phase);
        }
    }
    // This is the second harmonic relative to the fundamental in dB, which must fall between -60
    // and -20.
    const double h2Db = 20.0 * std::log10 (std::hypot (c2, s2) / std::hypot (c1, s1));
    EXPECT_GT (h2Db, -60.0) << "the element colours a loud side signal";
    EXPECT_LT (h2Db, -20.0) << "but gently";
}

TEST (WidthStage, AutoGainPullsAWidenedSignalBackByAtMostOneAndAHalfDb)
{
    struct Case
    {
        double width;
        double expectedGain;
    };
    // Doubling the side raises the level, and auto gain may pull it back by at most 1.5 dB, a gain
    // of about 0.841. At width 0 the level is unchanged and the gain stays 1.
    const Case cases[] = {
        { 100.0, std::pow (10.0, -1.5 / 20.0) }, // side doubled: correction limited
        { 0.0, 1.0 },                            // level unchanged: no correction
    };
    for (const auto& c : cases)
    {
        WidthStage stage = makeStage ({ c.width, 0.0, 20.0, false, true });
        for (int i = 0; i < 5; ++i) // the correction glides over about half a second
            sideResponse (stage, 1000.0, 0.01);
        EXPECT_NEAR (stage.getAutoGain(), c.expectedGain, 0.002) << c.width;
    }
}

TEST (WidthStage, NoiseSwitchDipsTheMixBriefly)
{
    WidthStage stage = makeStage ({ 50.0, 0.0 });
    stage.setNoise (true);
    double lowest = 1.0;
    for (int n = 0; n < static_cast<int> (0.05 * kRate); ++n)
    {
        double l = 0.1, r = 0.2;
        stage.processSample (l, r);
        // getMix is read after every sample to catch its lowest point while the noise switch dips
        // and recovers.
        lowest = std::min (lowest, stage.getMix());
    }
    // 3 ms towards dry at the 20 ms ramp speed, then back
    EXPECT_NEAR (lowest, 1.0 - 0.003 / 0.02, 0.002);
    // 50 ms (4800 samples) is long enough for the mix to return fully to 1.
    EXPECT_DOUBLE_EQ (stage.getMix(), 1.0);

    // repeating the same setting does not dip again
    stage.setNoise (true);
    double l = 0.1, r = 0.2;
    stage.processSample (l, r);
    EXPECT_DOUBLE_EQ (stage.getMix(), 1.0);
}

TEST (WidthStage, DisabledStagePassesTheDryInputAfterItsFade)
{
    WidthStage stage = makeStage ({ 100.0, 100.0, 200.0, true, true });
    // The stage is disabled after prepare and fades out; 21 ms (2016 samples) of signal covers the
    // fade, after which the output must equal the input exactly.
    stage.setEnabled (false);
    run (stage, static_cast<int> (0.021 * kRate));
    for (int n = 0; n < 2000; ++n)
    {
        double l, r;
        stereoSignal (n, l, r);
        const double inL = l, inR = r;
        stage.processSample (l, r);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
}

TEST (WidthStage, ToleranceDrawsAreBoundedAndReproducible)
{
    struct Case
    {
        std::uint64_t seed;
        double amount;
    };
    const Case cases[] = { { 1, 0.0 }, { 1, 0.4 }, { 2, 0.4 }, { 0xdeadbeefcafef00dULL, 0.2 }, { 0, 0.0667 } };
    std::vector<double> biases;
    for (const auto& c : cases)
    {
        WidthStage stage;
        stage.setTolerance (c.seed, c.amount);
        // With amount a, bias stays within 0.02 * a of 0.15 and drive trim within 0.05 * a of 1.0;
        // the 1e-15 slack means amount 0 must give the exact values.
        EXPECT_LE (std::abs (stage.getBias() - 0.15), 0.02 * c.amount + 1e-15);
        EXPECT_LE (std::abs (stage.getDriveTrim() - 1.0), 0.05 * c.amount + 1e-15);
        if (c.amount > 0.0)
            biases.push_back (stage.getBias());
    }
    // Sorting followed by adjacent_find checks that the four draws with a nonzero amount all give
    // distinct biases.
    std::sort (biases.begin(), biases.end());
    EXPECT_EQ (std::adjacent_find (biases.begin(), biases.end()), biases.end()) << "different units differ";

    // The same seed gives the same unit, hiss included.
    auto render = [] (std::uint64_t seed) {
        WidthStage stage = makeStage ({ 70.0, 20.0, 75.0, true });
        stage.setTolerance (seed, 0.3);
        std::vector<double> out;
        for (int n = 0; n < 5000; ++n)
        {
            double l, r;
            stereoSignal (n, l, r);
            stage.processSample (l, r);
            out.push_back (l);
        }
        return out;
    };
    // render replays one seed from scratch: the same seed must reproduce the first 5000 left
    // samples exactly, and a different seed must not.
    EXPECT_EQ (render (7), render (7));
    EXPECT_NE (render (7), render (8));
}

TEST (WidthStage, ReportsItsLoadToTheSupplyOnlyWhileColouring)
{
    struct Case
    {
        double width;
        bool expectLoad;
    };
    const Case cases[] = { { 80.0, true }, { 0.0, false } };
    for (const auto& c : cases)
    {
        PowerSupplyModel supply;
        supply.prepare (kRate);
        WidthStage stage = makeStage ({ c.width });
        // The stage reports its load through the supply pointer, and supply.advance is called
        // after each sample.
        stage.setSupply (&supply);
        for (int n = 0; n < 5000; ++n)
        {
            double l, r;
            stereoSignal (n, l, r);
            stage.processSample (l, r);
            supply.advance();
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        }
        // A width of 80 must leave a positive smoothed load, and a width of 0 must leave none.
        EXPECT_EQ (supply.smoothedLoad() > 0.0, c.expectLoad) << c.width;
    }
}

TEST (WidthStage, ExtremeSettingsAndInputsStayFinite)
{
    // Rates from 1 Hz to 3.072 MHz, widths and spaces far outside their ranges, a noise gain of
    // 1e12, a tolerance amount of 1e6 and mono-sum values of ±1e9 must all keep every output
    // finite.
    for (double rate : { 1.0, 1000.0, 44100.0, 16.0 * 192000.0 })
        for (double width : { -1e9, -100.0, 37.0, 1e9 })
            for (double space : { -1e9, 100.0 })
            {
                WidthStage stage;
                stage.setNoise (true);
                stage.setNoiseGain (1e12);
                stage.setAutoGain (true);
                stage.setTolerance (42, 1e6);
                stage.setWidth (width);
                stage.setSpace (space);
                stage.setMonoSum (space > 0 ? 1e9 : -1e9);
                stage.prepare (rate);
                for (int n = 0; n < 20000; ++n)
                {
                    // The left input alternates between ±1e6 in a 3-sample pattern, and the right
                    // between 1e-300 and -3e5 in a 5-sample pattern.
                    double l = n % 3 ? 1e6 : -1e6, r = n % 5 ? 1e-300 : -3e5;
                    stage.processSample (l, r);
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate << " " << width << " " << space << " " << n;
                }
            }
}
