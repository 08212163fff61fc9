/*
 * Gives each unit its own identity. The constructor mixes two 32-bit draws from std::random_device
 * with the steady clock to make a 64-bit seed, and setSeed keeps that seed non-zero. setTrueRail
 * stores a mode and the tolerance amount looked up for it. The static helpers read the age table
 * with a clamped index, and turn one age row plus warm-up and heat into four core-ageing
 * multipliers.
 */
#include "UnitVariation.h"

#include "FastMath.h"

#include <chrono>
#include <random>

namespace orvane::circuits
{
namespace
{
    // Indexed by TrueRail mode; any mode outside 0..2 falls back to the first entry.
    constexpr std::array<double, 3> kTrueRailAmounts { 0.0667, 0.1333, 0.2 };

    // Age 1 (young parts, tighter) to age 4 (old, drifted, noisier).
    constexpr std::array<UnitVariation::AgeRow, UnitVariation::kNumAges> kAgeTable { {
        { 0.7, 0.7, 0.8, 0.85, 0.9, 0.9, 1.005, 0.99, 0.995, 1.0, 1.005, 0.0, 0.0, 0.0, 0.0 },
        { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0 },
        { 1.5, 1.6, 1.35, 1.25, 1.15, 1.15, 0.99, 1.02, 1.02, 1.0, 0.98, 0.001, 0.05, 0.05, 0.1 },
        { 2.0, 2.5, 1.8, 1.6, 1.35, 1.3, 0.97, 1.05, 1.04, 0.99, 0.96, 0.002, 0.12, 0.15, 0.2 },
    } };

    std::uint64_t clockNanoseconds()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t> (std::chrono::duration_cast<std::chrono::nanoseconds> (now).count());
    }
} // namespace

UnitVariation::UnitVariation()
{
    std::random_device device;
    const auto a = static_cast<std::uint64_t> (device()) & 0xffffffffULL;
    const auto b = static_cast<std::uint64_t> (device()) & 0xffffffffULL;
    // a fills the upper 32 bits and b the lower; the clock is XORed in, and setSeed then swaps a
    // zero result for kFallbackSeed.
    setSeed (((a << 32) | b) ^ clockNanoseconds());
    setTrueRail (0);
}

void UnitVariation::setSeed (std::uint64_t value) { unitSeed = value == 0 ? kFallbackSeed : value; }

double UnitVariation::amountForTrueRail (int mode)
{
    if (mode < 0 || mode >= static_cast<int> (kTrueRailAmounts.size()))
        return kTrueRailAmounts[0];
    return kTrueRailAmounts[static_cast<size_t> (mode)];
}

void UnitVariation::setTrueRail (int mode)
{
    trueRailMode = mode;
    toleranceAmount = amountForTrueRail (mode);
}

const UnitVariation::AgeRow& UnitVariation::ageRow (int index)
{
    // The index is clamped, so -1 reads row 0 and 7 reads row 3.
    return kAgeTable[static_cast<size_t> (clampValue (index, 0, kNumAges - 1))];
}

UnitVariation::CoreAgeing UnitVariation::coreAgeing (int ageIndex, double warmUp, double heat)
{
    const auto& row = ageRow (ageIndex);
    // Heat lowers the core's saturation and pinning and raises its shape and
    // reversibility terms.
    const double h = warmUp * heat * row[5];
    // Example: with age index 1 (row[5] through row[9] all 1.0), warmUp 1 and heat 4, h = 4, which
    // gives saturation 0.984, pinning 0.968, shape 1.06 and reversibility 1.016.
    return { (1.0 - 0.004 * h) * row[6],
             (1.0 - 0.008 * h) * row[7],
             (1.0 + 0.015 * h) * row[8],
             (1.0 + 0.004 * h) * row[9] };
}
} // namespace orvane::circuits
