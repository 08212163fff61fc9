/*
 * Tests a stereo high-band soft clipper in its tube and dpx models: the low band passes unchanged,
 * loud high tones are reduced while quiet ones are not, and threshold, link, parallel, enable and
 * automatic gain behave as set. It also checks that switch changes fade without steps, that DC and
 * extreme noise give finite output, and that supply load follows the reduction. configure applies
 * a Settings row to a fresh clipper, and runTone drives a sine through it and compares output to
 * input power over a final stretch; most tests are built from these two helpers.
 */
#include "circuits/HFSoftClipper.h"
#include "circuits/PowerSupplyModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using orvane::circuits::HFSoftClipper;
using orvane::circuits::PowerSupplyModel;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Defaults are tube, -6 dB threshold, 8 kHz crossover, no makeup, full parallel, linked, automatic
// gain off; the brace-initialised rows below list the fields in this order.
struct Settings
{
    int model = HFSoftClipper::tube;
    double thresholdDb = -6.0;
    double crossoverHz = 8000.0;
    double makeupDb = 0.0;
    double parallel = 1.0;
    bool link = true;
    bool autoGain = false;
};

void configure (HFSoftClipper& clipper, const Settings& s, double rate = kRate)
{
    clipper.setModel (s.model);
    clipper.setThreshold (s.thresholdDb);
    clipper.setCrossover (s.crossoverHz);
    clipper.setMakeup (s.makeupDb);
    clipper.setParallel (s.parallel);
    clipper.setLink (s.link);
    clipper.setAutoGain (s.autoGain);
    clipper.prepare (rate); // applies the switches at once and snaps the glides
}

struct Tone
{
    double hz;
    double amplitudeLeft;
    double amplitudeRight;
};

// Runs a two-channel tone through the clipper and returns the output level change
// (dB) of each channel over the last `measureSeconds`.
struct Levels
{
    double leftDb;
    double rightDb;
};

Levels runTone (HFSoftClipper& clipper, const Tone& tone, double seconds, double measureSeconds, double rate = kRate)
{
    const auto total = static_cast<long> (seconds * rate);
    // For 1 s with 0.5 s measured at 48 kHz: total is 48000 and measuring starts at sample 24000.
    const auto measureFrom = total - static_cast<long> (measureSeconds * rate);
    double inL = 0.0, inR = 0.0, outL = 0.0, outR = 0.0;
    for (long n = 0; n < total; ++n)
    {
        // One sine value feeds both channels, so they stay in phase and differ only by amplitude.
        const double phase = std::sin (2.0 * kPi * tone.hz * static_cast<double> (n) / rate);
        double left = tone.amplitudeLeft * phase;
        double right = tone.amplitudeRight * phase;
        // Dry copies are kept because processSample overwrites left and right in place.
        const double dryL = left, dryR = right;
        clipper.processSample (left, right);
        if (n >= measureFrom)
        {
            inL += dryL * dryL;
            inR += dryR * dryR;
            outL += left * left;
            outR += right * right;
        }
    }
    // A silent input channel reports 0 dB instead of the log of 0/0.
    const auto ratioDb = [] (double out, double in) { return in > 0.0 ? 10.0 * std::log10 (out / in) : 0.0; };
    return { ratioDb (outL, inL), ratioDb (outR, inR) };
}
} // namespace

TEST (HFSoftClipper, LowBandPassesUntouchedWhateverTheSettings)
{
    const Settings cases[] = {
        { HFSoftClipper::tube, -18.0, 6000.0, 0.0, 1.0, true, false },
        { HFSoftClipper::dpx, -18.0, 6000.0, 0.0, 1.0, true, false },
        { HFSoftClipper::dpx, -18.0, 6000.0, 0.0, 1.0, false, true },
    };
    for (const auto& s : cases)
    {
        SCOPED_TRACE ("model " + std::to_string (s.model) + " link " + std::to_string (s.link));
        HFSoftClipper clipper;
        configure (clipper, s);
        // a loud bass tone: the band split removes it, so nothing is reduced and the shelf stays flat
        const auto levels = runTone (clipper, { 150.0, 1.0, 0.9 }, 1.0, 0.5);
        EXPECT_LT (clipper.gainReductionDb(), 0.01);
        EXPECT_NEAR (levels.leftDb, 0.0, 0.01);
        EXPECT_NEAR (levels.rightDb, 0.0, 0.01);
    }
}

