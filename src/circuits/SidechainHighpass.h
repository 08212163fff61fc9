#pragma once

#include <cmath>

namespace orvane::circuits
{
// The detector's input network: a one-pole high-pass (the input minus its one-pole
// low-pass) followed by a full-wave rectifier. Keeps low-frequency energy from
// pumping the detector.
class SidechainHighpass
{
public:
    static constexpr double kDefaultCornerHz = 120.0;
    static constexpr double kMinCornerHz = 10.0;
    static constexpr double kMaxCornerHz = 1000.0;
    static constexpr double kMaxCornerOfRate = 0.45;

    SidechainHighpass() noexcept { updateCoefficient(); }

    // Sets the rate and returns to the default corner; the filter memory is kept.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept { lowpass = 0.0; }

    void setCorner (double hz) noexcept;
    double getCorner() const noexcept { return corner; }

    // Magnitude of the high-passed input.
    double process (double x) noexcept
    {
        lowpass += (x - lowpass) * coefficient;
        return std::abs (x - lowpass);
    }

private:
    void updateCoefficient() noexcept;

    double sampleRate = 48000.0;
    double corner = kDefaultCornerHz;
    double coefficient = 0.0;
    double lowpass = 0.0;
};
} // namespace orvane::circuits
