/*
 * Derives the window, release and input-hold lengths from the host rate and rearms the limiter.
 */
#include "StartupLimiter.h"

namespace orvane
{
void StartupLimiter::prepare (double hostRate) noexcept
{
    window = std::max (1L, std::lround (kWindowSeconds * hostRate));
    // One-pole smoothing coefficient with a 50 ms time constant.
    releaseCoefficient = 1.0 - std::exp (-1.0 / (kReleaseSeconds * hostRate));
    hold = std::max (1L, std::lround (kInputHoldSeconds * hostRate));
}

void StartupLimiter::arm() noexcept
{
    armed = true;
    currentGain = 1.0;
    counted = 0;
    inputPeak = blockPeak = 0.0;
    heldFor = 0;
}
} // namespace orvane
