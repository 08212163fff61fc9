/*
 * Checks behaviour the four circuit topologies share through EQTopologyBase: per-band Q set by the
 * sharp switch and by gain, frequency movement from the core model, reset, sample-rate limits and
 * numeric stability. allTopologies() builds one of each in a fixed order, and the Q table matches
 * that order by index. Tests drive a topology with processSample and then inspect each band's
 * filter per channel against nominalFrequency().
 */
#include "circuits/eqcore/EQTopologyBase.h"
#include "circuits/eqcore/ManeyEQ.h"
#include "circuits/eqcore/NevyEQ.h"
#include "circuits/eqcore/PulteyEQ.h"
#include "circuits/eqcore/SllamokEQ.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace eqcore = orvane::circuits::eqcore;
using eqcore::EQTopologyBase;

namespace
{
constexpr double kPi = 3.141592653589793;

// The order is pultey, maney, nevy, sllamok. The Q test pairs cases[t] with topologies[t], so both
// lists must change together.
std::array<std::unique_ptr<EQTopologyBase>, 4> allTopologies()
{
    return { std::make_unique<orvane::circuits::PulteyEQ>(), std::make_unique<orvane::circuits::ManeyEQ>(),
             std::make_unique<orvane::circuits::NevyEQ>(), std::make_unique<orvane::circuits::SllamokEQ>() };
}

void setAllGains (EQTopologyBase& eq, double dB)
{
    eq.setLowGain (dB);
    eq.setMidLowGain (dB);
    eq.setMidGain (dB);
    eq.setHighGain (dB);
}
} // namespace

TEST (EQTopologyBase, BandQFollowsTheSharpSwitchAndGrowsWithGainInColouredCircuits)
{
    struct Case
    {
        std::string id;
        std::array<double, 4> normal, sharp; // low, mid, high, mid-low
        bool grows;
    };
    const Case cases[] = {
        { "circuit-eq-pultey", { 0.9, 0.6, 0.85, 0.6 }, { 2.2, 2.5, 2.2, 2.5 }, true },
        { "circuit-eq-maney", { 0.75, 0.45, 0.75, 0.45 }, { 2.0, 2.5, 2.0, 2.5 }, true },
        { "circuit-eq-nevy", { 0.8, 1.1, 0.95, 1.1 }, { 2.5, 3.0, 2.5, 3.0 }, true },
        { "circuit-eq-sllamok", { 0.707, 0.85, 0.707, 0.85 }, { 2.2, 2.5, 2.2, 2.5 }, false },
    };

    auto topologies = allTopologies();
    for (std::size_t t = 0; t < topologies.size(); ++t)
    {
        auto& eq = *topologies[t];
        const auto& c = cases[t];
        ASSERT_EQ (std::string (eq.circuitId()), c.id);

        // +10 dB on every band (the Pultey low shelf gets it as a boost)
        setAllGains (eq, 10.0);
        // At +10 dB the coloured circuits scale their Q by 1.3, so pultey's normal mid Q of 0.6
        // becomes 0.78; sllamok keeps its table value.
        const double growth = c.grows ? 1.3 : 1.0;
        for (bool sharp : { false, true })
        {
            eq.setSharp (sharp);
            for (int band = 0; band < eqcore::numBands; ++band)
            {
                const double expected = (sharp ? c.sharp : c.normal)[static_cast<std::size_t> (band)] * growth;
                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_NEAR (eq.filter (band, channel).getQ(), expected, 1e-12)
                        << c.id << " band " << band << " sharp " << sharp;
            }
        }
        // back to flat: the table values again
        setAllGains (eq, 0.0);
        eq.setSharp (false);
        // Indexing the table with midBand relies on the band constants following the low, mid,
        // high, mid-low order of the table.
        EXPECT_NEAR (eq.filter (eqcore::midBand, 0).getQ(), c.normal[eqcore::midBand], 1e-12) << c.id;
    }
}

