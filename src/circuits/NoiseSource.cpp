#include "NoiseSource.h"

#include "FastMath.h"

#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr std::int64_t kHalfRange = 0x2000000;           // 2^25: centre of the 26-bit draws
    constexpr std::uint64_t kTwentySixBits = 0x3ffffff;
    constexpr std::int64_t kUnitCircle = 0x3ffffffffffff;    // just under (2^25)^2: points inside the unit circle
    constexpr double kInvUnitCircle = 0x1.0p-50;
    constexpr double kScale = 1.72063788530119e-8;           // 2^-25 / sqrt(3)
} // namespace

void NoiseSource::seed (std::uint64_t seedValue) noexcept
{
    generator = SplitMix64 (seedValue);
    cachedGaussian = 0.0;
    hasCachedGaussian = false;
    clearFilter();
}

void NoiseSource::clearFilter() noexcept
{
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0;
}

void NoiseSource::setBlend (double whiteToPink) noexcept
{
    blend = clampValue (whiteToPink, 0.0, 1.0);
}

double NoiseSource::nextGaussian() noexcept
{
    if (hasCachedGaussian)
    {
        hasCachedGaussian = false;
        return cachedGaussian;
    }

    for (;;)
    {
        const std::uint64_t z = generator.next();
        const auto u = static_cast<std::int64_t> (((z >> 12) ^ (z >> 43)) & kTwentySixBits) - kHalfRange;
        const auto v = static_cast<std::int64_t> (z >> 38) - kHalfRange;
        const std::int64_t s = u * u + v * v;
        if (s == 0 || s > kUnitCircle)
            continue;

        const double sUnit = static_cast<double> (s) * kInvUnitCircle;
        const double m = std::sqrt (-2.0 * fastLog (sUnit) / sUnit) * kScale;
        cachedGaussian = static_cast<double> (u) * m;
        hasCachedGaussian = true;
        return static_cast<double> (v) * m;
    }
}

double NoiseSource::next() noexcept
{
    const double w = nextGaussian();

    // Refined pink filter: six leaky integrators spread over the audio band.
    b0 = 0.99886 * b0 + w * 0.0555179;
    b1 = 0.99332 * b1 + w * 0.0750759;
    b2 = 0.969 * b2 + w * 0.153852;
    b3 = 0.8665 * b3 + w * 0.3104856;
    b4 = 0.55 * b4 + w * 0.5329522;
    b5 = -0.7616 * b5 - w * 0.016898;
    const double pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6) * 0.11 + w * 0.058982;
    b6 = w * 0.115926;

    return (1.0 - blend) * w + blend * pink;
}
} // namespace orvane::circuits
