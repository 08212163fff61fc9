/*
 * Checks EQSection, which keeps one topology per circuit model and blends the selected one against
 * the dry signal through a mix ramp. Each test sets controls, runs the section sample by sample
 * through run(), and then reads back the per-model topologies, the mix, the compensation gain or
 * the output itself. Order matters: setters only record requests, and reset() or processing
 * applies them. Model, sharp and pre-compressor switches land only once the mix has faded to zero.
 * An attached PowerSupplyModel both drives the selected circuit and receives the section's own
 * load.
 */
#include "circuits/EQSection.h"
#include "circuits/PowerSupplyModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvane::circuits::EQSection;
using orvane::circuits::PowerSupplyModel;
namespace eqcore = orvane::circuits::eqcore;

namespace
{
constexpr double kPi = 3.141592653589793;
// At this rate 1 ms is 48 samples, so the 1.5 ms fade is about 72 samples and the 10 ms hold about
// 480.
constexpr double kRate = 48000.0;

double testSignal (int n)
{
    // The signal is indexed by absolute sample number, so runs resumed at a later start keep both
    // tones in phase. Its peak is at most 0.5 + 0.2 = 0.7.
    return 0.5 * std::sin (2.0 * kPi * 1000.0 * n / kRate) + 0.2 * std::sin (2.0 * kPi * 97.0 * n / kRate);
}

// Runs the section over the test signal; returns the left outputs.
std::vector<double> run (EQSection& eq, int samples, int start = 0)
{
    std::vector<double> out;
    out.reserve (static_cast<std::size_t> (samples));
    for (int n = start; n < start + samples; ++n)
    {
        double left = testSignal (n), right = left;
        eq.processSample (left, right);
        out.push_back (left);
    }
    return out;
}

// Rounds the product up, so a duration never gets fewer samples than it spans; 0.01 s asks for
// about 480.
int samplesFor (double seconds) { return static_cast<int> (std::ceil (seconds * kRate)); }
} // namespace

TEST (EQSection, BandInterplayFollowsEachCircuit)
{
    // Each case gives the band gains a model's topology must report once the mid and mid-low bands
    // interact at the given settings.
    struct Case
    {
        const char* what;
        int model;
        double midGain, midLowGain, midHz, midLowHz;
        double expectedMid, expectedMidLow;
    };
    // 1.5 octaves above 1 kHz is 2828.4 Hz; one octave apart the overlap is a third
    const Case cases[] = {
        { "maney, both +6 dB at one frequency", EQSection::maney, 6.0, 6.0, 1000.0, 1000.0, 6.0 + 0.48 - 2.4, 6.0 + 0.48 - 2.4 },
        { "maney, both -6 dB at one frequency", EQSection::maney, -6.0, -6.0, 1000.0, 1000.0, -6.0 - 0.48 + 2.4, -6.0 - 0.48 + 2.4 },
        { "maney, 1.5 octaves apart", EQSection::maney, 6.0, 6.0, 2829.0, 1000.0, 6.48, 6.48 },
        { "maney, opposite signs", EQSection::maney, 6.0, -6.0, 1000.0, 1000.0, 6.0 - 0.48, -6.0 + 0.48 },
        { "pultey, both +6 dB", EQSection::pultey, 6.0, 6.0, 1000.0, 1000.0, 6.48 - 0.6, 6.48 - 0.6 },
        { "nevy, both +6 dB", EQSection::nevy, 6.0, 6.0, 1000.0, 1000.0, 6.0 - 1.2, 6.0 - 1.2 },
        { "nevy, one octave apart", EQSection::nevy, 6.0, 3.0, 2000.0, 1000.0, 6.0 - 0.2, 3.0 - 0.2 },
        { "sllamok, both +6 dB", EQSection::sllamok, 6.0, 6.0, 1000.0, 1000.0, 6.0, 6.0 },
    };

    for (const auto& c : cases)
    {
        // Reached two ways: settings present at reset, and settings dialled in while
        // running (gains first, then the frequencies move). Both must agree.
        for (bool dialledIn : { false, true })
        {
            // In the dialled-in pass the gains first run for 0.3 s at the default frequencies. The
            // frequencies then move and 0.5 s of processing lets them settle. The other pass
            // applies everything through reset().
            EQSection eq;
            eq.prepare (kRate);
            if (dialledIn)
            {
                eq.setMidGain (c.midGain);
                eq.setMidLowGain (c.midLowGain);
                run (eq, samplesFor (0.3));
            }
            eq.setMidFrequency (c.midHz);
            eq.setMidLowFrequency (c.midLowHz);
            eq.setMidGain (c.midGain);
            eq.setMidLowGain (c.midLowGain);
            if (dialledIn)
                run (eq, samplesFor (0.5));
            else
                eq.reset();

            const auto& t = eq.topology (c.model);
            // reset() lands exactly on the targets, while the dialled-in pass may still be
            // smoothing toward them, so it gets 0.05 of slack.
            const double tolerance = dialledIn ? 0.05 : 1e-9;
            EXPECT_NEAR (t.bandGain (eqcore::midBand), c.expectedMid, tolerance) << c.what << (dialledIn ? " (dialled in)" : "");
            EXPECT_NEAR (t.bandGain (eqcore::midLowBand), c.expectedMidLow, tolerance) << c.what << (dialledIn ? " (dialled in)" : "");
        }
    }
}

