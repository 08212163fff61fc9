#pragma once

#include <array>
#include <cstdint>

namespace orvane::circuits
{
// The identity of one unit: a per-instance seed for every component tolerance, the
// TrueRail tolerance class and the device-age table.
class UnitVariation
{
public:
    // One row of the device-age table: e0 (tolerance scale) ... e14.
    using AgeRow = std::array<double, 15>;

    // Transformer core ageing multipliers: saturation, pinning, shape, reversibility.
    using CoreAgeing = std::array<double, 4>;

    static constexpr int kNumAges = 4;
    static constexpr std::uint64_t kFallbackSeed = 0x5a17c0de0f7a11edULL;

    // Draws a fresh seed from the system's random source and a high-resolution clock.
    UnitVariation();

    // A restored seed; 0 is replaced by a fixed non-zero value.
    void setSeed (std::uint64_t value);

    // TrueRail class 0..2 (A, B, C = tight to loose matching).
    void setTrueRail (int mode);

    std::uint64_t seed() const { return unitSeed; }
    double amount() const { return toleranceAmount; }
    int trueRail() const { return trueRailMode; }

    // The tolerance amount every stage receives at the given device age.
    double toleranceAmountAt (int ageIndex) const { return toleranceAmount * ageRow (ageIndex)[0]; }

    // Tolerance amount of a TrueRail class (0.0667 for anything outside 0..2).
    static double amountForTrueRail (int mode);

    // Device-age row, index limited to 0..3 (age 1..4).
    static const AgeRow& ageRow (int index);

    // Transformer core ageing for an age row, modulated by how warm (0..1) and how
    // hot (0..4) the unit runs. The receivers limit each value to 0.9..1.1.
    static CoreAgeing coreAgeing (int ageIndex, double warmUp, double heat);

private:
    std::uint64_t unitSeed = kFallbackSeed;
    double toleranceAmount = 0.0667;
    int trueRailMode = 0;
};
} // namespace orvane::circuits
