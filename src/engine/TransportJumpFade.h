#pragma once

#include <cstdint>

namespace orvane
{
// Fades the output in over 5 ms after the host's transport jumped (a loop back, a
// locate), so the discontinuity in the audio does not click: sample k after the jump
// is multiplied by k / length, the first one is silent.
class TransportJumpFade
{
public:
    static constexpr double kFadeSeconds = 0.005;

    void prepare (double hostRate) noexcept;

    // Stops a running fade and forgets the last position.
    void clear() noexcept;
    void forgetPosition() noexcept { lastPosition = -1; }

    // Start of a piece: where the host says the piece starts, in samples, and its
    // length. A jump is a position further from the expected one than a piece long;
    // true when this one jumped (the fade starts over).
    bool checkPosition (std::int64_t position, int numSamples) noexcept;

    bool isActive() const noexcept { return active; }
    int length() const noexcept { return fadeLength; }

    // right may be null for a mono block.
    template <typename T>
    void process (T* left, T* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples && active; ++i)
        {
            const double g = static_cast<double> (step) / fadeLength;
            left[i] = static_cast<T> (static_cast<double> (left[i]) * g);
            if (right != nullptr)
                right[i] = static_cast<T> (static_cast<double> (right[i]) * g);
            if (++step >= fadeLength)
                active = false;
        }
    }

private:
    std::int64_t lastPosition = -1;
    std::int64_t lastLength = 0;
    bool active = false;
    int step = 0;
    int fadeLength = 1;
};
} // namespace orvane