TEST (HFSoftClipper, EachModelLimitsALoudHighBandAndLeavesAQuietOneAlone)
{
    struct Case
    {
        int model;
        double amplitude;
        bool expectReduction;
    };
    // Amplitude 0.9 must give more than 6 dB of reduction on both sides and an output at least 4
    // dB down; 0.01 must give none.
    const Case cases[] = {
        { HFSoftClipper::tube, 0.9, true },
        { HFSoftClipper::dpx, 0.9, true },
        { HFSoftClipper::tube, 0.01, false },
        { HFSoftClipper::dpx, 0.01, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("model " + std::to_string (c.model) + " amplitude " + std::to_string (c.amplitude));
        Settings s;
        s.model = c.model;
        HFSoftClipper clipper;
        configure (clipper, s);
        // 12 kHz lies above the default 8 kHz crossover.
        const auto levels = runTone (clipper, { 12000.0, c.amplitude, c.amplitude }, 1.0, 0.25);

        if (c.expectReduction)
        {
            EXPECT_GT (clipper.gainReductionDb(), 6.0);
            EXPECT_GT (clipper.gainReductionLeftDb(), 6.0);
            EXPECT_GT (clipper.gainReductionRightDb(), 6.0);
            EXPECT_LT (levels.leftDb, -4.0);
            EXPECT_LT (levels.rightDb, -4.0);
        }
        else
        {
            EXPECT_LT (clipper.gainReductionDb(), 0.01);
            EXPECT_NEAR (levels.leftDb, 0.0, 0.01);
        }
    }
}

TEST (HFSoftClipper, LowerThresholdReducesMore)
{
    for (const int model : { HFSoftClipper::tube, HFSoftClipper::dpx })
    {
        SCOPED_TRACE ("model " + std::to_string (model));
        // Starting at -1 lets the first threshold pass whatever it reports.
        double previous = -1.0;
        for (const double threshold : { 4.0, -2.0, -8.0, -14.0 })
        {
            Settings s;
            s.model = model;
            s.thresholdDb = threshold;
            HFSoftClipper clipper;
            configure (clipper, s);
            // Thresholds fall from 4 to -14 dB, so the reported reduction must never shrink from
            // one to the next.
            runTone (clipper, { 10000.0, 0.3, 0.3 }, 0.5, 0.1);
            EXPECT_GE (clipper.gainReductionDb(), previous) << "threshold " << threshold;
            previous = clipper.gainReductionDb();
        }
        // The lowest threshold must give more than 1 dB.
        EXPECT_GT (previous, 1.0);
    }
}

TEST (HFSoftClipper, ThresholdAtTopTurnsReductionOffAndLeavesMakeupTimesParallel)
{
    for (const int model : { HFSoftClipper::tube, HFSoftClipper::dpx })
    {
        SCOPED_TRACE ("model " + std::to_string (model));
        Settings s;
        s.model = model;
        s.thresholdDb = 6.0;
        s.makeupDb = 8.0;
        // Makeup 8 dB at parallel 0.5 gives the expected high-frequency gain of 8 × 0.5 = 4 dB.
        s.parallel = 0.5;
        HFSoftClipper clipper;
        // 96 kHz keeps the 30 kHz tone below Nyquist.
        configure (clipper, s, 96000.0);
        // well above the shelf corner the gain approaches the shelf's +4 dB
        const auto high = runTone (clipper, { 30000.0, 0.9, 0.9 }, 0.5, 0.1, 96000.0);
        // Exactly zero reduction, not just a small value.
        EXPECT_EQ (clipper.gainReductionDb(), 0.0);
        EXPECT_NEAR (high.leftDb, 4.0, 0.3);

        const auto low = runTone (clipper, { 100.0, 0.9, 0.9 }, 0.5, 0.1, 96000.0);
        // A 100 Hz tone sees neither the reduction nor the shelf.
        EXPECT_NEAR (low.leftDb, 0.0, 0.01);
    }
}

TEST (HFSoftClipper, LinkedAndUnlinkedDetection)
{
    struct Case
    {
        int model;
        bool link;
        double rightAmplitude;
    };
    // Right amplitude 0.2 matches the left channel; 0.0 leaves the right channel silent.
    const Case cases[] = {
        { HFSoftClipper::tube, true, 0.2 },  { HFSoftClipper::tube, false, 0.2 },
        { HFSoftClipper::dpx, true, 0.2 },   { HFSoftClipper::dpx, false, 0.2 },
        { HFSoftClipper::tube, true, 0.0 },  { HFSoftClipper::tube, false, 0.0 },
        { HFSoftClipper::dpx, true, 0.0 },   { HFSoftClipper::dpx, false, 0.0 },
    };

    for (const int model : { HFSoftClipper::tube, HFSoftClipper::dpx })
    {
        // identical channels at a level below the Tube curve's ceiling: the linked sum of two
        // powers matches one channel counted twice
        double linkedReduction = 0.0, unlinkedReduction = 0.0;
        for (const auto& c : cases)
        {
            // The first pass uses only equal-amplitude rows of the current model.
            if (c.model != model || c.rightAmplitude == 0.0)
                continue;
            Settings s;
            s.model = c.model;
            s.link = c.link;
            HFSoftClipper clipper;
            configure (clipper, s);
            runTone (clipper, { 11000.0, 0.2, c.rightAmplitude }, 0.5, 0.1);
            (c.link ? linkedReduction : unlinkedReduction) = clipper.gainReductionDb();
            // With identical channels both sides reduce equally, linked or not.
            EXPECT_NEAR (clipper.gainReductionLeftDb(), clipper.gainReductionRightDb(), 1e-9);
        }
        EXPECT_GT (linkedReduction, 1.0) << "model " << model;
        // Linked and unlinked must agree within 0.05 dB for equal channels.
        EXPECT_NEAR (linkedReduction, unlinkedReduction, 0.05) << "model " << model;
    }

    // The second pass uses only the rows with a silent right channel.
    for (const auto& c : cases)
    {
        if (c.rightAmplitude != 0.0)
            continue;
        SCOPED_TRACE ("model " + std::to_string (c.model) + " link " + std::to_string (c.link));
        Settings s;
        s.model = c.model;
        s.link = c.link;
        HFSoftClipper clipper;
        configure (clipper, s);
        // only the left channel is loud
        const auto levels = runTone (clipper, { 11000.0, 0.2, 0.0 }, 0.5, 0.1);
        EXPECT_GT (clipper.gainReductionLeftDb(), 1.0);
        EXPECT_LT (levels.leftDb, -1.0);
        // Linked, the quiet right side follows the left; unlinked it stays unreduced.
        if (c.link)
            EXPECT_NEAR (clipper.gainReductionRightDb(), clipper.gainReductionLeftDb(), 1e-9);
        else
            EXPECT_LT (clipper.gainReductionRightDb(), 0.01);
        // The overall figure is the larger of the two sides.
        EXPECT_NEAR (clipper.gainReductionDb(), std::max (clipper.gainReductionLeftDb(), clipper.gainReductionRightDb()), 1e-9);
    }
}

TEST (HFSoftClipper, TransparentWhenParallelIsZeroOrDisabled)
{
    struct Case
    {
        const char* name;
        int model;
        double parallel;
        bool enabled;
    };
    const Case cases[] = {
        { "tube parallel 0", HFSoftClipper::tube, 0.0, true },
        { "dpx parallel 0", HFSoftClipper::dpx, 0.0, true },
        { "tube disabled", HFSoftClipper::tube, 1.0, false },
        { "dpx disabled", HFSoftClipper::dpx, 1.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings s;
        s.model = c.model;
        s.thresholdDb = -18.0;
        s.parallel = c.parallel;
        HFSoftClipper clipper;
        configure (clipper, s);
        std::mt19937 random (7);
        // Seeded noise makes every run reproducible.
        std::normal_distribution<double> noise (0.0, 0.5);

        // the switch-off ramp takes 20 ms; after that the output is the input exactly
        if (! c.enabled)
            clipper.setEnabled (false);
        // 0.021 s is 1008 samples at 48 kHz, just past the 20 ms ramp; with parallel 0 every
        // sample counts from the start.
        const long settle = c.enabled ? 0 : static_cast<long> (0.021 * kRate);
        double worst = 0.0;
        for (long n = 0; n < static_cast<long> (0.5 * kRate); ++n)
        {
            double left = noise (random), right = noise (random);
            const double dryL = left, dryR = right;
            clipper.processSample (left, right);
            if (n >= settle)
                worst = std::max ({ worst, std::abs (left - dryL), std::abs (right - dryR) });
        }
        // The detector still reports reduction although the output equals the input.
        EXPECT_GT (clipper.gainReductionDb(), 1.0); // the detector still works
        EXPECT_LT (worst, 1e-9);
    }
}

TEST (HFSoftClipper, SwitchChangesFadeThroughTheDrySignalWithoutSteps)
{
    struct Case
    {
        const char* name;
        void (*change) (HFSoftClipper&);
        bool (*applied) (const HFSoftClipper&);
    };
    // Each case pairs a switch change with a predicate that tells when the clipper reports it
    // applied.
    const Case cases[] = {
        { "model", [] (HFSoftClipper& c) { c.setModel (HFSoftClipper::dpx); }, [] (const HFSoftClipper& c) { return c.getModel() == HFSoftClipper::dpx; } },
        { "link", [] (HFSoftClipper& c) { c.setLink (false); }, [] (const HFSoftClipper& c) { return ! c.isLinked(); } },
        { "post compressor", [] (HFSoftClipper& c) { c.setPostCompressor (true); }, [] (const HFSoftClipper& c) { return c.isPostCompressor(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings s;
        s.thresholdDb = -12.0;
        s.makeupDb = 3.0;
        HFSoftClipper clipper;
        configure (clipper, s);

        const auto input = [] (long n)
        {
            const double t = static_cast<double> (n) / kRate;
            // A 9 kHz component at 0.5 above the crossover plus a 300 Hz one at 0.4 below it.
            return 0.5 * std::sin (2.0 * kPi * 9000.0 * t) + 0.4 * std::sin (2.0 * kPi * 300.0 * t);
        };

        // The change comes at sample 24000 and the run continues 4800 samples past it.
        const long changeAt = static_cast<long> (0.5 * kRate);
        const long end = changeAt + static_cast<long> (0.1 * kRate);
        double previousOut = 0.0, previousIn = 0.0;
        double largestInputStep = 0.0, largestOutputStep = 0.0;
        bool sawDryHold = false;
        long appliedAt = -1;
        for (long n = 0; n < end; ++n)
        {
            if (n == changeAt)
                c.change (clipper);
            const double x = input (n);
            double left = x, right = x;
            clipper.processSample (left, right);
            if (appliedAt < 0 && c.applied (clipper))
                appliedAt = n;
            if (n > changeAt)
            {
                largestInputStep = std::max (largestInputStep, std::abs (x - previousIn));
                largestOutputStep = std::max (largestOutputStep, std::abs (left - previousOut));
                // On the sample after the change is applied, the output must equal the input
                // exactly, i.e. the dry signal.
                sawDryHold = sawDryHold || (appliedAt >= 0 && n == appliedAt + 1 && left == x);
            }
            previousOut = left;
            previousIn = x;
        }
        // Applied strictly after the sample that requested it.
        ASSERT_GT (appliedAt, changeAt); // applied only after the ramp-out, never at once
        EXPECT_TRUE (sawDryHold);
        // No output step between samples may exceed the largest input step by more than 2%.
        EXPECT_LE (largestOutputStep, largestInputStep * 1.02);
    }
}

TEST (HFSoftClipper, AutomaticGainGivesBackTheAverageReductionOverSeconds)
{
    for (const bool autoGain : { false, true })
    {
        SCOPED_TRACE (autoGain ? "autogain on" : "autogain off");
        Settings s;
        s.autoGain = autoGain;
        HFSoftClipper clipper;
        configure (clipper, s, 96000.0);
        // 40 s of a 30 kHz tone gives the automatic gain several seconds to average the reduction.
        const auto levels = runTone (clipper, { 30000.0, 0.9, 0.9 }, 40.0, 0.1, 96000.0);
        EXPECT_GT (clipper.gainReductionDb(), 6.0);
        // With automatic gain the output is within 0.5 dB of the input despite more than 6 dB of
        // reduction; without it, more than 6 dB down.
        if (autoGain)
            EXPECT_NEAR (levels.leftDb, 0.0, 0.5);
        else
            EXPECT_LT (levels.leftDb, -6.0);
    }
}

TEST (HFSoftClipper, DcProducesNoReduction)
{
    for (const int model : { HFSoftClipper::tube, HFSoftClipper::dpx })
    {
        Settings s;
        s.model = model;
        s.thresholdDb = -18.0;
        HFSoftClipper clipper;
        configure (clipper, s);
        // the switch-on edge is a transient the band does see; it must be gone once the level is steady
        double left = 0.0, right = 0.0;
        for (int n = 0; n < static_cast<int> (5.0 * kRate); ++n)
        {
            // Reset every sample because processSample overwrites the values in place.
            left = 0.95;
            right = -0.95;
            clipper.processSample (left, right);
        }
        EXPECT_LT (clipper.gainReductionDb(), 0.01) << "model " << model;
        // Once settled the DC passes with an error under 1e-6.
        EXPECT_NEAR (left, 0.95, 1e-6);
        EXPECT_NEAR (right, -0.95, 1e-6);
    }
}

TEST (HFSoftClipper, StaysFiniteWithLoudNoiseAndExtremeSettings)
{
    struct Case
    {
        Settings settings;
        double rate;
    };
    // Rates from 1 kHz to 3.072 MHz, a 20 kHz or 99999 Hz crossover, and makeup and parallel
    // values far beyond those used elsewhere in this file.
    const Case cases[] = {
        { { HFSoftClipper::tube, -18.0, 20000.0, 12.0, 1.0, false, true }, 1000.0 },
        { { HFSoftClipper::dpx, -18.0, 20000.0, 12.0, 1.0, false, true }, 1000.0 },
        { { HFSoftClipper::dpx, -18.0, 6000.0, -12.0, 1.0, true, true }, 44100.0 },
        { { HFSoftClipper::tube, 6.0, 20000.0, 12.0, 1.0, true, false }, 3072000.0 },
        { { HFSoftClipper::dpx, -18.0, 99999.0, 99.0, 5.0, false, true }, 3072000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("model " + std::to_string (c.settings.model) + " rate " + std::to_string (c.rate));
        HFSoftClipper clipper;
        configure (clipper, c.settings, c.rate);
        std::mt19937 random (3);
        // Noise with standard deviation 30 is far above full scale.
        std::normal_distribution<double> noise (0.0, 30.0);
        bool allFinite = true;
        double largest = 0.0;
        for (long n = 0; n < 200000; ++n)
        {
            double left = noise (random), right = noise (random);
            if (n % 5000 == 0)
                clipper.setModel (n % 10000 == 0 ? HFSoftClipper::tube : HFSoftClipper::dpx);
            clipper.processSample (left, right);
            allFinite = allFinite && std::isfinite (left) && std::isfinite (right)
                        && std::isfinite (clipper.gainReductionDb());
            largest = std::max ({ largest, std::abs (left), std::abs (right) });
        }
        EXPECT_TRUE (allFinite);
        // The bound is 30 × 10 × 16 = 4800.
        EXPECT_LT (largest, 30.0 * 10.0 * 16.0); // +24 dB shelf at most on a ~10 sigma peak
    }
}

TEST (HFSoftClipper, DrawsMoreFromTheSupplyTheHarderItWorks)
{
    struct Case
    {
        const char* name;
        double amplitude;
        bool enabled;
    };
    // Idle, reducing, and reducing with the clipper disabled.
    const Case cases[] = {
        { "idle", 0.0, true },
        { "reducing", 0.9, true },
        { "disabled", 0.9, false },
    };
    for (const int model : { HFSoftClipper::tube, HFSoftClipper::dpx })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " model " + std::to_string (model));
            PowerSupplyModel supply;
            supply.prepare (kRate);
            // Ripple is off so the load reading reflects only the clipper's draw.
            supply.setRippleEnabled (false);
            Settings s;
            s.model = model;
            HFSoftClipper clipper;
            configure (clipper, s);
            // The supply is owned by this scope and outlives the clipper's use of it.
            clipper.setSupply (&supply);
            clipper.setEnabled (c.enabled);

            for (long n = 0; n < static_cast<long> (0.5 * kRate); ++n)
            {
                double left = c.amplitude * std::sin (2.0 * kPi * 12000.0 * static_cast<double> (n) / kRate);
                double right = left;
                clipper.processSample (left, right);
                // The supply advances once per sample after the clipper has drawn from it.
                supply.advance();
            }

            // a small standing draw while running, more with each dB of reduction on either side
            const double reduction = clipper.gainReductionLeftDb() + clipper.gainReductionRightDb();
            // For example, 8 dB on each side gives 0.005 + 0.0075 × 16 = 0.125; a disabled clipper
            // must draw nothing. Tolerance is 0.001 plus 5% of the expectation.
            const double expected = c.enabled ? 0.005 + 0.0075 * reduction : 0.0;
            EXPECT_NEAR (supply.smoothedLoad(), expected, 0.001 + 0.05 * expected);
            if (c.amplitude > 0.0)
            {
                // This also holds when disabled, where the detector keeps reporting reduction
                // while the load is zero.
                EXPECT_GT (reduction, 6.0);
            }
        }
    }
}

TEST (HFSoftClipper, SoftSwitchChangesNoSound)
{
    // Both curves are always soft: the switch is remembered but must not dip the band.
    Settings s;
    s.thresholdDb = -12.0;
    s.makeupDb = 3.0;
    // Two identical clippers; only one turns soft off, at 0.1 s.
    HFSoftClipper switched, steady;
    configure (switched, s);
    configure (steady, s);
    double worst = 0.0;
    for (long n = 0; n < static_cast<long> (0.3 * kRate); ++n)
    {
        if (n == static_cast<long> (0.1 * kRate))
            switched.setSoft (false);
        const double x = 0.5 * std::sin (2.0 * kPi * 9000.0 * static_cast<double> (n) / kRate);
        double l1 = x, r1 = x, l2 = x, r2 = x;
        switched.processSample (l1, r1);
        steady.processSample (l2, r2);
        worst = std::max ({ worst, std::abs (l1 - l2), std::abs (r1 - r2) });
    }
    EXPECT_FALSE (switched.isSoft());
    // The switch is recorded, yet the two outputs must match bit for bit.
    EXPECT_EQ (worst, 0.0);
}
