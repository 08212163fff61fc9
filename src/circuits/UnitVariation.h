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

    UnitVariation();

    void setSeed (std::uint64_t value);
    void setTrueRail (int mode);

    std::uint64_t seed() const { return unitSeed; }
    double amount() const { return toleranceAmount; }
    int trueRail() const { return trueRailMode; }

    static const AgeRow& ageRow (int index);

private:
    std::uint64_t unitSeed = 0;
    double toleranceAmount = 1.0;
    int trueRailMode = 2;
};
} // namespace orvane::circuits
