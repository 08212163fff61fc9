/*
 * Tests TransformerModel, a stereo stage that exposes one TransformerCore per channel and adds
 * model, termination, input circuit, drive in percent, tolerance, a wet fade around switches, a
 * bypass and load reporting to a PowerSupplyModel. Stage sets a unit up in a fixed order and
 * offers per-sample and tone-block helpers. The tests cover boundedness, drive against distortion,
 * frequency response, swap timing, how termination and circuit shape the low-frequency bump,
 * bypass transparency, unknown models, tolerance by role, load routing, rail sag and finiteness at
 * extreme settings.
 */
#include "circuits/TransformerModel.h"

#include "circuits/PowerSupplyModel.h"
#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using orvane::circuits::PowerSupplyModel;
using orvane::circuits::TransformerModel;
using orvane::circuits::TransformerModelParams;
using orvane::testing::harmonicDistortion;
using orvane::testing::toneAmplitude;
using orvane::testing::wholePeriods;

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 96000.0;

// A stage as the processor sets it up at 2x oversampling.
struct Stage
{
    TransformerModel transformer;

    // Sets role, prepares at 96 kHz with 4 sub-steps, then model, input circuit 2, drive and
    // tolerance, with reset last.
    explicit Stage (int role, int model = 0, double drivePercent = 100.0)
    {
        transformer.setRole (role);
        transformer.prepare (kRate, 4);
        transformer.setModel (model);
        transformer.setInputCircuit (2);
        transformer.setDrive (drivePercent);
        transformer.setTolerance (0x5eed, 0.0667);
        transformer.reset();
    }

    // processSample works in place; the pair returns the rewritten samples.
    std::pair<double, double> process (double left, double right)
    {
        transformer.processSample (left, right);
        return { left, right };
    }

    // Drives both channels with the tone, keeps the left output, and returns a whole-period block
    // after settling.
    std::vector<double> sine (double hz, double amplitude, double settleSeconds = 0.5)
    {
        const int settle = static_cast<int> (settleSeconds * kRate);
        const int length = wholePeriods (hz, kRate, 0.5);
        std::vector<double> out (static_cast<size_t> (length));
        for (int i = 0; i < settle + length; ++i)
        {
            const double x = amplitude * std::sin (2.0 * kPi * hz * i / kRate);
            const double y = process (x, x).first;
            if (i >= settle)
                out[static_cast<size_t> (i - settle)] = y;
        }
        return out;
    }
};

std::string describe (int role, int model) { return std::string (role == 0 ? "input" : "output") + " model " + std::to_string (model); }
} // namespace

TEST (TransformerModelTest, FullScaleLowSineAtFullDriveKeepsEveryCoreBounded)
{
    for (int role : { 0, 1 })
    {
        for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
        {
            // 200 % drive and one second of a full-scale 20 Hz tone, with opposite polarity on
            // each channel.
            Stage stage (role, model, 200.0);
            bool bounded = true, finite = true;
            for (int i = 0; i < static_cast<int> (kRate); ++i)
            {
                const double x = std::sin (2.0 * kPi * 20.0 * i / kRate);
                const auto [l, r] = stage.process (x, -x);
                finite = finite && std::isfinite (l) && std::isfinite (r);
                for (int channel : { 0, 1 })
                {
                    const auto& core = stage.transformer.core (channel);
                    // Each channel's magnetisation, read through the model, is bounded by that
                    // channel's own core saturation.
                    bounded = bounded && std::abs (stage.transformer.magnetisation (channel)) <= core.saturationMagnetisation()
                              && std::abs (core.magnetisationRate()) <= 1e6;
                }
            }
            EXPECT_TRUE (bounded) << describe (role, model);
            EXPECT_TRUE (finite) << describe (role, model);
        }
    }
}

TEST (TransformerModelTest, MoreDriveGivesMoreLowFrequencyDistortion)
{
    for (int role : { 0, 1 })
    {
        for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
        {
            double previous = 0.0;
            // Each drive step must raise 100 Hz distortion by more than 20 %; previous starts at
            // 0, so the 50 % run only has to be positive.
            for (double drive : { 50.0, 100.0, 200.0 })
            {
                // long settling: the L1544's distortion is far below the high-passes' start-up transients
                Stage stage (role, model, drive);
                const double thd = harmonicDistortion (stage.sine (100.0, 0.25, 2.0), 100.0, kRate);
                EXPECT_GT (thd, previous * 1.2) << describe (role, model) << ", drive " << drive << ": " << thd;
                previous = thd;
            }
        }
    }
}

