/*
 * Runs a two-pole high-pass as the low cut and a low-pass as the high cut for one channel. Every
 * change of rate, Q, sharpness or corner goes through updateHighpass or updateLowpass, which pick
 * each Q from the sharp flag.
 */
#include "TwoPoleCutFilter.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
void TwoPoleCutFilter::prepare (double rate) noexcept
{
    sampleRate = std::max (rate, 1000.0);
    updateHighpass();
    updateLowpass();
    reset();
}

void TwoPoleCutFilter::reset() noexcept
{
    highpass.reset();
    lowpass.reset();
}

void TwoPoleCutFilter::setModelQ (double normalLowCutQ, double sharpLowCutQ) noexcept
{
    // Only the low cut's Q comes from the model, so the low-pass is not retuned; both Qs are
    // floored at the element's minimum.
    normalQ = std::max (normalLowCutQ, CutFilterElement::kMinQ);
    sharpQ = std::max (sharpLowCutQ, CutFilterElement::kMinQ);
    updateHighpass();
}

void TwoPoleCutFilter::setSharp (bool on) noexcept
{
    sharp = on;
    updateHighpass();
    updateLowpass();
}

void TwoPoleCutFilter::setCutoffs (double lowCutHz, double highCutHz) noexcept
{
    const double low = clampValue (lowCutHz, kMinLowCutHz, kMaxLowCutHz);
    // A clamped corner that moved less than 1e-6 Hz skips the coefficient update, so steady values
    // passed every block cost only the comparisons.
    if (std::abs (low - lowCut) >= kRetuneThresholdHz)
    {
        lowCut = low;
        updateHighpass();
    }

    const double high = clampValue (highCutHz, kMinHighCutHz, kMaxHighCutHz);
    if (std::abs (high - highCut) >= kRetuneThresholdHz)
    {
        highCut = high;
        updateLowpass();
    }
}

void TwoPoleCutFilter::updateHighpass() noexcept
{
    highpass.setup (lowCut, sharp ? sharpQ : normalQ, sampleRate);
}

void TwoPoleCutFilter::updateLowpass() noexcept
{
    // The high cut ignores the model Qs: it is Butterworth 0.7071 normally and 1.2 when sharp.
    lowpass.setup (highCut, sharp ? kSharpQ : kButterworthQ, sampleRate);
}
} // namespace orvane::circuits