TEST (EQSection, ControlsAreLimitedToTheirRanges)
{
    // No prepare() is called, yet reset() applies the clamped values: the high band bottoms at 4
    // kHz, mid tops at 12 kHz, mid-low bottoms at 200 Hz, low at 20 Hz, and a +30 dB gain stops at
    // +12.
    EQSection eq;
    eq.setHighFrequency (1000.0);
    eq.setMidFrequency (50000.0);
    eq.setMidLowFrequency (10.0);
    eq.setLowFrequency (10.0);
    eq.setHighGain (30.0);
    eq.reset();
    for (int model = 0; model < EQSection::numModels; ++model)
    {
        const auto& t = eq.topology (model);
        EXPECT_EQ (t.nominalFrequency (eqcore::highBand), 4000.0);
        EXPECT_EQ (t.nominalFrequency (eqcore::midBand), 12000.0);
        EXPECT_EQ (t.nominalFrequency (eqcore::midLowBand), 200.0);
        EXPECT_EQ (t.nominalFrequency (eqcore::lowBand), 20.0);
    }
    EXPECT_EQ (eq.topology (EQSection::sllamok).bandGain (eqcore::highBand), 12.0);
}

TEST (EQSection, ModelChangeFadesThroughTheDrySignal)
{
    EQSection eq;
    eq.prepare (kRate);
    eq.setMidFrequency (1000.0);
    eq.setMidGain (12.0);
    eq.reset();
    run (eq, samplesFor (0.1));

    // A new model request starts a fast fade of the mix to zero. The model switches at silence,
    // the mix holds dry, and then it ramps back in slowly.
    eq.setModel (EQSection::maney);
    // fastStep is 1/72 ≈ 0.0139 per sample (the 1.5 ms fade-out); normalStep is 1/960 ≈ 0.00104 (a
    // 20 ms ramp-in).
    const double fastStep = 1.0 / (0.0015 * kRate);
    const double normalStep = 1.0 / (0.02 * kRate);
    double previousMix = eq.getMix();
    int switchedAt = -1, dryRun = 0, longestDryRun = 0;

    for (int n = 0; n < samplesFor (0.1); ++n)
    {
        const double x = testSignal (n);
        double left = x, right = x;
        eq.processSample (left, right);
        const double mix = eq.getMix();

        ASSERT_LE (std::abs (mix - previousMix), fastStep + 1e-12) << "sample " << n;
        if (mix > previousMix)
        {
            ASSERT_LE (mix - previousMix, normalStep + 1e-12) << "ramp-in is the slow one";
        }
        if (switchedAt < 0 && eq.getModel() == EQSection::maney)
        {
            switchedAt = n;
            EXPECT_LE (mix, 1e-6);
        }
        // At exactly zero mix the output must equal the input bit for bit. dryRun counts such
        // samples in a row.
        if (mix == 0.0)
        {
            ASSERT_EQ (left, x) << "silent point must be exactly dry";
            longestDryRun = std::max (longestDryRun, ++dryRun);
        }
        else
            dryRun = 0;
        previousMix = mix;
    }

    EXPECT_GE (switchedAt, 0);
    EXPECT_LE (switchedAt, samplesFor (0.0015) + 1);
    // 480 − 72 − 1 = 407: the fade out uses about 72 of the 480 samples before the hold ends.
    EXPECT_GE (longestDryRun, samplesFor (0.01) - samplesFor (0.0015) - 1); // holds dry until 10 ms
    // About 72 + 408 + 960 = 1440 samples of fade, hold and ramp fit well inside the 4800-sample
    // run, so the mix is back at 1.
    EXPECT_EQ (eq.getMix(), 1.0);
}