TEST (TransformerModelTest, EveryModelPassesMidrangeNearUnityAndColoursTheExtremes)
{
    for (int role : { 0, 1 })
    {
        for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
        {
            auto gainDb = [&] (double hz)
            {
                // A fresh stage for each frequency, so one tone's state cannot affect the next.
                Stage stage (role, model, 100.0);
                return 20.0 * std::log10 (toneAmplitude (stage.sine (hz, 0.1), hz, kRate) / 0.1);
            };
            const double mid = gainDb (1000.0);
            // 1 kHz within 1 dB of unity; 20 kHz lower than that, but by less than 4 dB.
            EXPECT_NEAR (mid, 0.0, 1.0) << describe (role, model);
            // leakage inductance rolls the top off, but within a few dB at 20 kHz
            EXPECT_LT (gainDb (20000.0), mid) << describe (role, model);
            EXPECT_GT (gainDb (20000.0), mid - 4.0) << describe (role, model);
        }
    }
}

TEST (TransformerModelTest, ModelAndTerminationChangesSwapOnlyWhileTheWetSignalIsSilent)
{
    struct Case
    {
        const char* name;
        void (*request) (TransformerModel&);
        bool (*swapped) (const TransformerModel&);
    };
    // Model 9 lies outside the table but must still be accepted and reported like a valid one.
    const Case cases[] = {
        { "model 0 to 3", [] (TransformerModel& t) { t.setModel (3); }, [] (const TransformerModel& t) { return t.currentModel() == 3; } },
        { "model to an unknown index", [] (TransformerModel& t) { t.setModel (9); },
          [] (const TransformerModel& t) { return t.currentModel() == 9; } },
        { "termination 150", [] (TransformerModel& t) { t.setTermination (1); },
          [] (const TransformerModel& t) { return t.currentTermination() == 1; } },
        { "model and termination together",
          [] (TransformerModel& t) {
              t.setModel (2);
              t.setTermination (2);
          },
          [] (const TransformerModel& t) { return t.currentModel() == 2 && t.currentTermination() == 2; } },
    };

    for (const auto& c : cases)
    {
        // Output role at 150 % drive; 50 ms of signal (a 200 Hz tone left, DC right) runs before
        // the request so the wet path is active.
        Stage stage (1, 0, 150.0);
        for (int i = 0; i < 4800; ++i)
            stage.process (0.5 * std::sin (2.0 * kPi * 200.0 * i / kRate), 0.5);

        c.request (stage.transformer);
        bool swapped = false;
        double wetAtSwap = 1.0;
        int samplesToSwap = 0;
        // Watches 4800 samples, 50 ms, for the first sample at which the requested value is
        // reported.
        for (int i = 0; i < static_cast<int> (0.05 * kRate); ++i)
        {
            const double x = 0.5 * std::sin (2.0 * kPi * 200.0 * i / kRate);
            stage.process (x, x);
            if (! swapped && c.swapped (stage.transformer))
            {
                swapped = true;
                wetAtSwap = stage.transformer.wetAmount();
                samplesToSwap = i;
            }
        }

        // The swap must be found, and the wet level must be at most 1e-6 when it lands.
        EXPECT_TRUE (swapped) << c.name;
        EXPECT_LE (wetAtSwap, 1e-6) << c.name;
        EXPECT_LT (samplesToSwap, static_cast<int> (0.002 * kRate)) << c.name;  // after the 1.5 ms fade-out
        EXPECT_DOUBLE_EQ (stage.transformer.wetAmount(), 1.0) << c.name;         // and back within 10 + 20 ms
    }

    // asking for the current value again starts no fade
    Stage stage (0, 2);
    // Stage (0, 2) already has model 2 and no termination was ever set, so asking for model 2 and
    // termination 0 must leave wet at 1.
    stage.transformer.setModel (2);
    stage.transformer.setTermination (0);
    stage.process (0.1, 0.1);
    EXPECT_DOUBLE_EQ (stage.transformer.wetAmount(), 1.0);
}

