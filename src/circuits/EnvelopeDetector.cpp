/*
 * Derives the follower's three one-pole coefficients from their millisecond times and the sample
 * rate. prepare recomputes all three for the new rate; each setter limits its time to a floor and
 * recomputes only its own coefficient.
 */
#include "EnvelopeDetector.h"

#include "OnePole.h"

#include <algorithm>

namespace orvane::circuits
{
void EnvelopeDetector::prepare (double rate) noexcept
{
    // A zero or negative rate becomes 1000 Hz before any coefficient is derived.
    sampleRate = std::max (rate, 1000.0);
    updateCoefficients();
}

void EnvelopeDetector::setAttack (double ms) noexcept
{
    const double limited = std::max (ms, kMinAttackMs);
    // Comparing the limited value means a repeated setting, or another value under the floor once
    // the floor is stored, costs no recomputation.
    if (limited != attackMs)
    {
        attackMs = limited;
        attackCoefficient = onepole::timeCoefficient (attackMs, sampleRate);
    }
}

void EnvelopeDetector::setRelease (double ms) noexcept
{
    const double limited = std::max (ms, kMinReleaseMs);
    if (limited != releaseMs)
    {
        releaseMs = limited;
        releaseCoefficient = onepole::timeCoefficient (releaseMs, sampleRate);
    }
}

void EnvelopeDetector::setRmsWindow (double ms) noexcept
{
    const double limited = std::max (ms, kMinWindowMs);
    if (limited != windowMs)
    {
        windowMs = limited;
        windowCoefficient = onepole::timeCoefficient (windowMs, sampleRate);
    }
}

void EnvelopeDetector::updateCoefficients() noexcept
{
    attackCoefficient = onepole::timeCoefficient (attackMs, sampleRate);
    releaseCoefficient = onepole::timeCoefficient (releaseMs, sampleRate);
    windowCoefficient = onepole::timeCoefficient (windowMs, sampleRate);
}
} // namespace orvane::circuits
