#include "circuits/GainComputer.h"

#include <gtest/gtest.h>

using orvane::circuits::GainComputer;

TEST (GainComputerTest, StaticCurveAcrossKneeSettings)
{
    struct Case
    {
        bool soft;
        double knee;
        double level;
        double expected;
    };
    // Threshold -10 dB, ratio 4: above the knee 3/4 of the overshoot is removed.
    const Case cases[] = {
        { false, 6.0, -20.0, 0.0 },                 // hard: below threshold
        { false, 6.0, -10.0, 0.0 },                 // hard: at threshold
        { false, 6.0, -9.0, 0.75 },                 // hard: just above, no knee despite the width
        { false, 6.0, 2.0, 9.0 },
        { true, 6.0, -13.0001, 0.0 },               // soft: below the knee exactly zero
        { true, 6.0, -13.0, 0.0 },                  // knee start
        { true, 6.0, -10.0, 0.5 / 6.0 * 9.0 * 0.75 }, // centre of the knee: quarter of the linear value at its end
        { true, 6.0, -7.0, 2.25 },                  // knee end meets the line
        { true, 6.0, 2.0, 9.0 },
        { true, 0.0, -10.0001, 0.0 },               // zero width behaves as a hard knee
        { true, 0.0, -10.0, 0.0 },
        { true, 0.0, -9.0, 0.75 },
        { true, 0.0, 2.0, 9.0 },
    };

    for (const auto& c : cases)
    {
        GainComputer gc;
        gc.setThreshold (-10.0);
        gc.setRatio (4.0);
        gc.setSoft (c.soft);
        gc.setKneeWidth (c.knee);
        EXPECT_NEAR (gc.process (c.level), c.expected, 1e-12)
            << "soft " << c.soft << " knee " << c.knee << " level " << c.level;
    }
}

TEST (GainComputerTest, SoftKneeIsContinuousAndMonotone)
{
    GainComputer gc;
    gc.setThreshold (-6.0);
    gc.setRatio (8.0);
    gc.setKneeWidth (8.0);
    double previous = gc.process (-30.0);
    for (double level = -30.0; level <= 10.0; level += 0.001)
    {
        const double g = gc.process (level);
        EXPECT_GE (g, previous - 1e-12);
        EXPECT_LT (g - previous, 0.002); // slope never above 1 - 1/ratio
        previous = g;
    }
}

TEST (GainComputerTest, RatioBelowOneMeansNoCompression)
{
    GainComputer gc;
    gc.setThreshold (-20.0);
    for (double ratio : { 1.0, 0.5, -3.0 })
    {
        gc.setRatio (ratio);
        EXPECT_EQ (gc.process (0.0), 0.0) << ratio;
        EXPECT_EQ (gc.getRatio(), 1.0);
    }
}

TEST (GainComputerTest, LevelOfHasAMinus80Floor)
{
    EXPECT_EQ (GainComputer::levelOf (0.0), -80.0);
    EXPECT_EQ (GainComputer::levelOf (1e-10), -80.0);
    EXPECT_EQ (GainComputer::levelOf (2e-9), -80.0);
    EXPECT_NEAR (GainComputer::levelOf (0.5), -6.0206, 1e-4);
    EXPECT_NEAR (GainComputer::levelOf (-2.0), 6.0206, 1e-4);
}