TEST (TransformerModelTest, TerminationBeforeTheFirstInputCircuitAppliesAtOnceWithoutAFade)
{
    TransformerModel transformer;
    transformer.setRole (1);
    transformer.prepare (kRate, 4);
    // No input circuit has been set yet, so termination 2 applies at once: it is reported, its
    // factor reads 0.6, and the next sample shows no fade.
    transformer.setTermination (2);
    EXPECT_EQ (transformer.currentTermination(), 2);
    EXPECT_DOUBLE_EQ (transformer.terminationFactor(), 0.6);

    double l = 0.3, r = 0.3;
    transformer.processSample (l, r);
    EXPECT_DOUBLE_EQ (transformer.wetAmount(), 1.0);

    // once the circuit is known, the factor reaches the cores' LF resonance
    transformer.setInputCircuit (0);
    transformer.setTermination (1);
    // After 2000 samples, about 21 ms at 96 kHz, termination 1 with circuit 0 must read 1.4.
    for (int i = 0; i < 2000; ++i)
        transformer.processSample (l, r);
    EXPECT_DOUBLE_EQ (transformer.terminationFactor(), 1.4);
}

TEST (TransformerModelTest, TerminationAndInputCircuitShapeTheLowFrequencyBump)
{
    // a lower load impedance ("150") damps the primary less and lifts the bump; "OPEN" flattens it
    auto bumpDb = [] (int circuit, int termination)
    {
        TransformerModel transformer;
        transformer.setRole (1);
        transformer.prepare (kRate, 4);
        transformer.setModel (0);
        transformer.setInputCircuit (circuit);
        transformer.setTermination (termination);
        transformer.reset();
        // One second of settling, then about one second of whole 19 Hz periods at 0.05 amplitude;
        // the result is the 19 Hz gain in dB.
        std::vector<double> out (static_cast<size_t> (wholePeriods (19.0, kRate, 1.0)));
        const int settle = static_cast<int> (kRate);
        for (int i = 0; i < settle + static_cast<int> (out.size()); ++i)
        {
            double l = 0.05 * std::sin (2.0 * kPi * 19.0 * i / kRate), r = l;
            transformer.processSample (l, r);
            if (i >= settle)
                out[static_cast<size_t> (i - settle)] = l;
        }
        return 20.0 * std::log10 (toneAmplitude (out, 19.0, kRate) / 0.05);
    };

    for (int circuit : { 0, 1, 2 })
    {
        // For every circuit, terminations 2, 0 and 1 in that order must each raise the bump by
        // more than 0.3 dB.
        const double open = bumpDb (circuit, 2), standard = bumpDb (circuit, 0), low = bumpDb (circuit, 1);
        EXPECT_LT (open, standard - 0.3) << "circuit " << circuit;
        EXPECT_LT (standard, low - 0.3) << "circuit " << circuit;
    }
    EXPECT_LT (bumpDb (0, 0), bumpDb (2, 0));  // SLL's LF factor is the smallest
}

TEST (TransformerModelTest, DisabledStageIsTransparentAfterTheRampExceptForTheOutputSideDcBlock)
{
    for (int role : { 0, 1 })
    {
        Stage stage (role, 1, 200.0);
        stage.transformer.setEnabled (false);
        // 0.02 s is 1920 samples; one more lets the ramp finish before outputs are compared.
        const int ramp = static_cast<int> (0.02 * kRate) + 1;

        // the output role's dry path is a 5 Hz one-pole high-pass
        const double coefficient = 1.0 - std::exp (-2.0 * kPi * 5.0 / kRate);
        double highpassL = 0.0, highpassR = 0.0;
        double worst = 0.0;
        for (int i = 0; i < ramp + 4800; ++i)
        {
            // Left carries a 0.1 DC offset for the output role's dry path to remove.
            const double l = 0.8 * std::sin (2.0 * kPi * 440.0 * i / kRate) + 0.1;
            const double r = -0.6 * std::sin (2.0 * kPi * 30.0 * i / kRate);
            highpassL += (l - highpassL) * coefficient;
            highpassR += (r - highpassR) * coefficient;
            const auto [outL, outR] = stage.process (l, r);
            if (i >= ramp)
            {
                // Input role: output equals input; output role: input minus the mirrored low-pass
                // state.
                const double expectedL = role == 1 ? l - highpassL : l;
                const double expectedR = role == 1 ? r - highpassR : r;
                worst = std::max ({ worst, std::abs (outL - expectedL), std::abs (outR - expectedR) });
            }
        }
        EXPECT_LE (worst, 1e-12) << (role == 0 ? "input" : "output");
        // A bypassed stage reports no load.
        EXPECT_EQ (stage.transformer.lastLoad(), 0.0);
    }
}