TEST (EQTopologyBase, CoreModulatedFrequencyStaysWithinHalfToThreeTimesNominal)
{
    auto topologies = allTopologies();
    for (auto& topology : topologies)
    {
        auto& t = *topology;
        t.prepare (48000.0);
        t.setLowFrequency (40.0);
        t.setMidLowFrequency (200.0);
        t.setMidFrequency (2000.0);
        t.setHighFrequency (6000.0);
        setAllGains (t, 12.0);

        double lowest = 1e9, highest = 0.0;
        bool moved = false;
        for (int n = 0; n < 48000; ++n)
        {
            // a very hot, wide-band signal: bass, square-ish mids, bursts
            const double burst = (n / 4000) % 2 == 0 ? 20.0 : 0.5;
            // Bursts alternate every 4000 samples between amplitude 20 and 0.5. The content is a
            // 35 Hz sine plus a ±0.5 square at 900 Hz, with the right channel inverted.
            const double x = burst * (std::sin (2.0 * kPi * 35.0 * n / 48000.0) + (std::sin (2.0 * kPi * 900.0 * n / 48000.0) > 0 ? 0.5 : -0.5));
            double left = x, right = -x;
            t.processSample (left, right);
            ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << t.circuitId();

            for (int band = 0; band < eqcore::numBands; ++band)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const double ratio = t.filter (band, channel).getFrequency() / t.nominalFrequency (band);
                    lowest = std::min (lowest, ratio);
                    highest = std::max (highest, ratio);
                }
        }
        // Movement means a ratio beyond 1% either way. It must appear exactly when usesCoreModel()
        // is true, and it must stay between 0.5 and 3 times nominal.
        moved = lowest < 0.99 || highest > 1.01;
        EXPECT_GE (lowest, 0.5 - 1e-12) << t.circuitId();
        EXPECT_LE (highest, 3.0 + 1e-12) << t.circuitId();
        EXPECT_EQ (moved, t.usesCoreModel()) << t.circuitId();
    }
}

TEST (EQTopologyBase, BandsAtZeroGainKeepTheirNominalFrequency)
{
    auto topologies = allTopologies();
    for (auto& topology : topologies)
    {
        auto& t = *topology;
        t.setMidGain (12.0); // only the mid band is driven
        for (int n = 0; n < 24000; ++n)
        {
            const double x = 8.0 * std::sin (2.0 * kPi * 300.0 * n / 48000.0);
            double left = x, right = x;
            t.processSample (left, right);
        }
        // Exact equality: bands that are not driven must not drift even by rounding.
        for (int band : { eqcore::lowBand, eqcore::midLowBand, eqcore::highBand })
            EXPECT_EQ (t.filter (band, 0).getFrequency(), t.nominalFrequency (band)) << t.circuitId() << " band " << band;
    }
}

TEST (EQTopologyBase, ResetReturnsEveryFilterToItsNominalFrequency)
{
    auto topologies = allTopologies();
    for (auto& topology : topologies)
    {
        auto& t = *topology;
        setAllGains (t, 12.0);
        for (int n = 0; n < 24000; ++n)
        {
            const double x = 10.0 * std::sin (2.0 * kPi * 80.0 * n / 48000.0);
            double left = x, right = x;
            t.processSample (left, right);
        }
        setAllGains (t, 0.0);
        // reset() with all gains at zero; after 64 samples of small constant input every filter
        // must sit exactly on nominal again.
        t.reset();
        for (int n = 0; n < 64; ++n)
        {
            double left = 0.1, right = 0.1;
            t.processSample (left, right);
        }
        for (int band = 0; band < eqcore::numBands; ++band)
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (t.filter (band, channel).getFrequency(), t.nominalFrequency (band)) << t.circuitId() << " band " << band;
    }
}

TEST (EQTopologyBase, FrequenciesAreLimitedToTheSampleRateAndRestoredAfterIt)
{
    auto topologies = allTopologies();
    for (auto& topology : topologies)
    {
        auto& t = *topology;
        t.prepare (1000.0);
        t.setHighFrequency (18000.0);
        // At a 1 kHz rate the high band is held to 0.45 × 1000 = 450 Hz.
        EXPECT_EQ (t.filter (eqcore::highBand, 0).getFrequency(), 450.0) << t.circuitId();
        t.setHighFrequency (12000.0);
        t.prepare (500.0); // counts as 1000 Hz
        EXPECT_EQ (t.sampleRate(), 1000.0);
        t.prepare (48000.0);
        // Back at 48 kHz the requested 12 kHz returns, so the rate limit bounds the filter but not
        // the remembered setting.
        EXPECT_EQ (t.filter (eqcore::highBand, 1).getFrequency(), 12000.0) << t.circuitId();
    }
}

