/*
 * Checks a power-supply model that is set up as setCircuit, prepare, setSeed and then reset. In
 * each sample the caller reports its loads with addLoad and then calls advance, and reads rails,
 * ripple, output factor, coupling and the hum oscillator afterwards. designFor gives each
 * circuit's constants, and the expected values are built from those. The tests cover ripple with
 * no load, sag under steady and one-sided loads, equal totals across the different load forms,
 * single-rail behaviour, the mains frequency switch, oscillator accuracy, seeding, circuit
 * changes, ripple-scale limits and staying finite under huge loads.
 */
#include "circuits/PowerSupplyModel.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::PowerSupplyModel;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// reset comes after setSeed so the hum phase starts from the seeded value, which reset returns to
// (see SeedSetsTheHumPhaseAndResetReturnsToIt).
PowerSupplyModel makeSupply (int circuit, double rate)
{
    PowerSupplyModel supply;
    supply.setCircuit (circuit);
    supply.prepare (rate);
    supply.setSeed (0x1234567887654321ULL);
    supply.reset();
    return supply;
}

// Number of upward zero crossings of the hum sine over the given number of samples.
int humCycles (PowerSupplyModel& supply, int samples)
{
    int cycles = 0;
    double previous = supply.humSine();
    for (int i = 0; i < samples; ++i)
    {
        supply.advance();
        // An upward crossing is counted when the previous sine was negative and the current one is
        // zero or above, which gives one per hum cycle.
        if (previous < 0.0 && supply.humSine() >= 0.0)
            ++cycles;
        previous = supply.humSine();
    }
    return cycles;
}
} // namespace

TEST (PowerSupplyModelTest, WithoutLoadRailsStayNominalUntilTheRectifierConducts)
{
    for (int circuit : { 0, 1, 2 })
    {
        auto supply = makeSupply (circuit, 96000.0);
        const auto& design = PowerSupplyModel::designFor (circuit);
        bool conducted = false;
        double largestDeviation = 0.0;

        for (int i = 0; i < 96000; ++i)
        {
            // conducted is latched before each advance, as soon as the hum sine's magnitude passes
            // the design's threshold. Until then the positive rail must equal the nominal rail
            // exactly.
            conducted = conducted || std::abs (supply.humSine()) > design.conductionThreshold;
            supply.advance();
            const double deviation = std::abs (supply.positiveRail() - design.positiveRail);
            if (! conducted)
            {
                ASSERT_EQ (deviation, 0.0) << "circuit " << circuit << " sample " << i;
            }
            largestDeviation = std::max (largestDeviation, deviation);
            if (! design.singleRail)
            {
                // On dual-rail designs the negative rail must mirror the positive rail within
                // 1e-12 on every sample.
                ASSERT_NEAR (supply.negativeRail(), -supply.positiveRail(), 1e-12);
            }
        }
        EXPECT_TRUE (conducted);
        // The ripple is a small fraction of a volt.
        EXPECT_GT (largestDeviation, 0.0) << "circuit " << circuit;
        // The ripple must stay below 1 % of the nominal rail.
        EXPECT_LT (largestDeviation, 0.01 * design.positiveRail) << "circuit " << circuit;
    }
}

TEST (PowerSupplyModelTest, ConstantLoadSettlesAtTheSagOfTheSourceResistance)
{
    const double load = 2.0;
    for (int circuit : { 0, 1, 2, 7 })
    {
        auto supply = makeSupply (circuit, 48000.0);
        supply.setRippleEnabled (false);
        const auto& design = PowerSupplyModel::designFor (circuit);

        for (int i = 0; i < 48000; ++i)
        {
            supply.addLoad (load);
            supply.advance();
        }
        // The expected sag is load × sourceResistance × (1 − slowShare). With ripple off, both
        // sides and the mean rail must settle exactly there within one second.
        const double expected = design.positiveRail - load * design.sourceResistance * (1.0 - design.slowShare);
        EXPECT_NEAR (supply.smoothedLoad(), load, 1e-9) << "circuit " << circuit;
        EXPECT_NEAR (supply.positiveRail(), expected, 1e-9) << "circuit " << circuit;
        EXPECT_NEAR (supply.positiveRailLeft(), expected, 1e-9) << "circuit " << circuit;
        EXPECT_NEAR (supply.positiveRailRight(), expected, 1e-9) << "circuit " << circuit;
        EXPECT_LT (supply.railRatio(), 1.0);

        // Once the load stops, the rail comes back.
        for (int i = 0; i < 48000; ++i)
            supply.advance();
        // One unloaded second must bring the rail back to nominal within 1e-6.
        EXPECT_NEAR (supply.positiveRail(), design.positiveRail, 1e-6) << "circuit " << circuit;
    }
}