TEST (EQSection, SwitchesLandAtTheSilentPointAndOnlyTheLatestValueCounts)
{
    struct Case
    {
        const char* what;
        bool enabled;
        int expectedFirstSample; // sample index at which the flag flips, -1: "after the fast fade"
    };
    const Case cases[] = {
        { "enabled: after the 1.5 ms fade-out", true, -1 },
        { "disabled: at once", false, 0 },
    };

    for (const auto& c : cases)
    {
        EQSection eq;
        eq.setEnabled (c.enabled);
        eq.prepare (kRate);

        // The three switches are requested together. Until the pre-compressor flag flips, sharp
        // must still read false, so both wait for the same silent point.
        eq.setPreCompressor (true);
        eq.setSharp (true);
        eq.setModel (EQSection::maney);
        int flippedAt = -1;
        for (int n = 0; n < samplesFor (0.05) && flippedAt < 0; ++n)
        {
            run (eq, 1, n);
            if (eq.isPreCompressor())
            {
                flippedAt = n;
                EXPECT_LE (eq.getMix(), 1e-6) << c.what;
            }
            else
                EXPECT_FALSE (eq.isSharp()) << c.what;
        }
        // When disabled, the switch lands on sample 0. When enabled, it waits for the fade of
        // about 72 samples, give or take the rounding in samplesFor.
        if (c.expectedFirstSample >= 0)
            EXPECT_EQ (flippedAt, c.expectedFirstSample) << c.what;
        else
        {
            EXPECT_GE (flippedAt, samplesFor (0.0015) - 2) << c.what;
            EXPECT_LE (flippedAt, samplesFor (0.0015) + 1) << c.what;
        }
        EXPECT_TRUE (eq.isSharp()) << c.what;
        EXPECT_EQ (eq.getModel(), EQSection::maney) << c.what;
        // The sharp switch reaches every model's topology, not just the selected one.
        for (int m = 0; m < EQSection::numModels; ++m)
            EXPECT_TRUE (eq.topology (m).isSharp()) << c.what;
    }

    // two model requests within the hold: the second wins, and the hold restarts
    EQSection eq;
    eq.prepare (kRate);
    // Pultey lands well within 5 ms (240 samples). Nevy is then requested during the hold, and 9.5
    // ms later the mix must still be zero, which shows the 10 ms hold restarted from the second
    // request.
    eq.setModel (EQSection::pultey);
    run (eq, samplesFor (0.005));
    EXPECT_EQ (eq.getModel(), EQSection::pultey);
    eq.setModel (EQSection::nevy);
    run (eq, samplesFor (0.0095));
    EXPECT_EQ (eq.getMix(), 0.0) << "still holding 9.5 ms after the second change";
    EXPECT_EQ (eq.getModel(), EQSection::nevy);

    // asking back for the applied value while a change is pending cancels it in effect
    eq.setModel (EQSection::maney);
    eq.setModel (EQSection::nevy);
    run (eq, samplesFor (0.05));
    EXPECT_EQ (eq.getModel(), EQSection::nevy);
}

TEST (EQSection, DisabledStageOutputsTheInputExactlyAfterTheRamp)
{
    EQSection eq;
    eq.prepare (kRate);
    eq.setModel (EQSection::pultey);
    eq.setLowGain (12.0);
    eq.setHighGain (-9.0);
    eq.reset();
    run (eq, samplesFor (0.05));
    // 20 ms plus one sample (961 samples) finishes the ramp out. After that, both channels, fed
    // with opposite signs, must pass bit-exact.
    eq.setEnabled (false);
    run (eq, samplesFor (0.02) + 1);
    for (int n = 0; n < 1000; ++n)
    {
        const double x = testSignal (n);
        double left = x, right = -x;
        eq.processSample (left, right);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);
    }
}

