#pragma once

#include <cstddef>
#include <vector>

namespace orvane
{
// A short stereo delay that lengthens the chain's own delay to a latency the host was
// told for another factor: a render at a higher factor (shorter delay) lines up with
// the tracks the host compensated for the playback factor.
class LatencyPad
{
public:
    // Allocates for delays of up to maximumDelay samples; no delay until setDelay.
    void prepare (int maximumDelay);
    // A new delay starts from silence.
    void setDelay (int samples) noexcept;
    int delay() const noexcept { return delaySamples; }

    // right may be null for a mono block.
    template <typename T>
    void process (T* left, T* right, int numSamples) noexcept
    {
        if (delaySamples == 0)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto p = static_cast<size_t> (position);
            const double l = ringLeft[p];
            ringLeft[p] = static_cast<double> (left[i]);
            left[i] = static_cast<T> (l);
            if (right != nullptr)
            {
                const double r = ringRight[p];
                ringRight[p] = static_cast<double> (right[i]);
                right[i] = static_cast<T> (r);
            }
            if (++position == delaySamples)
                position = 0;
        }
    }

private:
    std::vector<double> ringLeft, ringRight;
    int delaySamples = 0;
    int position = 0;
};
} // namespace orvane