TEST (PowerSupplyModelTest, EveryLoadFormFeedsTheSameTotal)
{
    // Runs circuit 2 with ripple off for half a second, calling report before each advance, and
    // returns the positive rail reached.
    const auto settledRail = [] (auto report) {
        auto supply = makeSupply (2, 48000.0);
        supply.setRippleEnabled (false);
        for (int i = 0; i < 24000; ++i)
        {
            report (supply);
            supply.advance();
        }
        return supply.positiveRail();
    };

    // Each form below adds up to a load of 1.0 per sample: 0.5 + 0.5 on the two channels, or 0.25
    // + 0.75 over two calls. Every one must give exactly the reference rail, so the extra
    // arguments don't change the total sag.
    const double reference = settledRail ([] (PowerSupplyModel& s) { s.addLoad (1.0); });
    EXPECT_DOUBLE_EQ (settledRail ([] (PowerSupplyModel& s) { s.addLoad (1.0, 0.3); }), reference);
    EXPECT_DOUBLE_EQ (settledRail ([] (PowerSupplyModel& s) { s.addLoad (PowerSupplyModel::ChannelLoads { 0.5, 0.5 }); }), reference);
    EXPECT_DOUBLE_EQ (settledRail ([] (PowerSupplyModel& s) { s.addLoad2 (0.5, 0.5); }), reference);
    EXPECT_DOUBLE_EQ (settledRail ([] (PowerSupplyModel& s) { s.addLoad (0.5, 0.5, 0.1, -0.1); }), reference);
    EXPECT_DOUBLE_EQ (settledRail ([] (PowerSupplyModel& s) { s.addLoad (0.25); s.addLoad (0.75); }), reference);
}

TEST (PowerSupplyModelTest, OneSidedLoadSplitsTheRails)
{
    auto supply = makeSupply (0, 48000.0);
    supply.setRippleEnabled (false);
    const auto& design = PowerSupplyModel::designFor (0);
    for (int i = 0; i < 48000; ++i)
    {
        supply.addLoad (PowerSupplyModel::ChannelLoads { 3.0, 0.0 });
        supply.advance();
    }
    // The loaded side sags further on both rails.
    const double split = 3.0 * design.sourceResistance * 0.1;
    EXPECT_NEAR (supply.positiveRailRight() - supply.positiveRailLeft(), 2.0 * split, 1e-9);
    EXPECT_NEAR (supply.negativeRailRight() - supply.negativeRailLeft(), 2.0 * split, 1e-9);
    EXPECT_NEAR (0.5 * (supply.positiveRailLeft() + supply.positiveRailRight()), supply.positiveRail(), 1e-12);
}

TEST (PowerSupplyModelTest, SingleRailDesignHasNoNegativeRail)
{
    auto supply = makeSupply (1, 48000.0);
    ASSERT_TRUE (supply.isSingleRail());
    for (int i = 0; i < 48000; ++i)
    {
        // Even under load, the negative rail and both of its sides must stay exactly 0 on this
        // design.
        supply.addLoad (4.0, 2.0);
        supply.advance();
        ASSERT_EQ (supply.negativeRail(), 0.0);
        ASSERT_EQ (supply.negativeRailLeft(), 0.0);
        ASSERT_EQ (supply.negativeRailRight(), 0.0);
    }
    const auto& design = PowerSupplyModel::designFor (1);
    // The output factor is 1 plus outputDepthPositive times the relative sag. For example, a rail
    // 10 % below nominal with a depth of d gives 1 − 0.1·d.
    const double expected = 1.0 + design.outputDepthPositive * (supply.positiveRail() - design.positiveRail) / design.positiveRail;
    EXPECT_DOUBLE_EQ (supply.outputFactor(), expected);
    EXPECT_TRUE (std::isfinite (supply.outputFactor()));
}