TEST (EQTopologyBase, ExtremeSettingsAndSignalsStayFinite)
{
    for (double rate : { 1000.0, 48000.0, 16.0 * 192000.0 })
        for (double gain : { -24.0, 24.0, 100.0 })
            for (bool sharp : { false, true })
            {
                auto topologies = allTopologies();
                for (auto& topology : topologies)
                {
                    auto& t = *topology;
                    t.prepare (rate);
                    t.setSharp (sharp);
                    // The frequencies are far outside any knob range, gains go up to +100 dB, and
                    // the supply factor is at 1.05.
                    t.setLowFrequency (1.0);
                    t.setMidLowFrequency (1e6);
                    t.setMidFrequency (10.0);
                    t.setHighFrequency (0.45 * rate);
                    setAllGains (t, gain);
                    t.setSupplyFactor (1.05);
                    for (int n = 0; n < 4000; ++n)
                    {
                        // Values alternate between +1e4 and −3e3, scaled by 1e-30 in each second
                        // half-thousand, so tiny values follow huge ones. The right channel is
                        // zero on odd samples.
                        const double x = (n % 7 < 3 ? 1e4 : -3e3) * (n % 1000 < 500 ? 1.0 : 1e-30);
                        double left = x, right = n % 2 == 0 ? x : 0.0;
                        t.processSample (left, right);
                        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right))
                            << t.circuitId() << " rate " << rate << " gain " << gain << " sample " << n;
                    }
                }
            }
}

TEST (EQTopologyBase, CoreTuningFollowsTheSameCourseAtEveryOversampledRate)
{
    // High rates step the cores every few samples: the tuning must still move as it
    // does at a rate where they step every sample, burst onset included.
    struct Run
    {
        double rate;
        std::vector<double> states; // the mid band's component state every 0.25 ms
    };
    Run runs[] = { { 192000.0, {} }, { 384000.0, {} }, { 768000.0, {} } };
    for (auto& run : runs)
    {
        orvane::circuits::ManeyEQ eq;
        eq.prepare (run.rate);
        eq.setMidFrequency (2000.0);
        eq.setMidGain (12.0);
        // Snapshots every 48, 96 or 192 samples fall at the same instants at each rate, about 120
        // in 30 ms.
        const int quarterMs = static_cast<int> (run.rate / 4000.0);
        for (int n = 0; n < static_cast<int> (0.03 * run.rate); ++n)
        {
            const double t = n / run.rate;
            // The input is silent for 2 ms, then a 700 Hz sine at amplitude 6, so the burst onset
            // is part of the compared course.
            const double x = (t < 0.002 ? 0.0 : 6.0) * std::sin (2.0 * kPi * 700.0 * t);
            double left = x, right = x;
            eq.processSample (left, right);
            if (n % quarterMs == 0)
                run.states.push_back (eq.componentState (eqcore::midBand, 0));
        }
    }
    EXPECT_EQ (runs[0].states.size(), runs[2].states.size());
    // The first snapshot is taken while the input is still silent, so it serves as the nominal
    // state.
    const double nominal = runs[0].states.front();
    double largestMove = 0.0;
    for (std::size_t i = 0; i < runs[0].states.size(); ++i)
        largestMove = std::max (largestMove, std::abs (runs[0].states[i] - nominal));
    // The comparison only means something if the core moved by over 5% of nominal. Each rate must
    // then stay within 5% of that largest move at every snapshot.
    ASSERT_GT (largestMove, 0.05 * nominal) << "the signal must move the core";
    for (const auto& run : runs)
        for (std::size_t i = 0; i < std::min (run.states.size(), runs[0].states.size()); ++i)
            EXPECT_NEAR (run.states[i], runs[0].states[i], 0.05 * largestMove) << "rate " << run.rate << ", " << 0.25 * i << " ms";
}
