#pragma once

namespace orvane::circuits
{
// Gain reduction beyond 18 dB is bent over exponentially, so the element can never
// take away more than 21 dB.
class SoftCeiling
{
public:
    static constexpr double kKneeDb = 18.0;
    static constexpr double kRangeDb = 3.0;

    static double apply (double reductionDb) noexcept;
};
} // namespace orvane::circuits