TEST (PowerSupplyModelTest, OutputFactorFollowsTheSag)
{
    for (int circuit : { 0, 1, 2 })
    {
        auto supply = makeSupply (circuit, 48000.0);
        supply.setRippleEnabled (false);
        supply.advance();
        // With no load reported, the factor must be exactly 1 after the first advance.
        EXPECT_DOUBLE_EQ (supply.outputFactor(), 1.0) << "circuit " << circuit;
        for (int i = 0; i < 4800; ++i)
        {
            supply.addLoad (5.0);
            supply.advance();
        }
        EXPECT_LT (supply.outputFactor(), 1.0) << "circuit " << circuit;
        // 100 ms at a load of 5 must pull the factor below 1 but not below 0.9.
        EXPECT_GT (supply.outputFactor(), 0.9) << "circuit " << circuit;
    }
}

TEST (PowerSupplyModelTest, CouplingTermCarriesOnlyThisSamplesSignedSum)
{
    auto supply = makeSupply (2, 48000.0);
    const auto& design = PowerSupplyModel::designFor (2);
    // Both loads are reported in the same sample. After that advance the coupling term must be 0.5
    // times the design's coupling, and after an advance with nothing added it must be exactly
    // zero, so it holds only the current sample's sum.
    supply.addLoad (1.0, 0.25);
    supply.addLoad (0.0, 0.0, 0.5, -0.25);
    supply.advance();
    EXPECT_DOUBLE_EQ (supply.couplingTerm(), 0.5 * design.coupling);
    supply.advance();
    EXPECT_EQ (supply.couplingTerm(), 0.0);
}

TEST (PowerSupplyModelTest, MainsSwitchChangesOnlyTheHumFrequency)
{
    const double rate = 48000.0;
    auto supply = makeSupply (0, rate);
    // One second at 48 kHz must show 50 upward crossings, within one.
    EXPECT_NEAR (humCycles (supply, static_cast<int> (rate)), 50, 1);

    const double phaseBefore = supply.humPhase();
    const double sineBefore = supply.humSine();
    // Switching the mains frequency leaves the phase and sine untouched. Only the next advance
    // uses the 60 Hz step of 2π × 60 / 48000 ≈ 0.00785 rad.
    supply.setMains60 (true);
    EXPECT_EQ (supply.humPhase(), phaseBefore);
    EXPECT_EQ (supply.humSine(), sineBefore);
    supply.advance();
    const double expectedPhase = std::fmod (phaseBefore + kTwoPi * 60.0 / rate, kTwoPi);
    // The phases are compared through sin, so a wrap at 2π on either side doesn't make the check
    // fail.
    EXPECT_NEAR (std::sin (supply.humPhase()), std::sin (expectedPhase), 1e-9);
    EXPECT_NEAR (supply.humSine(), std::sin (expectedPhase), 1e-6);

    EXPECT_NEAR (humCycles (supply, static_cast<int> (rate)), 60, 1);
}

TEST (PowerSupplyModelTest, HumOscillatorStaysOnTheUnitCircle)
{
    auto supply = makeSupply (0, 192000.0);
    supply.setMains60 (true);
    // 20 seconds at 192 kHz is 3.84 million steps. Afterwards sine and cosine must still have unit
    // norm within 1e-12 and match the phase within 1e-6.
    for (int i = 0; i < 20 * 192000; ++i)
        supply.advance();
    const double s = supply.humSine(), c = supply.humCosine();
    EXPECT_NEAR (s * s + c * c, 1.0, 1e-12);
    EXPECT_NEAR (s, std::sin (supply.humPhase()), 1e-6);
    EXPECT_NEAR (c, std::cos (supply.humPhase()), 1e-6);
}

