/*
 * Keeps the one-pole coefficient in step with the rate and the corner; both prepare and setCorner
 * recompute it.
 */
#include "SidechainHighpass.h"

#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>

namespace orvane::circuits
{
void SidechainHighpass::prepare (double rate) noexcept
{
    sampleRate = std::max (rate, 1000.0);
    corner = kDefaultCornerHz;
    updateCoefficient();
}

void SidechainHighpass::setCorner (double hz) noexcept
{
    corner = hz;
    updateCoefficient();
}

void SidechainHighpass::updateCoefficient() noexcept
{
    // The 0.45-of-rate cap only bites below about 2.2 kHz. At a 1000 Hz rate it limits the corner
    // to 450 Hz.
    const double limited = std::min (clampValue (corner, kMinCornerHz, kMaxCornerHz), kMaxCornerOfRate * sampleRate);
    coefficient = onepole::cornerCoefficient (limited, sampleRate);
}
} // namespace orvane::circuits
