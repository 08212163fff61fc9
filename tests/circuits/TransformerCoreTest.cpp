/*
 * Tests TransformerCore, a single magnetic core model that processes one sample at a time and
 * exposes its magnetisation, rate of change, saturation magnetisation and parameter set. makeCore
 * loads a model, prepares it at a rate and sub-step count and sets the drive; runSine settles a
 * core on a tone and returns a whole-period block for the single-bin measurements of
 * ToneAnalysis.h. The tests compare langevin with its closed form, bound the magnetisation under
 * extreme signals, check relaxation to remanence and per-field tolerance limits, check that gain,
 * distortion and level hold across oversampling and drive, and check that setters clamp.
 */
#include "circuits/TransformerCore.h"

#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using orvane::circuits::TransformerCore;
using orvane::circuits::TransformerModelParams;
using orvane::testing::harmonicDistortion;
using orvane::testing::toneAmplitude;
using orvane::testing::wholePeriods;

namespace
{
constexpr double kPi = 3.141592653589793;

// Calls loadModel, prepare and setDrive in that order; the defaults are 48 kHz, 4 sub-steps and
// drive 1.
TransformerCore makeCore (int model, double rate = 48000.0, int substeps = 4, double drive = 1.0)
{
    TransformerCore core;
    core.loadModel (model);
    core.prepare (rate, substeps);
    core.setDrive (drive);
    return core;
}

// Runs a sine through the core, skipping `settleSeconds`, and returns the rest.
std::vector<double> runSine (TransformerCore& core, double hz, double amplitude, double rate, double settleSeconds = 0.5)
{
    // Settling runs first, then about half a second of whole periods, so the amplitude estimate
    // has no partial-cycle leakage.
    const int settle = static_cast<int> (settleSeconds * rate);
    const int length = wholePeriods (hz, rate, 0.5);
    std::vector<double> out (static_cast<size_t> (length));
    for (int i = 0; i < settle + length; ++i)
    {
        const double y = core.processSample (amplitude * std::sin (2.0 * kPi * hz * i / rate));
        if (i >= settle)
            out[static_cast<size_t> (i - settle)] = y;
    }
    return out;
}
} // namespace

TEST (TransformerCoreTest, LangevinFollowsTheClosedFormOnBothSidesOfEverySwitchPoint)
{
    // Magnitudes sit on both sides of 0.05, 0.5 and 18, plus 0, a tiny value and 1e6, so each
    // branch and each boundary is hit in both signs.
    const double points[] = { 0.0, 1e-7, 0.01, 0.0499, 0.05, 0.2, 0.4999, 0.5, 0.5001, 1.0, 3.0, 17.99, 18.01, 60.0, 1e6 };

    for (double magnitude : points)
    {
        for (double z : { magnitude, -magnitude })
        {
            double value, derivative;
            TransformerCore::langevin (z, value, derivative);

            // At z = 0 the reference is value 0 and slope 1/3, the limits of coth z − 1/z and of
            // its derivative.
            long double expectedValue = 0.0L, expectedDerivative = 1.0L / 3.0L;
            if (z != 0.0)
            {
                const long double zl = z;
                const long double sh = std::sinh (zl);
                expectedValue = 1.0L / std::tanh (zl) - 1.0L / zl;
                expectedDerivative = 1.0L / (zl * zl) - 1.0L / (sh * sh);
                // Below 1e-3 the series z/3 − z³/45 and slope 1/3 − z²/15 serve as reference; the
                // terms left out are far below the test tolerance there.
                if (magnitude < 1e-3)
                {
                    // the closed form cancels here even in long double
                    expectedValue = zl / 3.0L - zl * zl * zl / 45.0L;
                    expectedDerivative = 1.0L / 3.0L - zl * zl / 15.0L;
                }
            }

            const double ev = static_cast<double> (expectedValue);
            const double ed = static_cast<double> (expectedDerivative);
            // Relative tolerances are 3e-5 for the value and 6e-5 for the slope, plus 1e-15
            // absolute so that z = 0 can pass.
            EXPECT_NEAR (value, ev, 3e-5 * std::abs (ev) + 1e-15) << "z = " << z;
            EXPECT_NEAR (derivative, ed, 6e-5 * std::abs (ed) + 1e-15) << "z = " << z;
        }
    }
}