TEST (EQSection, AutoGainCompensatesWithinTwoDecibelsAndIgnoresSmallDifferences)
{
    struct Case
    {
        const char* what;
        double midGain;
        double expectedGain;
    };
    const Case cases[] = {
        { "+6 dB boost: at most 2 dB back", 6.0, 0.7943 },
        { "-6 dB cut: at most 2 dB up", -6.0, 1.2589 },
        { "+0.2 dB: inside the dead band", 0.2, 1.0 },
    };
    for (const auto& c : cases)
    {
        EQSection eq;
        eq.prepare (kRate);
        eq.setMidFrequency (1000.0);
        eq.setMidGain (c.midGain);
        eq.setAutoGain (true);
        eq.reset();
        // Six seconds of a tone at the boosted frequency let the slow compensation settle.
        for (int n = 0; n < samplesFor (6.0); ++n)
        {
            double left = 0.5 * std::sin (2.0 * kPi * 1000.0 * n / kRate), right = left;
            eq.processSample (left, right);
        }
        EXPECT_NEAR (eq.getCompensationGain(), c.expectedGain, 0.002) << c.what;

        // switched off, the gain glides back to unity
        eq.setAutoGain (false);
        run (eq, samplesFor (6.0));
        EXPECT_NEAR (eq.getCompensationGain(), 1.0, 0.002) << c.what;
    }
}

TEST (EQSection, SupplyDrivesOnlyTheSelectedCircuitAndCarriesTheBandLoad)
{
    PowerSupplyModel supply;
    supply.prepare (kRate);
    // Ripple is off, so the rail moves only with load.
    supply.setRippleEnabled (false);
    supply.reset();

    EQSection eq;
    eq.prepare (kRate);
    eq.setSupply (&supply);
    eq.setModel (EQSection::nevy);
    eq.setLowGain (12.0);
    eq.setMidGain (-6.0);
    eq.setHighGain (3.0);
    eq.reset();

    // Each sample runs the section first, then adds an outside load of 30 and advances the supply
    // once, so the sag builds over 0.5 s.
    for (int n = 0; n < samplesFor (0.5); ++n)
    {
        run (eq, 1, n);
        supply.addLoad (30.0); // some other stage pulls the rail down
        supply.advance();
    }
    // a sagging rail drives the selected circuit harder
    EXPECT_GT (eq.topology (EQSection::nevy).supplyFactor(), 1.0);
    EXPECT_LE (eq.topology (EQSection::nevy).supplyFactor(), 1.05);
    // Only the selected circuit sees the supply: the other three report exactly 1, and nevy's
    // factor stays at or under 1.05.
    for (int m : { EQSection::pultey, EQSection::maney, EQSection::sllamok })
        EXPECT_EQ (eq.topology (m).supplyFactor(), 1.0);

    // its own draw: 21 dB of set gain
    for (int n = 0; n < samplesFor (0.5); ++n)
    {
        run (eq, 1, n);
        supply.advance();
    }
    // With no outside load, the smoothed load is the section's own draw, from summed absolute
    // gains 12 + 6 + 3 = 21: 21 × 0.004 + 0.005 = 0.089.
    EXPECT_NEAR (supply.smoothedLoad(), 21.0 * 0.004 + 0.005, 1e-6);

    // without a supply the factor is 1 and nothing is reported
    eq.setSupply (nullptr);
    run (eq, 10);
    EXPECT_EQ (eq.topology (EQSection::nevy).supplyFactor(), 1.0);
}

TEST (EQSection, LowRatesBehaveAsOneKilohertz)
{
    auto render = [] (double rate)
    {
        EQSection eq;
        eq.prepare (rate);
        eq.setModel (EQSection::maney);
        eq.setMidFrequency (300.0);
        eq.setMidGain (9.0);
        eq.reset();
        return run (eq, 2000);
    };
    // Rates below 1 kHz are treated as 1 kHz, so 200 Hz must give the same 2000 samples, bit for
    // bit.
    EXPECT_EQ (render (1000.0), render (200.0));
}

