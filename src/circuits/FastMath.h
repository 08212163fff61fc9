#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvane::circuits
{
// Cheap transcendental functions for per-sample code. Accurate to a few ulp over
// the audio range, far cheaper than the library versions.

inline double fastExp (double x) noexcept
{
    // One comparison each way also catches a NaN, which goes to the library: turned
    // into an integer below it would be undefined.
    if (! (x > -700.0))
        return x <= -700.0 ? 0.0 : std::exp (x);
    if (x >= 700.0)
        return std::exp (x);

    // Round to the nearest integer, ties to even, as std::nearbyint does in the default
    // rounding mode, but without its library call on targets before SSE4.1: adding
    // 1.5 * 2^52 leaves no mantissa bits for the fraction. Exact here, |x / ln 2| < 1010.
    constexpr double kRoundingShift = 6755399441055744.0;
    const double n = (x * 1.4426950408889634 + kRoundingShift) - kRoundingShift;
    const double r = x - n * 0.6931471805599453;
    // e^r to fifth order, in pairs of terms (Estrin) rather than nested: the same
    // polynomial, a shorter chain of dependent operations
    const double r2 = r * r;
    const double p = (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));

    // scale by 2^n by adding n to the exponent bits
    std::uint64_t bits;
    std::memcpy (&bits, &p, sizeof bits);
    bits += static_cast<std::uint64_t> (static_cast<std::int64_t> (n)) << 52;
    double result;
    std::memcpy (&result, &bits, sizeof result);
    return result;
}

inline double fastLog (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto biasedExponent = static_cast<int> ((bits >> 52) & 0x7ff);

    // only positive normal numbers take the fast path
    if (x <= 0.0 || biasedExponent == 0 || biasedExponent == 0x7ff)
        return std::log (x);

    int e = biasedExponent - 1023;
    bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy (&m, &bits, sizeof m);

    if (m >= 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }

    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series = 1.0 + s2 * (1.0 / 3.0 + s2 * (1.0 / 5.0 + s2 * (1.0 / 7.0 + s2 * (1.0 / 9.0 + s2 * (1.0 / 11.0)))));
    return 2.0 * s * series + e * 0.6931471805599453;
}

inline double fastPow (double x, double y) noexcept
{
    return x > 0.0 ? fastExp (y * fastLog (x)) : std::pow (x, y);
}

// tanh through fastExp, exactly +-1 beyond |x| > 18.
inline double fastTanh (double x) noexcept
{
    if (x > 18.0)
        return 1.0;
    if (x < -18.0)
        return -1.0;
    return 1.0 - 2.0 / (fastExp (2.0 * x) + 1.0);
}

// Level in dB with a floor of -80 dB for anything below 1e-9.
inline double levelDb (double x) noexcept
{
    const double a = std::abs (x);
    return a < 1e-9 ? -80.0 : 8.685889638065037 * fastLog (a);
}

inline double dbToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

// Peak level of a linear magnitude in dB, -120 for silence (meter convention).
inline double peakDb (double magnitude) noexcept
{
    return magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : -120.0;
}

template <typename T>
constexpr T clampValue (T v, T lo, T hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace orvane::circuits
