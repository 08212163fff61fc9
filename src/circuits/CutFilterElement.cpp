#include "CutFilterElement.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
void CutFilterElement::setup (double cornerHz, double q, double sampleRate) noexcept
{
    const double rate = std::max (sampleRate, 1000.0);
    // the upper limit wins when a very low rate squeezes the range shut
    const double hz = std::min (std::max (cornerHz, kMinCornerHz), kMaxCornerRatio * rate);
    const double g = std::tan (3.141592653589793 * hz / rate);
    k = 1.0 / std::max (q, kMinQ);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * g * a1;
}
} // namespace orvane::circuits
