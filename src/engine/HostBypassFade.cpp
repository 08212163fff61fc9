/*
 * Moves the host-bypass state once per block from the host's flag and hands out the chain's share
 * per sample through the cycle fadeshape shares with the transitions; beginBlock must run before
 * the block's process so its samples follow the new state.
 */
#include "HostBypassFade.h"

#include "FadeShape.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
void HostBypassFade::prepare (double hostRate) noexcept
{
    // At 48 kHz this gives a 240-sample fade and a 960-sample hold; the floor of 1 keeps the
    // step/length division in the fade shape defined.
    length = std::max (1, static_cast<int> (std::lround (kFadeSeconds * hostRate)));
    holdSamples = std::max (1, static_cast<int> (std::lround (kHoldSeconds * hostRate)));
    reset();
}

void HostBypassFade::reset() noexcept
{
    current = State::active;
    step = hold = 0;
}

void HostBypassFade::beginBlock (bool bypassedByHost) noexcept
{
    if (bypassedByHost)
    {
        switch (current)
        {
            case State::active:
                current = State::fadingOut;
                step = 0;
                break;
            case State::fadingIn:
                // Back from the point the fade-in reached.
                current = State::fadingOut;
                // Mirroring the step keeps the share continuous: with length 240 and the fade-in
                // at step 60, falling(180) equals rising(60).
                step = length - step;
                break;
            case State::holding:
                // The chain was not heard yet.
                current = State::bypassed;
                break;
            case State::fadingOut:
            case State::bypassed:
                break;
        }
    }
    else
    {
        switch (current)
        {
            case State::bypassed:
                current = State::holding;
                hold = holdSamples;
                break;
            case State::fadingOut:
                // The chain never stopped: straight back from where the fade got to.
                current = State::fadingIn;
                step = length - step;
                break;
            case State::active:
            case State::holding:
            case State::fadingIn:
                break;
        }
    }
}

double HostBypassFade::nextChainShare() noexcept
{
    return fadeshape::nextChainShare (current, step, hold, length, State::active, State::bypassed);
}
} // namespace orvane
