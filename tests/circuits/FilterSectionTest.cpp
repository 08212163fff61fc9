/*
 * Checks FilterSection's low and high cuts at 96 kHz by measuring settled impulse responses.
 * impulseResponse() captures the left channel, magnitudeAt() reads one frequency from it, and
 * halfPowerCrossing() locates the −3 dB point, which is compared against an analogue prototype
 * mapped through warp(). Other tests cover the engage curves near the range ends, cutoff clamping,
 * switch changes that wait for silence, bypass, auto-gain makeup, and stability at extreme rates
 * and inputs.
 */
#include "circuits/FilterSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

using orvane::circuits::FilterSection;

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 96000.0;
// 1/√2, the magnitude at −3 dB.
constexpr double kHalfPower = 0.7071067811865476;

// Impulse response of the left channel of a settled section.
std::vector<double> impulseResponse (FilterSection& f, int length)
{
    std::vector<double> h (static_cast<size_t> (length));
    // A unit impulse at n = 0 on both channels, then zeros.
    for (int n = 0; n < length; ++n)
    {
        double l = n == 0 ? 1.0 : 0.0, r = l;
        f.processSample (l, r);
        h[static_cast<size_t> (n)] = l;
    }
    return h;
}

double magnitudeAt (const std::vector<double>& h, double hz)
{
    // Goertzel: the DTFT at one frequency without a sine per sample
    const double coeff = 2.0 * std::cos (2.0 * kPi * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (double x : h)
    {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The magnitude comes from the last two states. max(0, …) keeps rounding from giving the
    // square root a negative argument.
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

// Lowest frequency in [lo, hi] where the response crosses half power, scanning from
// the passband side so that resonance peaks do not confuse the search.
double halfPowerCrossing (const std::function<double (double)>& magnitude, double lo, double hi, bool passbandAbove)
{
    // 200 geometric steps from the passband end; from 10 Hz to 1 kHz each step is a factor of
    // 100^(1/200) ≈ 1.023.
    const int steps = 200;
    const double ratio = std::pow (hi / lo, 1.0 / steps);
    double previous = passbandAbove ? hi : lo;
    for (int i = 1; i <= steps; ++i)
    {
        const double f = passbandAbove ? hi / std::pow (ratio, i) : lo * std::pow (ratio, i);
        if (magnitude (f) < kHalfPower)
        {
            double a = previous, b = f; // a in the passband, b beyond the crossing
            // Bisects in log frequency 50 times with the geometric mean, keeping a in the
            // passband. If no step falls below half power, the function returns 0.
            for (int k = 0; k < 50; ++k)
            {
                const double m = std::sqrt (a * b);
                (magnitude (m) >= kHalfPower ? a : b) = m;
            }
            return std::sqrt (a * b);
        }
        previous = f;
    }
    return 0.0;
}

// Analogue second-order sections, the prototypes the circuits are built after.
double analogueHighpass (double f, double fc, double q)
{
    // At f = fc this evaluates to q, so the corner is the −3 dB point only when q = 1/√2.
    const double x = f / fc;
    return x * x / std::sqrt ((1.0 - x * x) * (1.0 - x * x) + x * x / (q * q));
}

double analogueLowpass (double f, double fc, double q)
{
    const double x = f / fc;
    return 1.0 / std::sqrt ((1.0 - x * x) * (1.0 - x * x) + x * x / (q * q));
}

// The digital filter is tuned exactly at its corner; away from it the frequency
// axis is compressed by the bilinear mapping.
double warp (double analogueHz, double cornerHz)
{
    // For example, with an 8 kHz corner t = tan(π/12) ≈ 0.268, so an analogue 16 kHz maps to about
    // 15.0 kHz; the corner maps to itself.
    const double t = std::tan (kPi * cornerHz / kRate);
    return kRate / kPi * std::atan (analogueHz / cornerHz * t);
}

FilterSection settledSection (int model, bool sharp, double lowCut, double highCut)
{
    FilterSection f;
    f.setModel (model);
    f.setSharp (sharp);
    f.setLowCut (lowCut);
    f.setHighCut (highCut);
    f.prepare (kRate); // snaps the cutoffs and applies the switches
    return f;
}
} // namespace

TEST (FilterSection, EngageCurvesFadeTheCutsInNearTheRangeEnds)
{
    FilterSection fresh;
    // With the section's default cutoffs, the low engage is 0.375 and the high cut is fully out.
    EXPECT_DOUBLE_EQ (fresh.getLowCutEngage(), 0.375);
    EXPECT_DOUBLE_EQ (fresh.getHighCutEngage(), 0.0);

    struct Case
    {
        double hz;
        double lowEngage;
        double highEngage;
    };
    // The low cut engages from 0 at 12 Hz to 1 at 20 Hz, half at 16 Hz. The high cut fades out
    // between 20 kHz and 21.5 kHz, half at 20.75 kHz.
    const Case lowCases[] = { { 12.0, 0.0, 1.0 }, { 16.0, 0.5, 1.0 }, { 20.0, 1.0, 1.0 }, { 200.0, 1.0, 1.0 } };
    for (const auto& c : lowCases)
        EXPECT_DOUBLE_EQ (FilterSection::lowCutEngage (c.hz), c.lowEngage) << c.hz;

    const Case highCases[] = { { 4000.0, 0.0, 1.0 }, { 20000.0, 0.0, 1.0 }, { 20750.0, 0.0, 0.5 }, { 21500.0, 0.0, 0.0 }, { 22000.0, 0.0, 0.0 } };
    for (const auto& c : highCases)
        EXPECT_NEAR (FilterSection::highCutEngage (c.hz), c.highEngage, 1e-12) << c.hz;

    // the smooth step has no jumps: fine steps across the band move the engage a little
    for (double hz = 19990.0; hz < 21510.0; hz += 1.0)
        EXPECT_LT (std::abs (FilterSection::highCutEngage (hz + 1.0) - FilterSection::highCutEngage (hz)), 0.0011) << hz;
}

TEST (FilterSection, DefaultsLeaveTheTopEndUntouched)
{
    // At 22 kHz the high cut is out of the signal: a tone just below it passes at unity.
    FilterSection f = settledSection (0, false, 15.0, 22000.0);
    const auto h = impulseResponse (f, 1 << 15);
    for (double hz : { 1000.0, 10000.0, 19000.0, 21000.0 })
        EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (h, hz)), 0.0, 0.01) << hz;
}

