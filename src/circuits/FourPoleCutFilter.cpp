/*
 * Designs and retunes the two second-order sections of each cut: both share the corner, the first
 * with the fixed low Q and the second with the Q picked by the sharp switch. prepare and setSharp
 * redesign both cuts; setCutoffs, called every sample, redesigns a cut only when its limited
 * corner has moved.
 */
#include "FourPoleCutFilter.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
void FourPoleCutFilter::prepare (double rate) noexcept
{
    sampleRate = std::max (rate, 1000.0);
    updateHighpass();
    updateLowpass();
    reset();
}

void FourPoleCutFilter::reset() noexcept
{
    highpass1.reset();
    highpass2.reset();
    lowpass1.reset();
    lowpass2.reset();
}

void FourPoleCutFilter::setSharp (bool on) noexcept
{
    sharp = on;
    updateHighpass();
    updateLowpass();
}

void FourPoleCutFilter::setCutoffs (double lowCutHz, double highCutHz) noexcept
{
    const double low = clampValue (lowCutHz, kMinLowCutHz, kMaxLowCutHz);
    // Moves under 1e-6 Hz are ignored, so a settled cutoff costs no redesign.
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

void FourPoleCutFilter::updateHighpass() noexcept
{
    highpass1.setup (lowCut, kFirstQ, sampleRate);
    highpass2.setup (lowCut, secondQ(), sampleRate);
}

void FourPoleCutFilter::updateLowpass() noexcept
{
    lowpass1.setup (highCut, kFirstQ, sampleRate);
    lowpass2.setup (highCut, secondQ(), sampleRate);
}
} // namespace orvane::circuits
