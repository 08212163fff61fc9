#pragma once

#include <algorithm>
#include <cmath>

namespace orvane
{
// The raised-cosine shape every crossfade between the chain and the dry signal uses:
// the chain's share at `step` of a fade `length` steps long, past the end held at 0
// (falling) or 1 (rising).
namespace fadeshape
{
    inline constexpr double kPi = 3.14159265358979323846;

    inline double falling (int step, int length) noexcept
    {
        return 0.5 * (1.0 + std::cos (std::min (static_cast<double> (step) / length, 1.0) * kPi));
    }

    inline double rising (int step, int length) noexcept
    {
        return 0.5 * (1.0 - std::cos (std::min (static_cast<double> (step) / length, 1.0) * kPi));
    }

    // One sample of the cycle both the transitions and the host bypass run: fade out to
    // `rested`, stay there until the owner moves on, hold unheard, fade back in to
    // `whole`. State is the owner's enum; it names fadingOut, holding and fadingIn.
    template <typename State>
    double nextChainShare (State& current, int& step, int& hold, int length, State whole, State rested) noexcept
    {
        if (current == State::fadingOut)
        {
            const double g = falling (step, length);
            if (++step >= length)
                current = rested;
            return g;
        }
        if (current == rested)
            return 0.0;
        if (current == State::holding)
        {
            if (hold > 0)
            {
                --hold;
                return 0.0;
            }
            current = State::fadingIn;
            step = 0;
        }
        if (current == State::fadingIn)
        {
            const double g = rising (step, length);
            if (++step >= length)
                current = whole;
            return g;
        }
        return 1.0;
    }
} // namespace fadeshape
} // namespace orvane