TEST (FilterSection, CutFiltersHitTheirModelsHalfPowerPoints)
{
    struct Case
    {
        int model;
        bool sharp;
        std::function<double (double, double)> analogueLow;  // (f, fc) of the low cut
        std::function<double (double, double)> analogueHigh; // (f, fc) of the high cut
    };
    const auto hp2 = [] (double q) { return [q] (double f, double fc) { return analogueHighpass (f, fc, q); }; };
    const auto lp2 = [] (double q) { return [q] (double f, double fc) { return analogueLowpass (f, fc, q); }; };
    // The fourth-order shapes cascade two sections. With Qs 1/(2cos(π/8)) ≈ 0.5412 and
    // 1/(2cos(3π/8)) ≈ 1.3066, the normal sllAmok cut is a fourth-order Butterworth.
    const auto hp4 = [] (double q2) {
        return [q2] (double f, double fc) { return analogueHighpass (f, fc, 0.541196100146197) * analogueHighpass (f, fc, q2); };
    };
    const auto lp4 = [] (double q2) {
        return [q2] (double f, double fc) { return analogueLowpass (f, fc, 0.541196100146197) * analogueLowpass (f, fc, q2); };
    };

    const Case cases[] = {
        { FilterSection::pultey, false, hp2 (0.7071), lp2 (0.7071) },
        { FilterSection::pultey, true, hp2 (1.2), lp2 (1.2) },
        { FilterSection::maney, false, hp2 (0.4), lp2 (0.7071) },
        { FilterSection::maney, true, hp2 (0.65), lp2 (1.2) },
        { FilterSection::sllAmok, false, hp4 (1.3065629648763766), lp4 (1.3065629648763766) },
        { FilterSection::sllAmok, true, hp4 (1.2), lp4 (1.2) },
        { FilterSection::nevy, false, hp2 (1.4), lp2 (0.7071) },
        { FilterSection::nevy, true, hp2 (1.8), lp2 (1.2) },
    };

    const double lowCut = 60.0, highCut = 8000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << (c.sharp ? " sharp" : " normal"));
        FilterSection f = settledSection (c.model, c.sharp, lowCut, highCut);
        const auto h = impulseResponse (f, 1 << 16);
        const auto measured = [&h] (double hz) { return magnitudeAt (h, hz); };

        // The low-cut target is read from the analogue prototype directly. The high-cut crossing
        // is warped onto the digital frequency axis around its 8 kHz corner.
        const double expectedLow = halfPowerCrossing ([&] (double hz) { return c.analogueLow (hz, lowCut); }, 10.0, 1000.0, true);
        const double expectedHigh = warp (halfPowerCrossing ([&] (double hz) { return c.analogueHigh (hz, highCut); }, 1000.0, 40000.0, false), highCut);

        // Both measured crossings must agree with their targets within 1%.
        EXPECT_NEAR (halfPowerCrossing (measured, 10.0, 1000.0, true), expectedLow, 0.01 * expectedLow);
        EXPECT_NEAR (halfPowerCrossing (measured, 1000.0, 40000.0, false), expectedHigh, 0.01 * expectedHigh);
    }
}

