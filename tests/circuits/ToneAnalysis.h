#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Measurement helpers for tests that feed sines through a stage.
namespace orvane::testing
{
// Amplitude of the component at `hz` in a block holding whole periods.
inline double toneAmplitude (const std::vector<double>& x, double hz, double sampleRate)
{
    const double step = 6.283185307179586 * hz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        re += x[i] * std::cos (step * static_cast<double> (i));
        im += x[i] * std::sin (step * static_cast<double> (i));
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (x.size());
}

// Total harmonic distortion (harmonics 2..9 over the fundamental) as a ratio.
inline double harmonicDistortion (const std::vector<double>& x, double hz, double sampleRate)
{
    double power = 0.0;
    for (int k = 2; k <= 9; ++k)
    {
        const double a = toneAmplitude (x, k * hz, sampleRate);
        power += a * a;
    }
    return std::sqrt (power) / toneAmplitude (x, hz, sampleRate);
}

// Number of samples holding a whole number of periods, close to `seconds`.
inline int wholePeriods (double hz, double sampleRate, double seconds)
{
    const double periods = std::max (1.0, std::round (seconds * hz));
    return static_cast<int> (std::round (periods * sampleRate / hz));
}
} // namespace orvane::testing
