/*
 * Builds the five biquad coefficients that the header's process runs. setup caches the corner
 * terms cosW and alpha from frequency, Q and rate. Both setup and setGain clamp the gain to ±24 dB
 * and rebuild the coefficients from the cached terms. Before the first setup the type is -1, so
 * setGain alone leaves a pass-through.
 */
#include "ShelfFilter.h"

#include "FastMath.h"

#include <cmath>

namespace orvane::circuits
{
void ShelfFilter::setup (int newType, double frequency, double gainDb, double q, double sampleRate) noexcept
{
    type = newType;
    const double w = 6.283185307179586 * frequency / sampleRate;
    cosW = std::cos (w);
    // Q is floored at 1e-6 so alpha stays finite; a zero or negative Q would otherwise divide by
    // zero or flip alpha's sign.
    alpha = std::sin (w) / (2.0 * (q > 1e-6 ? q : 1e-6));
    gain = clampValue (gainDb, -kMaxGainDb, kMaxGainDb);
    updateCoefficients();
}

void ShelfFilter::setGain (double gainDb) noexcept
{
    gain = clampValue (gainDb, -kMaxGainDb, kMaxGainDb);
    updateCoefficients();
}

void ShelfFilter::updateCoefficients() noexcept
{
    const double A = fastExp (gain * 0.05756462732485114); // 10^(gain / 40)
    // This term is shared by both shelf cases; the peaking case uses alpha directly.
    const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;
    double n0, n1, n2, d0, d1, d2;

    switch (type)
    {
        case lowShelf:
            n0 = A * ((A + 1.0) - (A - 1.0) * cosW + twoRootAAlpha);
            n1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW);
            n2 = A * ((A + 1.0) - (A - 1.0) * cosW - twoRootAAlpha);
            d0 = (A + 1.0) + (A - 1.0) * cosW + twoRootAAlpha;
            d1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW);
            d2 = (A + 1.0) + (A - 1.0) * cosW - twoRootAAlpha;
            break;
        case highShelf:
            n0 = A * ((A + 1.0) + (A - 1.0) * cosW + twoRootAAlpha);
            n1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW);
            n2 = A * ((A + 1.0) + (A - 1.0) * cosW - twoRootAAlpha);
            d0 = (A + 1.0) - (A - 1.0) * cosW + twoRootAAlpha;
            d1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW);
            d2 = (A + 1.0) - (A - 1.0) * cosW - twoRootAAlpha;
            break;
        case peaking:
            n0 = 1.0 + alpha * A;
            n1 = -2.0 * cosW;
            n2 = 1.0 - alpha * A;
            d0 = 1.0 + alpha / A;
            d1 = -2.0 * cosW;
            d2 = 1.0 - alpha / A;
            break;
        // Any type outside 0..2 becomes a unity pass-through and returns before the normalisation
        // below.
        default:
            b0 = 1.0;
            b1 = b2 = a1 = a2 = 0.0;
            return;
    }

    // Dividing by d0 makes a0 equal 1, which process relies on since it never divides. At 0 dB, A
    // = 1 and each shelf's numerator terms equal its denominator terms, e.g. n1 = d1 = -4 cosW, so
    // the filter is flat.
    b0 = n0 / d0;
    b1 = n1 / d0;
    b2 = n2 / d0;
    a1 = d1 / d0;
    a2 = d2 / d0;
}
} // namespace orvane::circuits