TEST (FilterSection, RequestedCutoffsOutsideTheRangesAreClamped)
{
    struct Case
    {
        double requestedLow, requestedHigh, effectiveLow, effectiveHigh;
    };
    // Requests clamp to 15–200 Hz for the low cut and 4–22 kHz for the high cut, so the clamped
    // and limit settings must give bit-identical responses.
    const Case cases[] = { { 400.0, 1000.0, 200.0, 4000.0 }, { 5.0, 30000.0, 15.0, 22000.0 } };
    for (const auto& c : cases)
    {
        FilterSection requested = settledSection (0, false, c.requestedLow, c.requestedHigh);
        FilterSection limit = settledSection (0, false, c.effectiveLow, c.effectiveHigh);
        const auto a = impulseResponse (requested, 4096);
        const auto b = impulseResponse (limit, 4096);
        EXPECT_EQ (a, b) << c.requestedLow << " / " << c.requestedHigh;
    }
}

TEST (FilterSection, SwitchChangesTakeEffectOnlyOnceTheStageIsSilent)
{
    struct Case
    {
        const char* name;
        std::function<void (FilterSection&)> request;
        std::function<bool (const FilterSection&)> applied;
    };
    const Case cases[] = {
        { "position", [] (FilterSection& f) { f.setPreTX (true); }, [] (const FilterSection& f) { return f.isPreTX(); } },
        { "model", [] (FilterSection& f) { f.setModel (FilterSection::sllAmok); }, [] (const FilterSection& f) { return f.getModel() == FilterSection::sllAmok; } },
        { "sharp", [] (FilterSection& f) { f.setSharp (true); }, [] (const FilterSection& f) { return f.isSharp(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilterSection f;
        f.setLowCut (80.0);
        f.prepare (kRate);
        c.request (f);
        // Nothing may apply before processing starts.
        ASSERT_FALSE (c.applied (f)) << "applied before any sample ran";

        // Feed a loud tone; the wet path must be fully out when the change lands.
        int appliedAt = -1;
        for (int n = 0; n < static_cast<int> (0.05 * kRate); ++n)
        {
            const double x = std::sin (2.0 * kPi * 440.0 * n / kRate);
            double l = x, r = -x;
            f.processSample (l, r);
            if (appliedAt < 0 && c.applied (f))
            {
                // The flag must flip on the sample where the ramp reaches zero, with the output
                // equal to the dry tone; before that the ramp stays above zero.
                appliedAt = n;
                EXPECT_LE (f.getRamp(), 1e-6);
                EXPECT_NEAR (l, x, 1e-5); // the output is the dry input at the switch point
            }
            if (appliedAt < 0)
            {
                EXPECT_GT (f.getRamp(), 1e-6);
            }
        }
        // At least one sample of fade precedes the switch, and after 4800 samples the ramp is back
        // at full.
        EXPECT_GT (appliedAt, 0);
        EXPECT_DOUBLE_EQ (f.getRamp(), 1.0) << "the stage fades back in after the change";
    }
}

TEST (FilterSection, DisabledStagePassesTheDryInputAfterItsFade)
{
    FilterSection f = settledSection (FilterSection::nevy, true, 200.0, 4000.0);
    f.setEnabled (false);
    // 2016 samples of fade-out; after that, both channels must pass bit-exact.
    for (int n = 0; n < static_cast<int> (0.021 * kRate); ++n)
    {
        double l = std::sin (0.01 * n), r = std::cos (0.013 * n);
        f.processSample (l, r);
    }
    for (int n = 0; n < 1000; ++n)
    {
        const double inL = std::sin (0.3 * n), inR = 0.5 * std::cos (0.7 * n);
        double l = inL, r = inR;
        f.processSample (l, r);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
}

TEST (FilterSection, AutoGainRestoresSomeOfTheLevelTheCutsTake)
{
    struct Case
    {
        double lowCut, highCut;
        bool autoGain;
        double minDb, maxDb;
    };
    const Case cases[] = {
        { 15.0, 22000.0, true, 0.0, 0.0 },    // nothing cut, nothing added
        { 200.0, 4000.0, true, 1.0, 4.0 },    // both cuts far in: a few dB, never more than 4
        { 100.0, 22000.0, true, 0.1, 1.0 },   // a moderate low cut: a fraction of a dB
        { 200.0, 4000.0, false, 0.0, 0.0 },   // auto-gain off: unity
    };
    for (const auto& c : cases)
    {
        FilterSection f = settledSection (0, false, c.lowCut, c.highCut);
        f.setAutoGain (c.autoGain);
        // The makeup is read after five seconds of silence, so it follows the cutoff settings
        // rather than the signal.
        for (int n = 0; n < static_cast<int> (5.0 * kRate); ++n)
        {
            double l = 0.0, r = 0.0;
            f.processSample (l, r);
        }
        const double db = 20.0 * std::log10 (f.getMakeup());
        EXPECT_GE (db, c.minDb - 1e-9) << c.lowCut << " / " << c.highCut;
        EXPECT_LE (db, c.maxDb + 1e-9) << c.lowCut << " / " << c.highCut;
    }
}

TEST (FilterSection, ExtremeSettingsAndInputsStayFinite)
{
    // The rates include 1 Hz, and the model numbers include values outside 0–3. Cutoffs are
    // inverted and huge before prepare() and out of range after it.
    for (double rate : { 1.0, 44100.0, 16.0 * 192000.0 })
        for (int model : { -3, 0, 1, 2, 3, 17 })
            for (bool sharp : { false, true })
            {
                FilterSection f;
                f.setModel (model);
                f.setSharp (sharp);
                f.setLowCut (1e9);
                f.setHighCut (-1e9);
                f.setAutoGain (true);
                f.prepare (rate);
                f.setLowCut (-5.0);
                f.setHighCut (1e12);
                for (int n = 0; n < 20000; ++n)
                {
                    // Left alternates ±1e6 every sample; right carries a 1e-300 value every
                    // seventh sample and zero otherwise.
                    double l = (n % 2 ? 1e6 : -1e6), r = (n % 7 == 0 ? 1e-300 : 0.0);
                    f.processSample (l, r);
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate << " " << model << " " << n;
                }
            }
}
