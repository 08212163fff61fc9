#pragma once

namespace orvane::circuits
{
// Six-pole pink filter (leaky integrators spread over the band, -3 dB per octave),
// fed with white samples. Shared by every noise and drift source that needs a 1/f
// spectrum.
struct PinkFilter
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;

    double process (double white) noexcept
    {
        b0 = 0.99886 * b0 + 0.0555179 * white;
        b1 = 0.99332 * b1 + 0.0750759 * white;
        b2 = 0.969 * b2 + 0.153852 * white;
        b3 = 0.8665 * b3 + 0.3104856 * white;
        b4 = 0.55 * b4 + 0.5329522 * white;
        b5 = -0.7616 * b5 - 0.016898 * white;
        const double pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6) * 0.11 + 0.058982 * white;
        b6 = 0.115926 * white;
        return pink;
    }

    void reset() noexcept { b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0; }
};
} // namespace orvane::circuits
