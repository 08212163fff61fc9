#pragma once

#include <algorithm>

namespace orvane::circuits::controlrate
{
// Values that only steer the sound (a gain computer's target, a rail's sigmoid, an
// inductor core's tuning) move far slower than audio. Worked out at about this rate
// they are as good as worked out every sample, so at higher oversampled rates they are
// worked out every few samples.
constexpr double kRateHz = 192000.0;

// Samples between two updates at a sample rate: 1 up to kRateHz.
inline int intervalFor (double sampleRate) noexcept { return std::max (1, static_cast<int> (sampleRate / kRateHz)); }
} // namespace orvane::circuits::controlrate
