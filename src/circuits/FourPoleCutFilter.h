#pragma once

#include "CutFilterElement.h"

namespace orvane::circuits
{
// Fourth-order low cut and high cut for one channel: each is a cascade of two
// second-order sections with the Butterworth Q pair; the "sharp" switch of this
// circuit lowers the second section's Q to 1.2, rounding the knee slightly.
class FourPoleCutFilter
{
public:
    static constexpr double kMinHighCutHz = 4000.0;
    static constexpr double kMaxHighCutHz = 22000.0;
    static constexpr double kMinLowCutHz = 15.0;
    static constexpr double kMaxLowCutHz = 200.0;
    static constexpr double kFirstQ = 0.541196100146197;    // fourth-order Butterworth, low-Q pair
    static constexpr double kSecondQ = 1.3065629648763766;  // fourth-order Butterworth, high-Q pair
    static constexpr double kSecondSharpQ = 1.2;
    static constexpr double kRetuneThresholdHz = 1e-6;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSharp (bool on) noexcept;
    void setCutoffs (double lowCutHz, double highCutHz) noexcept;

    double process (double x, double lowEngage, double highEngage) noexcept
    {
        const double y = x + lowEngage * (highpass2.processHighpass (highpass1.processHighpass (x)) - x);
        return y + highEngage * (lowpass2.processLowpass (lowpass1.processLowpass (y)) - y);
    }

private:
    void updateHighpass() noexcept;
    void updateLowpass() noexcept;
    double secondQ() const noexcept { return sharp ? kSecondSharpQ : kSecondQ; }

    CutFilterElement highpass1, highpass2, lowpass1, lowpass2;
    double sampleRate = 48000.0;
    double highCut = kMaxHighCutHz;
    double lowCut = kMinLowCutHz;
    bool sharp = false;
};
} // namespace orvane::circuits
