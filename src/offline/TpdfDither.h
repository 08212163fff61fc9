#pragma once

#include "circuits/SplitMix64.h"

#include <cstdint>
#include <vector>

namespace orvane::render
{
// Quantises samples to a fixed-point word length with triangular (TPDF) dither of
// ±1 LSB: the sum of two independent uniform values, so the quantisation error is
// independent of the signal. Silence is written as digital silence rather than as
// dither noise: a sample that is exactly zero stays zero, and so does every sample of a
// stretch that stays below half an LSB on every channel (the writer finds them).
class TpdfDither
{
public:
    explicit TpdfDither (int bitsPerSample, std::uint64_t seed = 0x7d1e5eedULL);

    // The quantised value as a signed integer of the word length, clipped to its range.
    std::int32_t quantise (double sample) noexcept;

    // The quantised value as a 32-bit left-justified integer, as the format writers take it.
    std::int32_t quantiseLeftJustified (double sample) noexcept;

    // Samples so far that lay beyond full scale and were clipped to it.
    std::int64_t clippedSamples() const noexcept { return clipped; }

    // Stretches this long or longer that stay below half an LSB are silence.
    static constexpr int kMinimumSilentRun = 1024;

    // Half the least significant bit of the word length, as a sample value.
    static double halfLsb (int bitsPerSample) noexcept;

private:
    int bits;
    double scale;
    std::int64_t largest, smallest;
    circuits::SplitMix64 random;
    std::int64_t clipped = 0;
};
} // namespace orvane::render