TEST (TransformerModelTest, UnknownModelIndexUsesTheBaseSetAndUnityStageGain)
{
    Stage stage (0, 0);
    // Model −3 lies outside the table; 2000 samples let any swap that waits on the fade complete
    // before the checks.
    stage.transformer.setModel (-3);
    for (int i = 0; i < 2000; ++i)
        stage.process (0.1, 0.1);

    EXPECT_EQ (stage.transformer.currentModel(), -3);
    EXPECT_DOUBLE_EQ (TransformerModel::modelOutputGain (-3), 1.0);
    // The cores fall back to the forModel (−1) set.
    const auto base = TransformerModelParams::forModel (-1);
    for (int channel : { 0, 1 })
    {
        EXPECT_EQ (stage.transformer.core (channel).parameters().fieldScale, base.fieldScale);
        EXPECT_EQ (stage.transformer.core (channel).parameters().coupling, base.coupling);
    }
    const auto out = stage.sine (1000.0, 0.1);
    EXPECT_GT (toneAmplitude (out, 1000.0, kRate), 0.0);
}

TEST (TransformerModelTest, ZeroToleranceLeavesDesignValuesAndTheRoleSelectsTheUnit)
{
    using P = TransformerModelParams;
    for (int model = 0; model < P::kNumModels; ++model)
    {
        TransformerModel transformer;
        transformer.setModel (model);
        transformer.prepare (kRate, 4);
        // setModel comes before prepare here; zero tolerance must leave these eight fields at
        // design on both channels.
        transformer.setTolerance (0xfeedULL, 0.0);
        const auto design = P::forModel (model);
        for (int channel : { 0, 1 })
        {
            const auto& p = transformer.core (channel).parameters();
            for (auto field : { &P::saturation, &P::shape, &P::pinning, &P::lfCornerHz, &P::hfRolloffHz, &P::outputLevel,
                                &P::evenAmount, &P::levelCubicAmount })
                EXPECT_EQ (p.*field, design.*field) << "model " << model << ", channel " << channel;
        }
    }

    // a role change re-draws the tolerance with that role's stream
    TransformerModel transformer;
    transformer.prepare (kRate, 4);
    // Roles 0 and 1 draw different saturation values; switching back to 0 restores the first draw
    // exactly, and the two channels differ.
    transformer.setTolerance (0xfeedULL, 0.4);
    const double asInput = transformer.core (0).parameters().saturation;
    transformer.setRole (1);
    const double asOutput = transformer.core (0).parameters().saturation;
    transformer.setRole (0);
    EXPECT_NE (asInput, asOutput);
    EXPECT_EQ (transformer.core (0).parameters().saturation, asInput);
    EXPECT_NE (transformer.core (0).parameters().saturation, transformer.core (1).parameters().saturation);
}

TEST (TransformerModelTest, LoadGoesToTheSupplyOrIsKeptForTheProcessor)
{
    for (bool deferred : { false, true })
    {
        PowerSupplyModel supply;
        supply.prepare (kRate);
        supply.setCircuit (0);
        supply.setRippleEnabled (false);

        Stage stage (0, 0, 100.0);
        // Each processed sample is followed by supply.advance, so the supply updates its smoothed
        // load.
        stage.transformer.setSupply (&supply);
        stage.transformer.setDeferredLoadReport (deferred);

        for (int i = 0; i < 4800; ++i)
        {
            const double x = 0.9 * std::sin (2.0 * kPi * 100.0 * i / kRate);
            stage.process (x, x);
            supply.advance();
        }

        EXPECT_GT (stage.transformer.lastLoad(), 0.0);
        // With deferral the stage keeps its load in lastLoad and the supply sees none; without it
        // the supply's smoothed load rises.
        if (deferred)
            EXPECT_EQ (supply.smoothedLoad(), 0.0);
        else
            EXPECT_GT (supply.smoothedLoad(), 0.0);
    }

    // more signal and more drive draw more current; the signed part follows the signal
    auto loadFor = [] (double level, double drive)
    {
        Stage stage (0, 0, drive);
        stage.process (level, level);
        return std::pair { stage.transformer.lastLoad(), stage.transformer.lastLoadDifference() };
    };
    EXPECT_LT (loadFor (0.1, 100.0).first, loadFor (0.5, 100.0).first);
    EXPECT_LT (loadFor (0.5, 50.0).first, loadFor (0.5, 150.0).first);
    // Zero input still draws a positive idle load, and a negative input gives a negative
    // difference.
    EXPECT_GT (loadFor (0.0, 100.0).first, 0.0);  // idle current
    EXPECT_LT (loadFor (-0.5, 100.0).second, 0.0);
}

