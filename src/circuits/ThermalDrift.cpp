/*
 * Tracks the unit's slow thermal state: warm-up rises toward 1 as samples elapse, heat follows the
 * clamped mean square of the input, and each channel's drift is tanh of a shared plus a
 * per-channel pink-filtered random value. A new drift pair is taken every kStepSeconds of elapsed
 * samples, and value interpolates from the previous pair to the current one. advance must run once
 * per block so catchUp takes the steps that are due. setSeed replays the streams from step -1 up
 * to the present position.
 */
#include "ThermalDrift.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr std::uint64_t kSharedStream = 0x5348415245440000ULL;
    constexpr std::uint64_t kLeftStream = 0x4c4c4c4c4c4c4c4cULL;
    constexpr std::uint64_t kRightStream = 0x5252525252525252ULL;

    constexpr double kWarmUpPerSecond = 20.0;
    constexpr double kHeatPerSecond = 1.0 / 18.0;
    constexpr double kMaxHeat = 4.0;
    constexpr double kSharedWeight = 1.89; // the whole unit warms together
    constexpr double kChannelWeight = 0.81;
} // namespace

ThermalDrift::ThermalDrift()
{
    prepare (sampleRate);
    seedStreams();
}

void ThermalDrift::prepare (double rate)
{
    const double newRate = std::max (rate, 1000.0);
    // Keeps the elapsed time in seconds the same; for example, 96000 samples at 48 kHz become
    // 192000 at 96 kHz.
    elapsed *= newRate / sampleRate;
    sampleRate = newRate;
    warmUpCoefficient = 1.0 - std::exp (-kWarmUpPerSecond / sampleRate);
    heatCoefficient = 1.0 - std::exp (-kHeatPerSecond / sampleRate);
}

void ThermalDrift::seedStreams()
{
    const std::uint64_t constants[] = { kSharedStream, kLeftStream, kRightStream };
    for (size_t i = 0; i < streams.size(); ++i)
    {
        SplitMix64 start (seed ^ constants[i]);
        streams[i] = SplitMix64 (start.next());
        pink[i].reset();
    }
    // Step -1 holds zeros, so after step 0 previous is still 0 and the drift ramps in over the
    // first five seconds.
    step = -1;
    previous = {};
    current = {};
}

void ThermalDrift::setSeed (std::uint64_t unitSeed)
{
    seed = unitSeed;
    seedStreams();
    catchUp();
}

void ThermalDrift::takeStep()
{
    const double shared = kSharedWeight * pink[0].process (streams[0].bipolar());
    const double left = kChannelWeight * pink[1].process (streams[1].bipolar());
    const double right = kChannelWeight * pink[2].process (streams[2].bipolar());
    previous = current;
    current = { fastTanh (shared + left), fastTanh (shared + right) };
    ++step;
}

void ThermalDrift::catchUp()
{
    // For example, at 48 kHz, 250000 elapsed samples give target 1, so steps 0 and 1 have been
    // taken.
    const auto target = static_cast<long long> (std::floor (elapsed / (kStepSeconds * sampleRate)));
    while (step < target)
        takeStep();
}

void ThermalDrift::advance (int samples)
{
    const int n = std::max (samples, 0);
    elapsed += n;
    // This is the closed form of n one-pole samples: the distance to 1 shrinks by (1 -
    // coefficient) per sample, so a block of n samples multiplies it by that power.
    warmUpValue = 1.0 - std::pow (1.0 - warmUpCoefficient, n) * (1.0 - warmUpValue);
    catchUp();
}

void ThermalDrift::feed (double meanSquare, int samples)
{
    const int n = std::max (samples, 0);
    const double target = clampValue (meanSquare, 0.0, kMaxHeat);
    heatValue += (target - heatValue) * (1.0 - std::pow (1.0 - heatCoefficient, n));
}

double ThermalDrift::value (int channel, int sampleOffset) const
{
    if (! enabled)
        return 0.0;
    const size_t c = channel == 0 ? 0 : 1;
    const double f = clampValue ((elapsed + sampleOffset) / (kStepSeconds * sampleRate) - static_cast<double> (step), 0.0, 1.0);
    return previous[c] + f * (current[c] - previous[c]);
}
} // namespace orvane::circuits
