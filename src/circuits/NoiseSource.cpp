#include "NoiseSource.h"

#include "FastMath.h"
#include "FastMathSse2.h"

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
    batchIndex = batchSize = 0;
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

namespace
{
    struct Candidate
    {
        std::int64_t u, v;
        bool inside;
        double sUnit; // s scaled to the unit circle; 0.5 for a rejected point, any valid value
    };

    inline Candidate draw (SplitMix64& generator) noexcept
    {
        const std::uint64_t z = generator.next();
        Candidate c;
        c.u = static_cast<std::int64_t> (((z >> 12) ^ (z >> 43)) & kTwentySixBits) - kHalfRange;
        c.v = static_cast<std::int64_t> (z >> 38) - kHalfRange;
        const std::int64_t s = c.u * c.u + c.v * c.v;
        c.inside = s != 0 && s <= kUnitCircle;
        c.sUnit = c.inside ? static_cast<double> (s) * kInvUnitCircle : 0.5;
        return c;
    }

    // Appends the candidate's two deviates, the second one out first; a rejected
    // candidate's are overwritten by the next.
    inline void append (const Candidate& c, double m, double* batch, int& count) noexcept
    {
        batch[count] = static_cast<double> (c.v) * m;
        batch[count + 1] = static_cast<double> (c.u) * m;
        count += c.inside ? 2 : 0;
    }
} // namespace

void NoiseSource::refill() noexcept
{
    // Marsaglia's polar method: a point drawn in the square is kept when it lies inside
    // the unit circle and gives two deviates. Every candidate is worked out, two at a
    // time in the lanes of SSE2 registers where available (the lanes compute what the
    // scalar form computes, bit for bit).
    int count = 0;
    while (count < kBatch)
    {
#if defined(__SSE2__)
        const Candidate first = draw (generator);
        const Candidate second = draw (generator);
        const __m128d sUnit = sse2::pair (first.sUnit, second.sUnit);
        const __m128d ratio = _mm_div_pd (_mm_mul_pd (_mm_set1_pd (-2.0), sse2::log (sUnit)), sUnit);
        double mFirst, mSecond;
        sse2::split (_mm_mul_pd (_mm_sqrt_pd (ratio), _mm_set1_pd (kScale)), mFirst, mSecond);
        append (first, mFirst, batch, count);
        append (second, mSecond, batch, count);
#else
        const Candidate c = draw (generator);
        append (c, std::sqrt (-2.0 * fastLog (c.sUnit) / c.sUnit) * kScale, batch, count);
#endif
    }
    batchSize = count;
    batchIndex = 0;
}

double NoiseSource::nextGaussian() noexcept
{
    if (batchIndex >= batchSize)
        refill();
    return batch[batchIndex++];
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
