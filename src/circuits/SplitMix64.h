#pragma once

#include <cstdint>

namespace orvane::circuits
{
// Deterministic random stream used for component tolerances and noise.
// Every stage derives its own stream from the unit seed so that instances differ
// but a restored seed reproduces the same unit exactly.
class SplitMix64
{
public:
    static constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
    static constexpr std::uint64_t kZeroFallback = 0x2545f4914f6cdd1dULL;

    SplitMix64() = default;
    explicit SplitMix64 (std::uint64_t seed) noexcept : state (seed) {}

    // The stream of one stage: seed XOR the stage's constant (and a channel index),
    // never zero.
    static SplitMix64 forStage (std::uint64_t unitSeed, std::uint64_t stageConstant, std::uint64_t channel = 0) noexcept
    {
        std::uint64_t s = unitSeed ^ stageConstant ^ (channel * kGolden);
        if (s == 0)
            s = kZeroFallback;
        return SplitMix64 (s);
    }

    // The stream of one device inside a stage, addressed by two stream numbers (for
    // example the stage's device kind and the channel): seed XOR (a * kDeviceMultiplier)
    // XOR (b * kGolden), never zero.
    static constexpr std::uint64_t kDeviceMultiplier = 0xd1b54a32d192ed03ULL;

    static SplitMix64 forDevice (std::uint64_t unitSeed, std::uint64_t streamA, std::uint64_t streamB) noexcept
    {
        return forStage (unitSeed, streamA * kDeviceMultiplier, streamB);
    }

    static constexpr std::uint64_t finalise (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t next() noexcept
    {
        state += kGolden;
        return finalise (state);
    }

    // Uniform in [0, 1): top 53 bits.
    double uniform() noexcept { return static_cast<double> (next() >> 11) * 0x1.0p-53; }

    // Uniform in [-1, 1).
    double bipolar() noexcept { return 2.0 * uniform() - 1.0; }

    std::uint64_t getState() const noexcept { return state; }

private:
    std::uint64_t state = 0;
};
} // namespace orvane::circuits
