/*
 * Checks TriodeStage on design row 0: the resting plate voltage lies on the load line, zero drive
 * silences the output, a hot input charges the grid and the charge decays with a time constant
 * near 0.1 s, and heavy drive stays within ±1. It also checks that tolerance at amount 0 leaves
 * the design values exactly, while a nonzero amount moves the operating point but keeps
 * small-signal gain within 0.25 dB. Each processing test calls prepare and reset on a fresh stage
 * first.
 */
#include "circuits/TriodeStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using orvane::circuits::TriodeStage;

namespace
{
constexpr double kPi = 3.141592653589793;

double settledSinePeak (TriodeStage& stage, double amplitude, double hz, double rate)
{
    // One second at the given rate; only the second half feeds the peak, so start-up is excluded.
    const int total = static_cast<int> (rate);
    double peak = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const double y = stage.processSample (amplitude * std::sin (2.0 * kPi * hz * i / rate));
        if (i > total / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

TEST (TriodeStageTest, OperatingPointLiesOnTheLoadLine)
{
    TriodeStage stage;
    const auto& design = TriodeStage::designRow (0);
    const double vp0 = stage.operatingPlateVoltage();
    EXPECT_GT (vp0, 1.0);
    EXPECT_LT (vp0, design.plateSupply);
    // Supply minus plate current times plate resistor must reproduce the plate voltage to within
    // 1e-4.
    EXPECT_NEAR (design.plateSupply - stage.operatingPlateCurrent() * design.plateResistor, vp0, 1e-4);
}

TEST (TriodeStageTest, ZeroDriveSettlesAtZero)
{
    TriodeStage stage;
    stage.prepare (96000.0);
    stage.reset();
    stage.setDrive (0.0);
    // A heater setting other than nominal must not stop zero drive from giving zero output.
    stage.setHeater (1.07);
    double y = 1.0;
    for (int i = 0; i < 96000; ++i)
        y = stage.processSample (0.8 * std::sin (2.0 * kPi * 440.0 * i / 96000.0));
    EXPECT_NEAR (y, 0.0, 1e-9);
}

TEST (TriodeStageTest, GridConductionShiftsTheBiasAndRecoversInAboutATenthOfASecond)
{
    const double rate = 96000.0;
    TriodeStage stage;
    stage.prepare (rate);
    stage.reset();

    // Normal levels never pull the grid positive.
    for (int i = 0; i < 4800; ++i)
        stage.processSample (0.5 * std::sin (2.0 * kPi * 1000.0 * i / rate));
    // Exact zero: a 0.5 sine must leave no grid charge at all.
    EXPECT_EQ (stage.gridCharge(), 0.0);

    // A hot burst drives it into conduction.
    for (int i = 0; i < 4800; ++i)
        stage.processSample (2.0);
    const double charged = stage.gridCharge();
    EXPECT_GT (charged, 0.5);

    int samplesToRecover = 0;
    // Counts samples until the charge falls to 1/e of its peak, i.e. one time constant, capped at
    // one second so the loop always ends.
    while (stage.gridCharge() > charged * std::exp (-1.0) && samplesToRecover < static_cast<int> (rate))
    {
        stage.processSample (0.0);
        ++samplesToRecover;
    }
    const double seconds = samplesToRecover / rate;
    // 0.08 to 0.12 s is 7680 to 11520 samples at 96 kHz.
    EXPECT_GT (seconds, 0.08);
    EXPECT_LT (seconds, 0.12);
}

TEST (TriodeStageTest, OutputIsSoftLimited)
{
    TriodeStage stage;
    stage.prepare (96000.0);
    stage.reset();
    stage.setDrive (2.0);
    for (int i = 0; i < 96000; ++i)
    {
        const double y = stage.processSample (30.0 * std::sin (2.0 * kPi * 100.0 * i / 96000.0));
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LE (std::abs (y), 1.0);
    }
}

TEST (TriodeStageTest, ZeroToleranceLeavesTheDesignValues)
{
    const auto& design = TriodeStage::designRow (0);
    TriodeStage stage;
    const double nominalVp0 = stage.operatingPlateVoltage();
    // A nonzero draw first, then amount 0, so the check also catches values left over from the
    // earlier call.
    stage.setTolerance (0xdeadbeefULL, 5, 0, 0.3);
    stage.setTolerance (0xdeadbeefULL, 5, 0, 0.0);

    EXPECT_EQ (stage.amplification(), design.amplification);
    EXPECT_EQ (stage.kG1(), design.kG1);
    EXPECT_EQ (stage.kP(), design.kP);
    EXPECT_EQ (stage.gridBias(), design.gridBias);
    EXPECT_EQ (stage.exponent(), design.exponent);
    EXPECT_EQ (stage.outputScale(), design.outputScale);
    EXPECT_EQ (stage.operatingPlateVoltage(), nominalVp0);
}

TEST (TriodeStageTest, ToleranceMovesTheTubeButKeepsItsGainNearNominal)
{
    TriodeStage nominal;
    nominal.prepare (96000.0);
    nominal.reset();
    const double nominalGain = settledSinePeak (nominal, 0.01, 1000.0, 96000.0);

    // The loosest class at the oldest age.
    for (std::uint64_t seed = 1; seed <= 12; ++seed)
    {
        TriodeStage stage;
        // The seed is multiplied out to spread its bits, and its parity picks the channel.
        stage.setTolerance (seed * 0x9e3779b97f4a7c15ULL, 5, seed & 1, 0.4);
        stage.prepare (96000.0);
        stage.reset();
        EXPECT_NE (stage.operatingPlateVoltage(), nominal.operatingPlateVoltage()) << "seed " << seed;

        // Gain difference in dB from the ratio of settled peaks at the same 0.01 input.
        const double gainDb = 20.0 * std::log10 (settledSinePeak (stage, 0.01, 1000.0, 96000.0) / nominalGain);
        EXPECT_LT (std::abs (gainDb), 0.25) << "seed " << seed;
    }
}
