/*
 * Converts doubles to fixed-point words from a word length clamped to 8 to 31 bits. Quantising
 * adds the difference of two uniform draws before rounding and counts clipped samples.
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
    const double dithered = sample * scale + (random.uniform() - random.uniform());
    // Adding 0.5 before the floor rounds halves upward, so 2.5 gives 3 and -2.5 gives -2.
    const auto rounded = static_cast<std::int64_t> (std::floor (dithered + 0.5));
    if (rounded > largest || rounded < smallest)
        ++clipped;
    return static_cast<std::int32_t> (std::clamp (rounded, smallest, largest));
}

std::vector<bool> TpdfDither::silentStretches (const std::vector<const double*>& channels, int numSamples, int bitsPerSample)
{
    std::vector<bool> silent (static_cast<size_t> (std::max (0, numSamples)), false);
    const double halfLsb = std::ldexp (0.5, -(std::clamp (bitsPerSample, 8, 31) - 1));
    int runStart = 0;
    // The extra final step is never quiet, so a silent run that reaches the end is still closed
    // and marked.
    for (int i = 0; i <= numSamples; ++i)
    {
        bool quiet = i < numSamples;
        for (const double* channel : channels)
            quiet = quiet && std::abs (channel[i]) < halfLsb;
        if (quiet)
            continue;
        if (i - runStart >= kMinimumSilentRun)
            std::fill (silent.begin() + runStart, silent.begin() + i, true);
        runStart = i + 1;
    }
    return silent;
}

std::int32_t TpdfDither::quantiseLeftJustified (double sample) noexcept
{
    // Casting to unsigned keeps the shift defined for negative values; with 24 bits the word moves
    // up 8 bits.
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (quantise (sample)) << (32 - bits));
}
} // namespace orvane::render
