#pragma once

#include "DryRing.h"

namespace orvane
{
// Crossfades the master switch ("input-enable") between the processed output and the
// undelayed input. Switching off fades to the input in 12 ms; switching on first fades
// between two identical signals (the chain is still off), then lets the chain run
// unheard for 20 ms so it settles, and fades it in over 12 ms. A change back before a
// fade finished reverses it from the point it reached.
class MasterSwitchFade
{
public:
    enum class State { idle, fadingOut, fadingIn };

    static constexpr double kFadeSeconds = 0.012;
    static constexpr double kTurnOnHoldSeconds = 0.02;

    void prepare (double hostRate) noexcept;

    // The applied state, with no fade running.
    void reset (bool on) noexcept;

    // Whether the chain runs: the applied state, which turns over only at the end of a
    // fade-out.
    bool isApplied() const noexcept { return applied; }
    State state() const noexcept { return current; }

    // Start of a block: the switch as the parameter has it now.
    void beginBlock (bool wanted) noexcept;

    // End of a block, after the other fades. right may be null for a mono block.
    template <typename T>
    void process (T* left, T* right, int numSamples, const DryRing& dry) noexcept
    {
        for (int i = 0; i < numSamples && current != State::idle; ++i)
        {
            double g;
            if (current == State::fadingOut)
            {
                g = 1.0 - static_cast<double> (step) / length;
            }
            else if (hold > 0)
            {
                --hold;
                dry.blend (left, right, i, 0.0, 0);
                continue;
            }
            else
            {
                g = static_cast<double> (step) / length;
            }

            dry.blend (left, right, i, g, 0);

            if (++step >= length)
            {
                step = 0;
                if (current == State::fadingIn)
                {
                    current = State::idle;
                    continue;
                }

                applied = ! applied;
                current = State::fadingIn;
                hold = applied ? turnOnHold : 0;
                for (int k = i + 1; k < numSamples; ++k)
                    dry.blend (left, right, k, 0.0, 0);
                return;
            }
        }
    }

private:
    bool applied = true;
    State current = State::idle;
    int step = 0;
    int hold = 0;
    int length = 1;
    int turnOnHold = 1;
};
} // namespace orvane