TEST (TransformerCoreTest, MagnetisationAndItsRateStayBoundedUnderAnyInput)
{
    struct Signal
    {
        std::string name;
        std::function<double (int, double)> sample;  // (index, rate)
    };

    // Every signal is far above normal level or changes abruptly: +60 dB lows, alternation at full
    // rate, DC, one huge impulse and a hard square.
    const std::vector<Signal> signals {
        { "full-scale 20 Hz sine", [] (int i, double r) { return std::sin (2.0 * kPi * 20.0 * i / r); } },
        { "20 Hz sine at +60 dB", [] (int i, double r) { return 1000.0 * std::sin (2.0 * kPi * 20.0 * i / r); } },
        { "alternating +-1e4", [] (int i, double) { return (i & 1) ? 1e4 : -1e4; } },
        { "DC step of 100", [] (int, double) { return 100.0; } },
        { "single impulse of 1e7", [] (int i, double) { return i == 100 ? 1e7 : 0.0; } },
        { "100 Hz square at +40 dB", [] (int i, double r) { return std::sin (2.0 * kPi * 100.0 * i / r) >= 0.0 ? 100.0 : -100.0; } },
    };

    for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
    {
        for (bool outputRole : { false, true })
        {
            for (const auto& signal : signals)
            {
                // Each run is a quarter second at 96 kHz, 24000 samples, at drive 4.
                const double rate = 96000.0;
                auto core = makeCore (model, rate, 4, 4.0);
                core.setOutputRole (outputRole);
                const double ms = core.saturationMagnetisation();

                double largest = 0.0;
                bool bounded = true, finite = true;
                for (int i = 0; i < static_cast<int> (rate / 4); ++i)
                {
                    const double y = core.processSample (signal.sample (i, rate));
                    finite = finite && std::isfinite (y);
                    // Checked on every sample: magnetisation within the saturation magnetisation
                    // and its rate within 1e6.
                    bounded = bounded && std::abs (core.magnetisation()) <= ms && std::abs (core.magnetisationRate()) <= 1e6;
                    largest = std::max (largest, std::abs (core.magnetisation()));
                }

                const std::string where = "model " + std::to_string (model) + (outputRole ? " output, " : " input, ") + signal.name;
                EXPECT_TRUE (finite) << where;
                EXPECT_TRUE (bounded) << where;
                // A positive peak shows the core responded to each signal at all.
                EXPECT_GT (largest, 0.0) << where;
            }
        }
    }

    // the bound is reached, not merely never approached
    auto core = makeCore (0, 96000.0, 4, 4.0);
    double largest = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        core.processSample (1000.0 * std::sin (2.0 * kPi * 20.0 * i / 96000.0));
        largest = std::max (largest, std::abs (core.magnetisation()));
    }
    // Model 0 driven by the +60 dB 20 Hz tone must come within 5 % of saturation.
    EXPECT_GT (largest, 0.95 * core.saturationMagnetisation());
}

TEST (TransformerCoreTest, SilenceRelaxesTheCoreToItsRemanenceWithTheSignOfTheLastMagnetisation)
{
    struct Case
    {
        int model;
        double polarity;  // of the magnetising pulse; 0 = never magnetised
    };
    // Rows with zero polarity never magnetise the core, which must then stay exactly at 0.
    const Case cases[] = { { 0, 1.0 }, { 0, -1.0 }, { 1, 1.0 }, { 2, -1.0 }, { 3, 1.0 }, { 3, -1.0 }, { 0, 0.0 }, { 2, 0.0 } };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        auto core = makeCore (c.model, rate, 4, 4.0);

        // A 50 ms half-sine pulse, 2400 samples at 48 kHz, then 10 s of silence.
        const int pulse = static_cast<int> (0.05 * rate);
        for (int i = 0; i < pulse; ++i)
            core.processSample (c.polarity * std::sin (kPi * i / pulse));
        for (int i = 0; i < static_cast<int> (10.0 * rate); ++i)
            core.processSample (0.0);

        // The expected rest point is pulse sign × model remanence × saturation magnetisation, to
        // 1e-9.
        const double remanent = c.polarity * core.parameters().remanence * core.saturationMagnetisation();
        const std::string where = "model " + std::to_string (c.model) + " polarity " + std::to_string (c.polarity);
        if (c.polarity == 0.0)
            EXPECT_EQ (core.magnetisation(), 0.0) << where;
        else
            EXPECT_NEAR (core.magnetisation(), remanent, 1e-9) << where;
    }
}

