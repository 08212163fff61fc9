/*
 * Turns a corner frequency into normalised Butterworth low- or high-pass coefficients. The filter
 * memory is left untouched, so retuning keeps the running state.
 */
#include "SidechainFilter.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
void SidechainFilter::setup (bool highPass, double frequency, double sampleRate) noexcept
{
    const double rate = std::max (sampleRate, 1000.0);
    // The corner is held between 5 Hz and 0.49 of the rate, for example 23520 Hz at 48 kHz.
    const double f = clampValue (frequency, kMinFrequency, kMaxFrequencyOfRate * rate);
    const double w = 6.283185307179586 * f / rate;
    const double cosW = std::cos (w);
    // sin(w) / (2Q) with Q = 1/sqrt 2 reduces to sin(w) times 0.7071.
    const double alpha = std::sin (w) * 0.7071067811865475;
    const double d0 = 1.0 + alpha;

    if (highPass)
    {
        b0 = 0.5 * (1.0 + cosW) / d0;
        b1 = -(1.0 + cosW) / d0;
    }
    else
    {
        b0 = 0.5 * (1.0 - cosW) / d0;
        b1 = (1.0 - cosW) / d0;
    }
    b2 = b0;
    a1 = -2.0 * cosW / d0;
    a2 = (1.0 - alpha) / d0;
}
} // namespace orvane::circuits
