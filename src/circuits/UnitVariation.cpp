#include "UnitVariation.h"

#include "FastMath.h"

#include <chrono>
#include <random>

namespace orvane::circuits
{
namespace
{
    constexpr std::uint64_t kNonZeroSeed = 0x5a17c0de0f7a11edULL;
}

UnitVariation::UnitVariation()
{
    std::random_device device;
    const auto a = static_cast<std::uint64_t> (device());
    const auto b = static_cast<std::uint64_t> (device());
    const auto t = static_cast<std::uint64_t> (std::chrono::duration_cast<std::chrono::nanoseconds> (
                                                   std::chrono::high_resolution_clock::now().time_since_epoch())
                                                   .count());
    unitSeed = ((a << 32) | (b & 0xffffffffULL)) ^ t;
    if (unitSeed == 0)
        unitSeed = kNonZeroSeed;
    setTrueRail (trueRailMode);
}

void UnitVariation::setSeed (std::uint64_t value) { unitSeed = value == 0 ? kNonZeroSeed : value; }

void UnitVariation::setTrueRail (int mode)
{
    trueRailMode = clampValue (mode, 0, 2);
    toleranceAmount = 1.0;
}

const UnitVariation::AgeRow& UnitVariation::ageRow (int index)
{
    static const std::array<AgeRow, 4> table = [] {
        std::array<AgeRow, 4> rows {};
        for (auto& row : rows)
            row.fill (1.0);
        return rows;
    }();
    return table[static_cast<size_t> (clampValue (index, 0, 3))];
}
} // namespace orvane::circuits