TEST (PowerSupplyModelTest, SeedSetsTheHumPhaseAndResetReturnsToIt)
{
    // prepare is never called here, yet setSeed alone must give each seed its own phase in [0,
    // 2π).
    PowerSupplyModel a, b;
    a.setSeed (1);
    b.setSeed (2);
    EXPECT_NE (a.humPhase(), b.humPhase());
    EXPECT_GE (a.humPhase(), 0.0);
    EXPECT_LT (a.humPhase(), kTwoPi);

    const double start = a.humPhase();
    for (int i = 0; i < 1000; ++i)
        a.advance();
    EXPECT_NE (a.humPhase(), start);
    a.reset();
    EXPECT_EQ (a.humPhase(), start);
    EXPECT_NEAR (a.humSine(), std::sin (start), 1e-15);
}

TEST (PowerSupplyModelTest, CircuitChangeLoadsTheNewDesignOnlyWhenItDiffers)
{
    auto supply = makeSupply (0, 48000.0);
    supply.setRippleEnabled (false);
    for (int i = 0; i < 4800; ++i)
    {
        supply.addLoad (3.0);
        supply.advance();
    }
    const double sagged = supply.positiveRail();
    ASSERT_LT (sagged, PowerSupplyModel::designFor (0).positiveRail);

    // Setting the same circuit again must leave the sagged rail as it was. A different circuit
    // must load that design's nominal rails exactly, and for circuit 2 the nominal positive rail
    // is 17.5.
    supply.setCircuit (0);
    EXPECT_EQ (supply.positiveRail(), sagged);

    supply.setCircuit (2);
    EXPECT_EQ (supply.positiveRail(), PowerSupplyModel::designFor (2).positiveRail);
    EXPECT_EQ (supply.negativeRail(), PowerSupplyModel::designFor (2).negativeRail);
    EXPECT_EQ (supply.nominalPositiveRail(), 17.5);
}

TEST (PowerSupplyModelTest, RippleScaleIsLimited)
{
    // A ripple scale outside the ageing range behaves like the nearest limit.
    const auto peakRipple = [] (double scale) {
        // Measures the largest ripple over one second of circuit 1 with a load of 1. Scale 10 must
        // behave like 2.5 and scale 0 like 0.5, while inside that range the ripple scales in
        // proportion.
        auto supply = makeSupply (1, 48000.0);
        supply.setRippleScale (scale);
        double peak = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            supply.addLoad (1.0);
            supply.advance();
            peak = std::max (peak, std::abs (supply.rippleValue()));
        }
        return peak;
    };
    EXPECT_GT (peakRipple (1.0), 0.0);
    EXPECT_DOUBLE_EQ (peakRipple (10.0), peakRipple (2.5));
    EXPECT_DOUBLE_EQ (peakRipple (0.0), peakRipple (0.5));
    EXPECT_NEAR (peakRipple (2.0) / peakRipple (1.0), 2.0, 1e-9);
}

TEST (PowerSupplyModelTest, RippleStaysBoundedUnderAnyFiniteLoad)
{
    // +70 dBFS through the chain reports loads in the thousands; the reservoir must
    // empty, not swing through zero and grow.
    for (int circuit = 0; circuit < 3; ++circuit)
        for (double rate : { 48000.0, 768000.0 })
            for (double load : { 1.0e3, 1.0e6, 1.0e12 })
            {
                SCOPED_TRACE (testing::Message() << "circuit " << circuit << ", rate " << rate << ", load " << load);
                auto supply = makeSupply (circuit, rate);
                double peakRipple = 0.0;
                for (int i = 0; i < static_cast<int> (0.2 * rate); ++i)
                {
                    // The first argument alternates between +load and −load every sample. Over 0.2
                    // s every output must stay finite and the ripple must stay below 1.
                    supply.addLoad (i % 2 == 0 ? load : -load, load);
                    supply.advance();
                    ASSERT_TRUE (std::isfinite (supply.rippleValue()) && std::isfinite (supply.positiveRail())
                                 && std::isfinite (supply.negativeRail()) && std::isfinite (supply.outputFactor()))
                        << "sample " << i;
                    peakRipple = std::max (peakRipple, std::abs (supply.rippleValue()));
                }
                EXPECT_LT (peakRipple, 1.0);
            }
}
