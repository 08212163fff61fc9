#pragma once

#include "DryRing.h"

namespace orvane
{
// Crossfades the host's bypass between the processed output and the input delayed by
// the reported latency, so that neither switching bypass on nor off jumps. Going into
// bypass the chain keeps running until the fade has reached the input; coming out of
// it the chain first runs unheard for a moment, so that what it held from before the
// bypass has left it, then fades in.
class HostBypassFade
{
public:
    enum class State { active, fadingOut, bypassed, holding, fadingIn };

    static constexpr double kFadeSeconds = 0.005;
    static constexpr double kHoldSeconds = 0.02;

    // Lengths from the host rate; back to active with no fade running.
    void prepare (double hostRate) noexcept;
    void reset() noexcept;

    // Start of each host block: whether the host calls it bypassed.
    void beginBlock (bool bypassedByHost) noexcept;

    State state() const noexcept { return current; }
    // Whether the chain must run for this block (anything but fully bypassed).
    bool chainRuns() const noexcept { return current != State::bypassed; }
    bool isActive() const noexcept { return current == State::active; }
    int fadeLength() const noexcept { return length; }
    int holdLength() const noexcept { return holdSamples; }

    // After the chain and its fades: out = g * out + (1 - g) * dry(i, delay), with g
    // the chain's share. right may be null for a mono block.
    template <typename T>
    void process (T* left, T* right, int numSamples, const DryRing& dry, int delay) noexcept
    {
        for (int i = 0; i < numSamples && current != State::active; ++i)
        {
            dry.blend (left, right, i, nextChainShare(), delay);
        }
    }

private:
    double nextChainShare() noexcept;

    State current = State::active;
    int step = 0;
    int hold = 0;
    int length = 1;
    int holdSamples = 1;
};
} // namespace orvane
