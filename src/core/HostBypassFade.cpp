/*
 * Tracks the host bypass as a five-state machine and turns it into a per-sample share of the
 * chain's output. prepare sizes the fade and the hold from the host rate. beginBlock moves the
 * state once per block from the host's bypass flag. nextChainShare advances one sample and returns
 * 1 while active, 0 while bypassed or holding, and a raised-cosine ramp while fading.
 */
#include "HostBypassFade.h"

#include "FadeShape.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
void HostBypassFade::prepare (double hostRate) noexcept
{
    // Both lengths are rounded and never fall below one sample, so the step / length division in
    // fadeshape never divides by zero.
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
                // Reversing keeps the level continuous, because falling at length - s equals
                // rising at s. With length 100 and the fade-in at step 30, the fade-out resumes at
                // step 70 with the same gain.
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
                // After the host lifts the bypass, the chain stays silent for holdSamples samples
                // before the fade-in starts.
                hold = holdSamples;
                break;
            case State::fadingOut:
                // The chain never stopped: straight back from where the fade got to.
                current = State::fadingIn;
                // The same mirror as on the way out, taken from the falling side.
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
    switch (current)
    {
        case State::fadingOut:
        {
            const double g = fadeshape::falling (step, length);
            // The gain is taken before the step advances, so the last value a fade-out returns is
            // at step length - 1. The bypassed state then returns 0.
            if (++step >= length)
                current = State::bypassed;
            return g;
        }
        case State::bypassed:
            return 0.0;
        case State::holding:
            if (hold > 0)
            {
                --hold;
                return 0.0;
            }
            current = State::fadingIn;
            step = 0;
            // The first sample after the hold falls through to the fade-in and returns rising at
            // step 0, which is 0, so there is no jump from the held silence.
            [[fallthrough]];
        case State::fadingIn:
        {
            const double g = fadeshape::rising (step, length);
            if (++step >= length)
                current = State::active;
            return g;
        }
        case State::active:
            break;
    }
    return 1.0;
}
} // namespace orvane
