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
    updateCoefficients();
}

double TrapezoidalSvf::limitFrequency (double hz) const noexcept
{
    return clampValue (hz, kMinFrequencyHz, kMaxFrequencyRatio * sampleRate);
}

void TrapezoidalSvf::setSampleRate (double newRate) noexcept
{
    sampleRate = newRate < kMinSampleRate ? kMinSampleRate : newRate;
    frequency = limitFrequency (frequency);
    updateCoefficients();
}

void TrapezoidalSvf::setType (int newType) noexcept
{
    type = clampValue (newType, 0, 2);
    updateCoefficients();
}

void TrapezoidalSvf::setFrequency (double hz) noexcept
{
    frequency = limitFrequency (hz);
    updateCoefficients();
}

void TrapezoidalSvf::setGain (double dB) noexcept
{
    gainDb = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    updateCoefficients();
}

void TrapezoidalSvf::setQ (double newQ) noexcept
{
    q = clampValue (newQ, kMinQ, kMaxQ);
    updateCoefficients();
}

void TrapezoidalSvf::setParameters (double hz, double dB, double newQ) noexcept
{
    frequency = limitFrequency (hz);
    gainDb = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    q = clampValue (newQ, kMinQ, kMaxQ);
    updateCoefficients();
}

void TrapezoidalSvf::updateCoefficients() noexcept
{
    // A is the square root of the linear gain: shelves split it between the two
    // halves of the response, the bell widens its damping by it.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double warped = std::tan (kPi * frequency / sampleRate);
    double g = warped;
    double k = 1.0 / q;

    switch (type)
    {
        case lowShelf:
            g = warped / std::sqrt (A);
            m0 = 1.0;
            m1 = k * (A - 1.0);
            m2 = A * A - 1.0;
            break;
        case highShelf:
            g = warped * std::sqrt (A);
            m0 = A * A;
            m1 = k * (A - A * A);
            m2 = 1.0 - A * A;
            break;
        default:
            k = 1.0 / (q * A);
            m0 = 1.0;
            m1 = k * (A * A - 1.0);
            m2 = 0.0;
            break;
    }

    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}
} // namespace orvane::circuits::eqcore
