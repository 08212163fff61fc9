/*
 * Checks the optical cell's settled value and its timing. process takes a drive, an attack time
 * and a release time in milliseconds. After one second the value must reach 177 × drive^1.5, stop
 * rising above a drive of 50, and be zero for zero or negative drive. Attack and release must each
 * cover 1 − 1/e of the change in one time constant.
 */
#include "circuits/OptoCell.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::OptoCell;

TEST (OptoCellTest, SettlesAtDriveToTheOnePointFivePower)
{
    struct Case
    {
        double drive;
        double expected;
    };
    const Case cases[] = {
        { 1.0, 177.0 },
        { 4.0, 177.0 * 8.0 },
        { 50.0, 177.0 * std::pow (50.0, 1.5) },
        { 400.0, 177.0 * std::pow (50.0, 1.5) }, // the lamp saturates
        { 0.0, 0.0 },
        { -5.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        OptoCell cell;
        cell.prepare (48000.0);
        for (int i = 0; i < 48000; ++i)
            cell.process (c.drive, 10.0, 200.0);
        // The tolerance is relative, plus 1e-9, so the cases that expect zero still get a nonzero
        // margin.
        EXPECT_NEAR (cell.value(), c.expected, 1e-5 * c.expected + 1e-9) << c.drive;
    }
}

TEST (OptoCellTest, AttackFasterThanRelease)
{
    OptoCell cell;
    cell.prepare (48000.0);
    const double full = 177.0;
    for (int i = 0; i < 480; ++i) // one attack time (10 ms)
        cell.process (1.0, 10.0, 1000.0);
    EXPECT_NEAR (cell.value() / full, 1.0 - std::exp (-1.0), 0.01);
    for (int i = 0; i < 48000; ++i)
        cell.process (1.0, 10.0, 1000.0);
    for (int i = 0; i < 48000; ++i) // one release time (1 s)
        cell.process (0.0, 10.0, 1000.0);
    EXPECT_NEAR (cell.value() / full, std::exp (-1.0), 0.01);
}
