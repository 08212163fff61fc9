#pragma once

#include "circuits/SplitMix64.h"

#include <cstdint>

namespace orvane::render
{
// Quantises samples to a fixed-point word length with triangular (TPDF) dither of
// ±1 LSB: the sum of two independent uniform values, so the quantisation error is
// independent of the signal. A sample that is exactly zero stays zero, so digital
// silence is written as digital silence rather than as dither noise.
class TpdfDither
{
public:
    explicit TpdfDither (int bitsPerSample, std::uint64_t seed = 0x7d1e5eedULL);

    // The quantised value as a signed integer of the word length, clipped to its range.
    std::int32_t quantise (double sample) noexcept;

    // The quantised value as a 32-bit left-justified integer, as the format writers take it.
    std::int32_t quantiseLeftJustified (double sample) noexcept;

private:
    int bits;
    double scale;
    std::int64_t largest, smallest;
    circuits::SplitMix64 random;
};
} // namespace orvane::render
