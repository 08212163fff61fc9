#pragma once

#include <algorithm>
#include <cmath>

namespace orvane
{
// The raised-cosine shape every crossfade between the chain and the dry signal uses:
// the chain's share at `step` of a fade `length` steps long, past the end held at 0
// (falling) or 1 (rising).
namespace fadeshape
{
    inline constexpr double kPi = 3.14159265358979323846;

    inline double falling (int step, int length) noexcept
    {
        return 0.5 * (1.0 + std::cos (std::min (static_cast<double> (step) / length, 1.0) * kPi));
    }

    inline double rising (int step, int length) noexcept
    {
        return 0.5 * (1.0 - std::cos (std::min (static_cast<double> (step) / length, 1.0) * kPi));
    }
} // namespace fadeshape
} // namespace orvane
