#pragma once

#include <atomic>
#include <cmath>

namespace orvane
{
// A short fade-out followed by a slow linear fade-in, requested from any thread and
// started by the audio thread at the next block. The processor keeps two: the reset
// fade around a state restore (1.5 ms out, 300 ms in) and the preset fade around a
// preset or program load (at most 8 samples out, 40 ms in).
class ProtectiveFade
{
public:
    // Lengths in samples, each at least 1. Clears a running fade and any request.
    void prepare (int fadeOutSamples, int fadeInSamples) noexcept;
    void clear() noexcept;

    // Any thread.
    void request() noexcept { requested.store (true, std::memory_order_release); }
    bool isRequested() const noexcept { return requested.load (std::memory_order_acquire); }

    // Audio thread, start of a block: a request (re)starts the fade.
    void beginBlock() noexcept;

    bool isActive() const noexcept { return active; }
    int fadeOutLength() const noexcept { return shortLength; }
    int fadeInLength() const noexcept { return longLength; }

    // right may be null for a mono block.
    template <typename T>
    void process (T* left, T* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && active; ++i)
        {
            double g;
            if (countdown >= 1)
            {
                g = 0.5 * (1.0 - std::cos (static_cast<double> (countdown) / shortLength * kPi));
                --countdown;
            }
            else
            {
                g = static_cast<double> (step) / longLength;
                if (++step >= longLength)
                    active = false;
            }
            left[i] = static_cast<T> (static_cast<double> (left[i]) * g);
            if (right != nullptr)
                right[i] = static_cast<T> (static_cast<double> (right[i]) * g);
        }
    }

private:
    static constexpr double kPi = 3.14159265358979323846;

    std::atomic<bool> requested { false };
    bool active = false;
    int countdown = 0;
    int step = 0;
    int shortLength = 1;
    int longLength = 1;
};
} // namespace orvane
