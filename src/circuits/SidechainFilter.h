#pragma once

namespace orvane::circuits
{
// Second-order Butterworth low- or high-pass (RBJ, Q = 1/sqrt 2) that splits the
// band a band compressor listens to.
class SidechainFilter
{
public:
    static constexpr double kMinFrequency = 5.0;
    static constexpr double kMaxFrequencyOfRate = 0.49;

    void setup (bool highPass, double frequency, double sampleRate) noexcept;
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace orvane::circuits
