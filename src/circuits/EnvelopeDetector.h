/*
 * Follows the level of a non-negative detector signal with separate attack and release one-pole
 * coefficients, optionally feeding it the root of a running mean of the square instead of the raw
 * value. Times are kept in milliseconds above the kMin floors and turned into coefficients at the
 * prepared rate.
 */
#pragma once

#include <cmath>

namespace orvane::circuits
{
// Attack/release envelope follower on a rectified detector signal, with optional
// RMS pre-averaging (a one-pole mean of the square ahead of the follower).
class EnvelopeDetector
{
public:
    static constexpr double kMinAttackMs = 0.05;
    static constexpr double kMinReleaseMs = 5.0;
    static constexpr double kMinWindowMs = 1.0;
    static constexpr double kDefaultAttackMs = 10.0;
    static constexpr double kDefaultReleaseMs = 150.0;
    static constexpr double kDefaultWindowMs = 100.0;

    // Fills the coefficients for the default times at 48 kHz, so process works even before
    // prepare.
    EnvelopeDetector() noexcept { updateCoefficients(); }

    void prepare (double sampleRate) noexcept;
    void reset() noexcept { envelope = meanSquare = 0.0; }

    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;
    void setRmsWindow (double ms) noexcept;
    void setRms (bool on) noexcept { rms = on; }

    double getAttack() const noexcept { return attackMs; }
    double getRelease() const noexcept { return releaseMs; }

    // d: rectified detector input (>= 0). Returns the envelope.
    double process (double d) noexcept
    {
        if (rms)
        {
            // With a steady input of 0.5 the mean square settles at 0.25 and its root at 0.5, so
            // RMS mode reports the level, smoothed over the window.
            meanSquare += (d * d - meanSquare) * windowCoefficient;
            d = std::sqrt (meanSquare > 0.0 ? meanSquare : 0.0);
        }
        // The attack coefficient is used while the input is above the envelope and the release
        // coefficient otherwise; the envelope moves by that fraction of the gap each sample.
        envelope += (d - envelope) * (d > envelope ? attackCoefficient : releaseCoefficient);
        return envelope;
    }

    double value() const noexcept { return envelope; }

private:
    void updateCoefficients() noexcept;

    double sampleRate = 48000.0;
    double attackMs = kDefaultAttackMs;
    double releaseMs = kDefaultReleaseMs;
    double windowMs = kDefaultWindowMs;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0, windowCoefficient = 0.0;
    double envelope = 0.0;
    double meanSquare = 0.0;
    bool rms = false;
};
} // namespace orvane::circuits
