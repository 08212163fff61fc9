/*
 * Sets the master switch's fade and hold lengths from the host rate, and at each block start
 * decides whether a fade starts, reverses or continues; process in the header then runs it sample
 * by sample.
 */
#include "MasterSwitchFade.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
void MasterSwitchFade::prepare (double hostRate) noexcept
{
    // At 48 kHz this is 576 samples; at least 1 so the gain step/length never divides by zero.
    length = std::max (1, static_cast<int> (std::lround (kFadeSeconds * hostRate)));
    turnOnHold = std::max (1, static_cast<int> (std::lround (kTurnOnHoldSeconds * hostRate)));
    // A rate change that shortens the fade keeps a running fade inside its new length.
    step = std::min (step, length);
}

void MasterSwitchFade::reset (bool on) noexcept
{
    applied = on;
    current = State::idle;
    step = hold = 0;
}

void MasterSwitchFade::beginBlock (bool wanted) noexcept
{
    if (wanted != applied)
    {
        if (current == State::idle)
        {
            current = State::fadingOut;
            step = 0;
        }
        else if (current == State::fadingIn)
        {
            // Reverse from the point the fade-in reached; a chain still in its unheard
            // settling time turns straight back.
            current = State::fadingOut;
            // A fade-in at step s has gain s/length and a fade-out has 1 - step/length, so length
            // - s keeps the gain where it was: length 576, s 200 becomes 376, still 200/576.
            step = length - step;
            hold = 0;
        }
    }
    else if (current == State::fadingOut)
    {
        current = State::fadingIn;
        step = length - step;
    }
}
} // namespace orvane