TEST (TransformerCoreTest, ToleranceVariesOnlyTheToleratedPartsWithinTheirSpread)
{
    using P = TransformerModelParams;
    struct Field
    {
        const char* name;
        double P::*field;
        double spread;  // relative, at amount 1; 0 = never varied
    };
    // Spreads are relative at amount 1: hfRolloffHz at amount 0.4 may move at most 0.4 × 0.003 =
    // 0.12 % from design, while zero-spread fields must stay exactly at design.
    const Field fields[] = {
        { "saturation", &P::saturation, 0.0015 },   { "shape", &P::shape, 0.0015 },
        { "coupling", &P::coupling, 0.0 },          { "pinning", &P::pinning, 0.002 },
        { "reversibility", &P::reversibility, 0.0 }, { "lfCornerHz", &P::lfCornerHz, 0.002 },
        { "lfResonanceHz", &P::lfResonanceHz, 0.0 }, { "hfRolloffHz", &P::hfRolloffHz, 0.003 },
        { "outputLevel", &P::outputLevel, 0.0015 }, { "outputScale", &P::outputScale, 0.0 },
        { "fieldScale", &P::fieldScale, 0.0 },      { "evenAmount", &P::evenAmount, 0.002 },
        { "levelCubicAmount", &P::levelCubicAmount, 0.003 }, { "remanence", &P::remanence, 0.0 },
        { "reversibilityScale", &P::reversibilityScale, 0.0 },
    };

    // Model −1 is included with the numbered models; forModel supplies the design values for each.
    for (int model = -1; model < P::kNumModels; ++model)
    {
        const auto design = P::forModel (model);
        for (double amount : { 0.0, 0.4, 1.0 })
        {
            TransformerCore left, right;
            left.loadModel (model);
            right.loadModel (model);
            // Same seed and same second argument, but channel 0 against channel 1.
            left.applyTolerance (0x0123456789abcdefULL, 29009, 0, amount);
            right.applyTolerance (0x0123456789abcdefULL, 29009, 1, amount);

            bool channelsDiffer = false;
            for (const auto& f : fields)
            {
                const double nominal = design.*f.field;
                const double varied = left.parameters().*f.field;
                const std::string where = std::string (f.name) + ", model " + std::to_string (model) + ", amount " + std::to_string (amount);

                // Exact equality wherever nothing can vary: zero amount, zero spread, or a zero
                // design value that a relative spread cannot move.
                if (amount == 0.0 || f.spread == 0.0 || nominal == 0.0)
                    EXPECT_EQ (varied, nominal) << where;
                else
                    EXPECT_LE (std::abs (varied / nominal - 1.0), amount * f.spread * (1.0 + 1e-12)) << where;

                channelsDiffer = channelsDiffer || varied != right.parameters().*f.field;
            }
            // The channels must differ in at least one field exactly when the amount is positive.
            EXPECT_EQ (channelsDiffer, amount > 0.0) << "model " << model << ", amount " << amount;
        }
    }

    // the same seed reproduces the same unit; another role draws another one
    TransformerCore a, b, c;
    a.applyTolerance (42, 29009, 0, 1.0);
    b.applyTolerance (42, 29009, 0, 1.0);
    // c changes only the second argument, and that alone must change the draw.
    c.applyTolerance (42, 39770, 0, 1.0);
    EXPECT_EQ (a.parameters().saturation, b.parameters().saturation);
    EXPECT_NE (a.parameters().saturation, c.parameters().saturation);
}

