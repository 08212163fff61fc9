#pragma once

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
// One-pole smoothing coefficients, shared by every stage.
namespace onepole
{
    constexpr double kTwoPi = 6.283185307179586;

    // Time constant of 1/k seconds.
    inline double rateCoefficient (double k, double sampleRate) noexcept
    {
        return 1.0 - std::exp (-k / sampleRate);
    }

    // Corner frequency f in Hz.
    inline double cornerCoefficient (double hz, double sampleRate) noexcept
    {
        return 1.0 - std::exp (-kTwoPi * hz / sampleRate);
    }

    // Attack or release time in milliseconds.
    inline double timeCoefficient (double ms, double sampleRate) noexcept
    {
        return 1.0 - std::exp (-1.0 / (std::max (ms * 0.001, 1e-5) * sampleRate));
    }
} // namespace onepole

// A one-pole low-pass: y += c * (x - y).
struct OnePoleLowpass
{
    double coefficient = 1.0;
    double state = 0.0;

    double process (double x) noexcept { return state += coefficient * (x - state); }
    void reset (double value = 0.0) noexcept { state = value; }
};
} // namespace orvane::circuits
