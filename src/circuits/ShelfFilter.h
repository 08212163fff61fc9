#pragma once

namespace orvane::circuits
{
// RBJ cookbook shelf/peaking biquad in direct form I. The band compressors move
// its gain while its corner stays put, so the frequency terms are cached and a
// gain change costs one exponential.
class ShelfFilter
{
public:
    enum Type
    {
        lowShelf = 0,
        peaking = 1,
        highShelf = 2,
    };
    static constexpr double kMaxGainDb = 24.0;

    // type: 0 low shelf, 1 peaking, 2 high shelf, anything else passes through.
    void setup (int type, double frequency, double gainDb, double q, double sampleRate) noexcept;
    void setGain (double gainDb) noexcept;
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    double getGainDb() const noexcept { return gain; }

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
    void updateCoefficients() noexcept;

    int type = -1;
    double gain = 0.0;
    double cosW = 1.0, alpha = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace orvane::circuits
