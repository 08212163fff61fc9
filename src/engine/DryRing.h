#pragma once

#include <algorithm>
#include <vector>

namespace orvane
{
// A copy of the unprocessed input, long enough to be read back delayed by the
// plug-in's latency: the dry signal that transitions and bypass fall back to.
class DryRing
{
public:
    // Allocates for blocks of up to maximumBlockLength samples; zeroes the ring.
    void prepare (int maximumBlockLength);
    void clear();

    // Writes one block; the right channel may be null (mono).
    template <typename T>
    void write (const T* left, const T* right, int numSamples)
    {
        blockStart = writePosition;
        if (right == nullptr)
            right = left;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto p = static_cast<size_t> ((writePosition + i) & mask);
            ringLeft[p] = static_cast<double> (left[i]);
            ringRight[p] = static_cast<double> (right[i]);
        }
        writePosition = (writePosition + numSamples) & mask;
    }

    // The dry sample at block offset i, delayed by `delay` samples.
    double left (int i, int delay) const noexcept { return ringLeft[static_cast<size_t> ((blockStart + i - delay) & mask)]; }
    double right (int i, int delay) const noexcept { return ringRight[static_cast<size_t> ((blockStart + i - delay) & mask)]; }

    // Sample i of a block crossfaded with the input `delay` samples earlier: the block
    // keeps the share g. right may be null for a mono block.
    template <typename T>
    void blend (T* left, T* right, int i, double g, int delay) const noexcept
    {
        left[i] = static_cast<T> (g * static_cast<double> (left[i]) + (1.0 - g) * this->left (i, delay));
        if (right != nullptr)
            right[i] = static_cast<T> (g * static_cast<double> (right[i]) + (1.0 - g) * this->right (i, delay));
    }

    int size() const noexcept { return mask + 1; }

private:
    std::vector<double> ringLeft, ringRight;
    int writePosition = 0;
    int blockStart = 0;
    int mask = 0;
};
} // namespace orvane