TEST (TransformerCoreTest, ResponseAndDistortionDoNotDependOnTheOversamplingRate)
{
    for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
    {
        double gain[2], thd[2];
        // 96 kHz with 4 sub-steps against 768 kHz with 2.
        const std::pair<double, int> settings[] = { { 96000.0, 4 }, { 768000.0, 2 } };
        for (int s = 0; s < 2; ++s)
        {
            const auto [rate, substeps] = settings[s];
            auto core = makeCore (model, rate, substeps, 2.0);
            // Gain comes from a 1 kHz tone at 0.1 amplitude; distortion comes from a 100 Hz tone
            // at 0.25 on a separate core, so the first run's state does not carry over.
            gain[s] = toneAmplitude (runSine (core, 1000.0, 0.1, rate), 1000.0, rate) / 0.1;
            auto distortionCore = makeCore (model, rate, substeps, 2.0);
            thd[s] = harmonicDistortion (runSine (distortionCore, 100.0, 0.25, rate), 100.0, rate);
        }
        // Gain must agree within 0.05 dB and distortion within 10 %.
        EXPECT_NEAR (20.0 * std::log10 (gain[1] / gain[0]), 0.0, 0.05) << "model " << model;
        EXPECT_NEAR (thd[1] / thd[0], 1.0, 0.1) << "model " << model << ": " << thd[0] << " vs " << thd[1];
    }
}

TEST (TransformerCoreTest, OutputLevelIsNormalisedForDriveDownToZero)
{
    // the field grows with drive (floored at 0.01) and the output is divided by the same amount
    for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
    {
        const double rate = 96000.0;
        auto reference = makeCore (model, rate, 4, 1.0);
        const double unity = toneAmplitude (runSine (reference, 1000.0, 0.1, rate), 1000.0, rate);
        // Drives of 0 and 0.005 fall below the 0.01 floor; every drive must stay within 0.5 dB of
        // drive 1.
        for (double drive : { 0.0, 0.005, 0.5, 2.0, 4.0 })
        {
            auto core = makeCore (model, rate, 4, drive);
            const double level = toneAmplitude (runSine (core, 1000.0, 0.1, rate), 1000.0, rate);
            EXPECT_NEAR (20.0 * std::log10 (level / unity), 0.0, 0.5) << "model " << model << ", drive " << drive;
        }
    }
}

TEST (TransformerCoreTest, SettersClampToTheirRanges)
{
    TransformerCore core;

    struct DriveCase
    {
        double requested, shaped;
    };
    // above unity the drive grows quadratically, up to 4
    for (const auto& c : { DriveCase { -1.0, 0.0 }, DriveCase { 0.5, 0.5 }, DriveCase { 1.5, 1.875 }, DriveCase { 2.0, 3.5 },
                           DriveCase { 3.0, 4.0 }, DriveCase { 9.0, 4.0 } })
    {
        // Above 1 the rows fit d + 1.5 (d − 1)²: 1.5 gives 1.875, 2 gives 3.5, and 3 would give 9
        // but is capped at 4; negative values read 0.
        core.setDrive (c.requested);
        EXPECT_DOUBLE_EQ (core.shapedDrive(), c.shaped) << "drive " << c.requested;
    }

    // The rail factor is held between 0.5 and 2: 0.1 reads 0.5 and 3.0 reads 2.
    for (const auto& [requested, expected] : { std::pair { 0.1, 0.5 }, std::pair { 0.8, 0.8 }, std::pair { 3.0, 2.0 } })
    {
        core.setRailFactor (requested);
        EXPECT_DOUBLE_EQ (core.railFactor(), expected);
    }

    // Read from a core never loaded or prepared; the ageing value scales the saturation
    // magnetisation but is limited to 0.9–1.1, as the 0.5 and 1.5 rows show.
    const double saturation = core.parameters().saturation;
    for (const auto& [ageing, factor] : { std::pair { 0.5, 0.9 }, std::pair { 1.05, 1.05 }, std::pair { 1.5, 1.1 } })
    {
        core.setAgeing (ageing, 1.0, 1.0, 1.0);
        EXPECT_DOUBLE_EQ (core.saturationMagnetisation(), saturation * factor) << "ageing " << ageing;
    }
}