TEST (EQSection, ExtremeSettingsStayFinite)
{
    // The rates cover the lowest accepted one and 3.072 MHz. Gains of ±12 dB go on every band, the
    // mid and mid-low frequencies are set crossed past each other, and a supply is attached.
    for (double rate : { 1000.0, 44100.0, 16.0 * 192000.0 })
        for (int model = 0; model < EQSection::numModels; ++model)
            for (double gain : { -12.0, 12.0 })
            {
                PowerSupplyModel supply;
                supply.prepare (rate);
                EQSection eq;
                eq.prepare (rate);
                eq.setSupply (&supply);
                eq.setModel (model);
                eq.setSharp (true);
                eq.setAutoGain (true);
                eq.setHighFrequency (18000.0);
                eq.setMidFrequency (200.0);
                eq.setMidLowFrequency (12000.0);
                eq.setLowFrequency (400.0);
                eq.setHighGain (gain);
                eq.setMidGain (gain);
                eq.setMidLowGain (gain);
                eq.setLowGain (gain);
                for (int n = 0; n < 20000; ++n)
                {
                    // A ±50 pattern (two samples high, three low) is gated on for 2000 samples and
                    // off for 2000, so the circuits are overdriven and then decay in silence.
                    const double x = (n % 5 < 2 ? 50.0 : -50.0) * (n % 4000 < 2000 ? 1.0 : 0.0);
                    double left = x, right = -x;
                    eq.processSample (left, right);
                    supply.addLoad (5.0);
                    supply.advance();
                    ASSERT_TRUE (std::isfinite (left) && std::isfinite (right))
                        << "rate " << rate << " model " << model << " gain " << gain << " sample " << n;
                }
            }
}

namespace
{
// Steady-state gain of a quiet sine through the section, in dB.
double sineGainDb (int model, double hz, void (*configure) (EQSection&))
{
    EQSection eq;
    eq.prepare (kRate);
    eq.setModel (model);
    configure (eq);
    eq.reset();
    // One second settles the filters. Input and output energies are then summed over 0.5 s, and
    // 10·log10 of their ratio gives the gain in dB.
    const int settle = samplesFor (1.0), measured = samplesFor (0.5);
    double in = 0.0, out = 0.0;
    for (int n = 0; n < settle + measured; ++n)
    {
        const double x = 0.05 * std::sin (2.0 * kPi * hz * n / kRate);
        double left = x, right = x;
        eq.processSample (left, right);
        if (n >= settle)
        {
            in += x * x;
            out += left * left;
        }
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (EQSection, HighAndLowBandsWorkDownToTheEndsOfTheirKnobs)
{
    // The knobs reach 4 kHz and 20 Hz: every circuit must follow them there, stable and
    // still shaping its own band only.
    struct Case
    {
        const char* what;
        double probeHz, elsewhereHz;
        void (*atKnobEnd) (EQSection&);
        void (*oneStepUp) (EQSection&);
    };
    // The probe tone sits at the knob end. oneStepUp moves the band to 6 kHz or 40 Hz, so a
    // difference of more than 1 dB there shows the band reached the end.
    const Case cases[] = {
        { "high band +12 dB at 4 kHz", 4000.0, 100.0,
          [] (EQSection& eq) { eq.setHighFrequency (4000.0); eq.setHighGain (12.0); },
          [] (EQSection& eq) { eq.setHighFrequency (6000.0); eq.setHighGain (12.0); } },
        { "low band +12 dB at 20 Hz", 20.0, 1000.0,
          [] (EQSection& eq) { eq.setLowFrequency (20.0); eq.setLowGain (12.0); },
          [] (EQSection& eq) { eq.setLowFrequency (40.0); eq.setLowGain (12.0); } },
    };
    for (const auto& c : cases)
        for (int model = 0; model < EQSection::numModels; ++model)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", model " << model);
            const double atEnd = sineGainDb (model, c.probeHz, c.atKnobEnd);
            const double stepUp = sineGainDb (model, c.probeHz, c.oneStepUp);
            const double elsewhere = sineGainDb (model, c.elsewhereHz, c.atKnobEnd);
            ASSERT_TRUE (std::isfinite (atEnd) && std::isfinite (elsewhere));
            EXPECT_GT (std::abs (atEnd - stepUp), 1.0) << "the band follows the knob below the old limit";
            // A +12 dB request must measure between 3 and 15 dB at the probe: the circuits shape
            // differently, but each must boost.
            EXPECT_GT (atEnd, 3.0);
            EXPECT_LT (atEnd, 15.0);
            EXPECT_NEAR (elsewhere, 0.0, 1.5) << "the rest of the spectrum is left alone";
        }
}
