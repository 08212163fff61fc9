#pragma once

#include "SplitMix64.h"

#include <cstdint>

namespace orvane::circuits
{
// Seeded hiss generator: Gaussian white noise (Marsaglia's polar method on a
// SplitMix64 stream, standard deviation 1/sqrt(3)) optionally coloured towards pink
// by Paul Kellet's refined filter. The output is a blend between white (0) and
// pink (1). Deterministic for a given seed, so a restored unit hisses the same way.
class NoiseSource
{
public:
    NoiseSource() = default;
    explicit NoiseSource (std::uint64_t seedValue) noexcept { seed (seedValue); }

    // Restarts the sequence from a new seed and clears the pink filter and the
    // deviates drawn ahead.
    void seed (std::uint64_t seedValue) noexcept;

    // Clears the pink filter only; the random sequence runs on.
    void clearFilter() noexcept;

    void setBlend (double whiteToPink) noexcept;
    double getBlend() const noexcept { return blend; }

    // One normal deviate (standard deviation 1/sqrt(3)) without colouring.
    double nextGaussian() noexcept;

    // One output sample: white and pink blended; the pink filter always runs, so
    // changing the blend does not restart its memory.
    double next() noexcept;

private:
    // Deviates are drawn about kBatch at a time, in the order one at a time would give
    // them: a batch's candidates do not wait on each other, so their logarithms,
    // divisions and roots overlap, and a rejected candidate costs no mispredicted branch.
    // Room for kBatch and a last pair of candidates' four.
    static constexpr int kBatch = 32;
    void refill() noexcept;

    SplitMix64 generator;
    double batch[kBatch + 4] {};
    int batchIndex = 0;
    int batchSize = 0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
    double blend = 0.0;
};
} // namespace orvane::circuits
