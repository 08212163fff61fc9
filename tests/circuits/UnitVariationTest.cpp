/*
 * Checks UnitVariation's per-instance seed, its tolerance class chosen by trueRail, and its static
 * age table and heat-dependent core ageing, using only the class's public accessors. Each test
 * builds its own instance, so no state is shared between tests. The expected numbers (0.0667,
 * 0.1333, 0.2, and the 0.7 and 2.0 age scales) are values the class must reproduce exactly.
 */
#include "circuits/UnitVariation.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using orvane::circuits::UnitVariation;

TEST (UnitVariationTest, InstancesCreatedTogetherGetDifferentNonZeroSeeds)
{
    // Sixteen default-constructed units are made back to back; the set must end with 16 entries,
    // so no two units may share a seed.
    std::vector<UnitVariation> units (16);
    std::set<std::uint64_t> seeds;
    for (const auto& unit : units)
    {
        EXPECT_NE (unit.seed(), 0u);
        seeds.insert (unit.seed());
    }
    EXPECT_EQ (seeds.size(), units.size());
}

TEST (UnitVariationTest, RestoredSeedIsKeptExceptZero)
{
    UnitVariation unit;
    unit.setSeed (0x0123456789abcdefULL);
    EXPECT_EQ (unit.seed(), 0x0123456789abcdefULL);
    // Zero is not kept as a seed: the unit replaces it with some nonzero value, so zero can never
    // be read back.
    unit.setSeed (0);
    EXPECT_NE (unit.seed(), 0u);
}

TEST (UnitVariationTest, TrueRailClassesSetTheToleranceAmount)
{
    // Modes 0, 1 and 2 each have their own amount; -1 and 3 lie outside that range and must fall
    // back to the mode-0 amount.
    const struct
    {
        int mode;
        double amount;
    } cases[] = { { 0, 0.0667 }, { 1, 0.1333 }, { 2, 0.2 }, { -1, 0.0667 }, { 3, 0.0667 } };

    UnitVariation unit;
    // A fresh unit starts in mode 0 with the mode-0 amount.
    EXPECT_EQ (unit.trueRail(), 0);
    EXPECT_DOUBLE_EQ (unit.amount(), 0.0667);
    for (const auto& c : cases)
    {
        unit.setTrueRail (c.mode);
        EXPECT_DOUBLE_EQ (unit.amount(), c.amount) << "mode " << c.mode;
    }
}

TEST (UnitVariationTest, AgeScalesTheToleranceFromTightestToLoosest)
{
    UnitVariation unit;
    // smallest and largest collect the extremes over every mode and every age index.
    double smallest = 1e9, largest = 0.0;
    for (int mode = 0; mode < 3; ++mode)
    {
        unit.setTrueRail (mode);
        for (int age = 0; age < UnitVariation::kNumAges; ++age)
        {
            smallest = std::min (smallest, unit.toleranceAmountAt (age));
            largest = std::max (largest, unit.toleranceAmountAt (age));
        }
    }
    // The extremes are the tightest class scaled by 0.7 and the loosest scaled by 2.0, e.g. 0.0667
    // * 0.7 = 0.04669 and 0.2 * 2.0 = 0.4.
    EXPECT_DOUBLE_EQ (smallest, 0.0667 * 0.7);
    EXPECT_DOUBLE_EQ (largest, 0.2 * 2.0);

    unit.setTrueRail (2);
    // Ages out of range clamp: 17 reads like age 3, and -4 reads like age 0.
    EXPECT_DOUBLE_EQ (unit.toleranceAmountAt (17), unit.toleranceAmountAt (3));
    EXPECT_DOUBLE_EQ (unit.toleranceAmountAt (-4), unit.toleranceAmountAt (0));
}

TEST (UnitVariationTest, SecondAgeIsNeutral)
{
    // Age 1 is the neutral row: columns 0 to 10 hold exactly 1.0 and columns 11 to 14 hold 0.0,
    // and coreAgeing at age 1 with no heat yields all ones.
    const auto& row = UnitVariation::ageRow (1);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ (row[static_cast<size_t> (i)], 1.0) << "e" << i;
    for (int i = 11; i <= 14; ++i)
        EXPECT_EQ (row[static_cast<size_t> (i)], 0.0) << "e" << i;

    for (double m : UnitVariation::coreAgeing (1, 0.0, 0.0))
        EXPECT_EQ (m, 1.0);
}

TEST (UnitVariationTest, OlderUnitsAgeFurtherFromNeutral)
{
    // Every ageing value moves away from the neutral age monotonically with age.
    const auto& neutral = UnitVariation::ageRow (1);
    // Per column, age 3 lies at least as far from neutral as age 2; when ages 0 and 2 both differ
    // from neutral, they must lie on opposite sides, which the negative product checks.
    for (size_t column = 0; column < neutral.size(); ++column)
    {
        const double young = UnitVariation::ageRow (0)[column];
        const double aged = UnitVariation::ageRow (2)[column];
        const double old = UnitVariation::ageRow (3)[column];
        EXPECT_GE (std::abs (old - neutral[column]), std::abs (aged - neutral[column])) << "e" << column;
        if (young != neutral[column] && aged != neutral[column])
        {
            EXPECT_LT ((young - neutral[column]) * (aged - neutral[column]), 0.0) << "e" << column;
        }
    }
}

TEST (UnitVariationTest, HeatShiftsTheCoreAgeing)
{
    for (int age = 0; age < UnitVariation::kNumAges; ++age)
    {
        const auto& row = UnitVariation::ageRow (age);
        // With the first heat argument at 0, coreAgeing returns columns 6 to 9 of the age row
        // unchanged, whatever the second argument. The hot call must pull the first two values
        // down and push the last two up.
        const auto cold = UnitVariation::coreAgeing (age, 0.0, 4.0); // not warmed up yet
        const auto hot = UnitVariation::coreAgeing (age, 1.0, 2.0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ (cold[i], row[6 + i]);
        EXPECT_LT (hot[0], cold[0]);
        EXPECT_LT (hot[1], cold[1]);
        EXPECT_GT (hot[2], cold[2]);
        EXPECT_GT (hot[3], cold[3]);
    }
}
