#pragma once

#include <cmath>

namespace orvane::test
{
// A band-limited click well inside the audio band, centred on sample `at`.
inline double bandLimitedClick (int i, int at)
{
    const int k = i - at;
    if (k < -40 || k > 40)
        return 0.0;
    const double x = k * 0.35;
    return 0.3 * (k == 0 ? 1.0 : std::sin (x) / x) * (0.5 + 0.5 * std::cos (M_PI * k / 41.0));
}

// Delay of the click at `at` from input to output, in samples with a fraction: the peak
// of the cross-correlation, refined by a parabola through its neighbours. `in` and
// `out` give a sample by index.
template <typename In, typename Out>
double clickDelay (In&& in, Out&& out, int at)
{
    const auto correlation = [&] (int lag) {
        double sum = 0.0;
        for (int i = at - 60; i < at + 60; ++i)
            sum += static_cast<double> (in (i)) * static_cast<double> (out (i + lag));
        return sum;
    };
    int best = 0;
    for (int lag = 1; lag < 200; ++lag)
        if (correlation (lag) > correlation (best))
            best = lag;
    const double a = correlation (best - 1), b = correlation (best), c = correlation (best + 1);
    const double denominator = a - 2.0 * b + c;
    return best + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}
} // namespace orvane::test