TEST (TransformerModelTest, SaggingRailDrivesTheCoresHarder)
{
    auto distortion = [] (bool sagging)
    {
        PowerSupplyModel supply;
        supply.prepare (kRate);
        supply.setCircuit (0);
        supply.setRippleEnabled (false);

        Stage stage (0, 0, 100.0);
        stage.transformer.setSupply (&supply);
        // Deferred, so the stage's own load never reaches the supply and only the added external
        // load sags the rails.
        stage.transformer.setDeferredLoadReport (true);

        const int settle = static_cast<int> (0.5 * kRate);
        std::vector<double> out (static_cast<size_t> (wholePeriods (100.0, kRate, 0.5)));
        for (int i = 0; i < settle + static_cast<int> (out.size()); ++i)
        {
            // Per sample: external load, supply advance, takeRails to pass the rails to the cores,
            // then processing.
            if (sagging)
                supply.addLoad (100.0);  // another stage draws hard
            supply.advance();
            stage.transformer.takeRails();
            const double x = 0.25 * std::sin (2.0 * kPi * 100.0 * i / kRate);
            const double y = stage.process (x, x).first;
            if (i >= settle)
                out[static_cast<size_t> (i - settle)] = y;
        }
        // Only the sagging run may push the core's rail factor below 1.
        EXPECT_EQ (stage.transformer.core (0).railFactor() < 1.0, sagging);
        return harmonicDistortion (out, 100.0, kRate);
    };

    // Sag must raise 100 Hz distortion by more than 2 %.
    EXPECT_GT (distortion (true), distortion (false) * 1.02);
}

TEST (TransformerModelTest, ExtremeSettingsAndInputsStayFinite)
{
    struct Case
    {
        double rate;
        int substeps;
        double drive;
        double amplitude;
    };
    const Case cases[] = {
        { 10.0, 0, 100.0, 1.0 },      // below the lowest rate and sub-step count
        { 3072000.0, 2, 200.0, 1e4 }, // 16x of 192 kHz, driven far beyond full scale
        { kRate, 4, 0.0, 1e3 },
        { kRate, 4, 200.0, 1e-300 },
    };

    for (const auto& c : cases)
    {
        for (int role : { 0, 1 })
        {
            for (int model = 0; model < TransformerModelParams::kNumModels; ++model)
            {
                TransformerModel transformer;
                transformer.setRole (role);
                transformer.prepare (c.rate, c.substeps);
                transformer.setModel (model);
                transformer.setInputCircuit (1);
                transformer.setDrive (c.drive);
                transformer.reset();

                bool finite = true;
                // The test signal uses at least 1000 as its rate: at a true 10 Hz, a 50 Hz tone
                // makes five whole cycles per sample and would read about zero on every sample.
                const double rate = std::max (c.rate, 1000.0);
                // Left holds +1 for 37 samples and −0.5 for 37, a 74-sample square that averages
                // +0.25 of the amplitude.
                for (int i = 0; i < 20000; ++i)
                {
                    // a square wave with a DC offset: the hardest case for the integrator chain
                    double l = c.amplitude * ((i / 37) % 2 ? 1.0 : -0.5), r = c.amplitude * std::sin (2.0 * kPi * 50.0 * i / rate);
                    transformer.processSample (l, r);
                    // The load readout must stay finite as well as both outputs.
                    finite = finite && std::isfinite (l) && std::isfinite (r) && std::isfinite (transformer.lastLoad());
                }
                EXPECT_TRUE (finite) << describe (role, model) << ", rate " << c.rate << ", amplitude " << c.amplitude;
            }
        }
    }
}
