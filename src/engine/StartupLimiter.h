#pragma once

#include <algorithm>
#include <cmath>

namespace orvane
{
// Keeps the output at or below the input's peak during the first 300 ms of real signal
// after prepareToPlay, so a setting that makes the chain much louder than its input
// cannot blast a freshly loaded session; afterwards it lets go over about 50 ms and
// disarms. Blocks without signal do not count towards the 300 ms.
class StartupLimiter
{
public:
    static constexpr double kWindowSeconds = 0.3;
    static constexpr double kReleaseSeconds = 0.05;
    static constexpr double kSignalThreshold = 0.001;
    // The output is compared with the input's peak over this long: the chain's latency
    // puts a transient's output after its input, often in the next block.
    static constexpr double kInputHoldSeconds = 0.05;

    void prepare (double hostRate) noexcept;

    // Gain back to 1, window empty.
    void arm() noexcept;
    void disarm() noexcept { armed = false; }
    bool isArmed() const noexcept { return armed; }
    double gain() const noexcept { return currentGain; }

    // Start of a block: the peak of the first two input channels (right may be null),
    // held for kInputHoldSeconds.
    template <typename T>
    void measureInput (const T* left, const T* right, int numSamples) noexcept
    {
        const double peak = peakOf (left, right, numSamples);
        if (peak >= inputPeak || heldFor >= hold)
        {
            inputPeak = peak;
            heldFor = 0;
        }
        heldFor += numSamples;
        blockPeak = peak;
    }

    // End of a block, on the final output.
    template <typename T>
    void process (T* left, T* right, int numSamples) noexcept
    {
        if (! armed)
            return;

        const double outputPeak = peakOf (left, right, numSamples);
        double target = 1.0;
        if (counted < window && outputPeak > inputPeak && inputPeak > 1e-6)
            target = inputPeak / outputPeak;

        if (target < currentGain)
            currentGain = target;

        for (int i = 0; i < numSamples; ++i)
        {
            currentGain += (target - currentGain) * releaseCoefficient;
            if (currentGain < 1.0)
            {
                left[i] = static_cast<T> (static_cast<double> (left[i]) * currentGain);
                if (right != nullptr)
                    right[i] = static_cast<T> (static_cast<double> (right[i]) * currentGain);
            }
        }

        if (blockPeak > kSignalThreshold)
            counted += numSamples;
        if (counted >= window && currentGain > 0.995)
            armed = false;
    }

private:
    template <typename T>
    static double peakOf (const T* left, const T* right, int numSamples) noexcept
    {
        double peak = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            peak = std::max (peak, std::abs (static_cast<double> (left[i])));
            if (right != nullptr)
                peak = std::max (peak, std::abs (static_cast<double> (right[i])));
        }
        return peak;
    }

    bool armed = true;
    double currentGain = 1.0;
    long long counted = 0;
    long long window = 1;
    double releaseCoefficient = 1.0;
    double inputPeak = 0.0, blockPeak = 0.0;
    long long hold = 1, heldFor = 0;
};
} // namespace orvane
