/*
 * Keeps the coefficients of one trapezoidal state-variable filter in step with its rate, type,
 * frequency, gain and Q. Each setter clamps its value, stores it and recomputes. A gain change
 * refreshes the amplitude terms first, because the coefficients read them. The inline
 * processSample runs the two integrators with a1 to a3 and mixes its output with m0 to m2.
 */
#include "TrapezoidalSvf.h"

#include "../FastMath.h"

#include <cmath>

namespace orvane::circuits::eqcore
{
namespace
{
    constexpr double kPi = 3.141592653589793;
}

TrapezoidalSvf::TrapezoidalSvf (int typeToUse) noexcept
    : type (clampValue (typeToUse, 0, 2))
{
    updateGainTerms();
    updateCoefficients();
}

double TrapezoidalSvf::limitFrequency (double hz) const noexcept
{
    return clampValue (hz, kMinFrequencyHz, kMaxFrequencyRatio * sampleRate);
}

void TrapezoidalSvf::setSampleRate (double newRate) noexcept
{
    sampleRate = newRate < kMinSampleRate ? kMinSampleRate : newRate;
    // The frequency ceiling depends on the rate: at 44.1 kHz a stored 20 kHz drops to 19845 Hz.
    frequency = limitFrequency (frequency);
    updateCoefficients();
}

void TrapezoidalSvf::setType (int newType) noexcept
{
    type = clampValue (newType, 0, 2);
    updateCoefficients();
}

// The setters skip the coefficient update when the limited value did not move, so
// callers may push unchanged values freely.
void TrapezoidalSvf::setFrequency (double hz) noexcept
{
    const double limited = limitFrequency (hz);
    // The comparison is exact, so any change, however small, triggers a recompute.
    if (limited == frequency)
        return;
    frequency = limited;
    updateCoefficients();
}

void TrapezoidalSvf::setGain (double dB) noexcept
{
    const double limited = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    if (limited == gainDb)
        return;
    gainDb = limited;
    updateGainTerms();
    updateCoefficients();
}

void TrapezoidalSvf::setQ (double newQ) noexcept
{
    const double limited = clampValue (newQ, kMinQ, kMaxQ);
    if (limited == q)
        return;
    q = limited;
    updateCoefficients();
}

void TrapezoidalSvf::setParameters (double hz, double dB, double newQ) noexcept
{
    // Unlike the single setters, this always recomputes, even when nothing changed.
    frequency = limitFrequency (hz);
    gainDb = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    q = clampValue (newQ, kMinQ, kMaxQ);
    updateGainTerms();
    updateCoefficients();
}

void TrapezoidalSvf::updateGainTerms() noexcept
{
    // The amplitude is the square root of the linear gain: 12 dB gives 1.995, and A * A is 3.98.
    amplitude = std::pow (10.0, gainDb / 40.0);
    sqrtAmplitude = std::sqrt (amplitude);
}

void TrapezoidalSvf::updateCoefficients() noexcept
{
    // A is the square root of the linear gain: shelves split it between the two
    // halves of the response, the bell widens its damping by it.
    const double A = amplitude;
    // Prewarps the cutoff so the digital response matches at that frequency: 1 kHz at 48 kHz gives
    // tan(0.0654), which is about 0.0655.
    const double warped = std::tan (kPi * frequency / sampleRate);
    double g = warped;
    double k = 1.0 / q;

    switch (type)
    {
        case lowShelf:
            // Dividing g by sqrt(A) here, and multiplying it for the high shelf, moves the shelf's
            // corner with its gain.
            g = warped / sqrtAmplitude;
            m0 = 1.0;
            m1 = k * (A - 1.0);
            m2 = A * A - 1.0;
            break;
        case highShelf:
            g = warped * sqrtAmplitude;
            m0 = A * A;
            m1 = k * (A - A * A);
            m2 = 1.0 - A * A;
            break;
        default:
            // At 0 dB A is 1, so m1 and m2 are 0 and m0 is 1 for every type, which gives the exact
            // pass-through.
            k = 1.0 / (q * A);
            m0 = 1.0;
            m1 = k * (A * A - 1.0);
            m2 = 0.0;
            break;
    }

    // This solves the zero-delay feedback loop in closed form. g and k are positive, so the
    // denominator stays above 1.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}
} // namespace orvane::circuits::eqcore
