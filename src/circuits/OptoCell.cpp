/*
 * Models a lamp-driven photocell used as a compressor's control element: drive is raised to the
 * 1.5 power, scaled and followed by separate attack and release lags. The lag coefficients are
 * cached and rebuilt only when the times or the rate change.
 */
#include "OptoCell.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
void OptoCell::prepare (double rate) noexcept
{
    sampleRate = std::max (rate, 1000.0);
}

void OptoCell::setTolerance (SplitMix64& stream, double amount) noexcept
{
    const double r1 = stream.bipolar();
    const double r2 = stream.bipolar();
    sensitivity = std::max (kSensitivity * (1.0 + r1 * amount * kSensitivityTolerance), kMinSensitivity);
    // Both draws come from the caller's stream in a fixed order; the floors keep the cell from
    // going dead.
    gain = std::max (kGain * (1.0 + r2 * amount * kGainTolerance), kMinGain);
}

void OptoCell::updateCoefficients() noexcept
{
    attackCoefficient = fastExp (-1.0 / (std::max (cachedAttackMs, 0.01) * 0.001 * cachedRate));
    releaseCoefficient = fastExp (-1.0 / (std::max (cachedReleaseMs, 0.01) * 0.001 * cachedRate));
}

double OptoCell::process (double drive, double attackMs, double releaseMs) noexcept
{
    // The initial cache values of -1 force the first call to compute the coefficients, and a rate
    // change from prepare takes effect here.
    if (attackMs != cachedAttackMs || releaseMs != cachedReleaseMs || sampleRate != cachedRate)
    {
        cachedAttackMs = attackMs;
        cachedReleaseMs = releaseMs;
        cachedRate = sampleRate;
        updateCoefficients();
    }

    // Lamp light grows with drive^1.5 up to the lamp's limit.
    double light = 0.0;
    if (drive > 0.0)
    {
        const double limited = std::min (drive, kDriveCeiling);
        // A drive of 4 gives 0.00177 * 8 = 0.01416 of light, or a target of 1416 at the nominal
        // gain.
        light = sensitivity * fastExp (1.5 * fastLog (limited));
    }
    const double target = light * gain;
    // At 48 kHz a 10 ms attack gives k = exp(-1/480), about 0.9979.
    const double k = target > state ? attackCoefficient : releaseCoefficient;
    state = target * (1.0 - k) + state * k;
    return state;
}
} // namespace orvane::circuits
