/*
 * Sizes the pad's rings and clears them whenever the delay changes.
 */
#include "LatencyPad.h"

#include <algorithm>

namespace orvane
{
void LatencyPad::prepare (int maximumDelay)
{
    const auto size = static_cast<size_t> (std::max (1, maximumDelay));
    ringLeft.assign (size, 0.0);
    ringRight.assign (size, 0.0);
    delaySamples = 0;
    position = 0;
}

void LatencyPad::setDelay (int samples) noexcept
{
    // Clamping to the ring size keeps position below the ring's length, since process wraps it at
    // delaySamples.
    delaySamples = std::clamp (samples, 0, static_cast<int> (ringLeft.size()));
    position = 0;
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0);
    std::fill (ringRight.begin(), ringRight.end(), 0.0);
}
} // namespace orvane
