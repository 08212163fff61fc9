/*
 * Clamps the word length to 8 to 31 bits and scales samples so that one LSB is 1. It adds the
 * difference of two values from the seeded generator, then rounds to nearest. Out-of-range results
 * are counted, then clamped.
 */
#include "TpdfDither.h"

#include <algorithm>
#include <cmath>

namespace orvane::render
{
TpdfDither::TpdfDither (int bitsPerSample, std::uint64_t seed)
    : bits (std::clamp (bitsPerSample, 8, 31)),
      scale (std::ldexp (1.0, bits - 1)),
      largest ((std::int64_t { 1 } << (bits - 1)) - 1),
      smallest (-(std::int64_t { 1 } << (bits - 1))),
      random (seed)
{
}

std::int32_t TpdfDither::quantise (double sample) noexcept
{
    if (sample == 0.0)
        return 0;
    // At 16 bits the scale is 32768, so a sample of 1.0 lands near 32768 and is clipped to
    // largest, 32767.
    const double dithered = sample * scale + (random.uniform() - random.uniform());
    const auto rounded = static_cast<std::int64_t> (std::floor (dithered + 0.5));
    if (rounded > largest || rounded < smallest)
        ++clipped;
    return static_cast<std::int32_t> (std::clamp (rounded, smallest, largest));
}

double TpdfDither::halfLsb (int bitsPerSample) noexcept
{
    return std::ldexp (0.5, -(std::clamp (bitsPerSample, 8, 31) - 1));
}

std::int32_t TpdfDither::quantiseLeftJustified (double sample) noexcept
{
    // The value goes through unsigned before the shift, so negative values shift cleanly. At 24
    // bits the shift is 8.
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (quantise (sample)) << (32 - bits));
}
} // namespace orvane::render
