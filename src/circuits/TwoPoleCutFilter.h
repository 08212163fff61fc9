#pragma once

#include "CutFilterElement.h"

namespace orvane::circuits
{
// Second-order low cut and high cut for one channel. The low cut's resonance comes
// from the circuit model (a normal and a sharp Q); the high cut is Butterworth, or
// a peaked Q of 1.2 when sharp.
class TwoPoleCutFilter
{
public:
    static constexpr double kMinHighCutHz = 4000.0;
    static constexpr double kMaxHighCutHz = 22000.0;
    static constexpr double kMinLowCutHz = 15.0;
    static constexpr double kMaxLowCutHz = 200.0;
    static constexpr double kButterworthQ = 0.7071;
    static constexpr double kSharpQ = 1.2;
    static constexpr double kRetuneThresholdHz = 1e-6;

    // Takes the rate, recomputes both elements and clears their states.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void setModelQ (double normalLowCutQ, double sharpLowCutQ) noexcept;
    void setSharp (bool on) noexcept;

    // Retunes only the element whose (clamped) corner moved by at least 1e-6 Hz.
    void setCutoffs (double lowCutHz, double highCutHz) noexcept;

    // lowEngage and highEngage blend each cut between bypass (0) and fully in (1).
    double process (double x, double lowEngage, double highEngage) noexcept
    {
        const double y = x + lowEngage * (highpass.processHighpass (x) - x);
        return y + highEngage * (lowpass.processLowpass (y) - y);
    }

private:
    void updateHighpass() noexcept;
    void updateLowpass() noexcept;

    CutFilterElement highpass, lowpass;
    double sampleRate = 48000.0;
    double highCut = kMaxHighCutHz;
    double lowCut = kMinLowCutHz;
    double normalQ = kButterworthQ;
    double sharpQ = kSharpQ;
    bool sharp = false;
};
} // namespace orvane::circuits
