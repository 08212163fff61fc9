#pragma once

namespace orvane::circuits
{
// One trapezoidal (zero-delay-feedback) state-variable filter section for one
// channel, used as a second-order high-pass or low-pass in the cut filters. Unlike
// the equaliser's band filter it exposes the plain low- and high-pass outputs and
// lets the corner go from 1 Hz up to just below Nyquist.
class CutFilterElement
{
public:
    static constexpr double kMinCornerHz = 1.0;
    static constexpr double kMaxCornerRatio = 0.49; // of the sample rate
    static constexpr double kMinQ = 0.001;

    // Computes g, k and the three gains; the integrator states are kept.
    void setup (double cornerHz, double q, double sampleRate) noexcept;

    void reset() noexcept
    {
        ic1 = 0.0;
        ic2 = 0.0;
    }

    double processLowpass (double x) noexcept
    {
        double band, low;
        step (x, band, low);
        return low;
    }

    double processHighpass (double x) noexcept
    {
        double band, low;
        step (x, band, low);
        return x - k * band - low;
    }

private:
    void step (double x, double& band, double& low) noexcept
    {
        const double d = x - ic2;
        band = a1 * ic1 + a2 * d;
        low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
    }

    double k = 1.4142135623730951;
    double a1 = 1.0, a2 = 0.0, a3 = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
};
} // namespace orvane::circuits
