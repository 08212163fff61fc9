/*
 * Detects transport jumps by comparing each piece's host position with where the previous piece
 * ended, and sets the length of the fade that follows one.
 */
#include "TransportJumpFade.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
void TransportJumpFade::prepare (double hostRate) noexcept
{
    fadeLength = std::max (1, static_cast<int> (std::lround (kFadeSeconds * hostRate)));
    clear();
}

void TransportJumpFade::clear() noexcept
{
    active = false;
    step = 0;
    forgetPosition();
    lastLength = 0;
}

bool TransportJumpFade::checkPosition (std::int64_t position, int numSamples) noexcept
{
    bool jumped = false;
    if (lastPosition >= 0)
    {
        // The expected start is the last position plus the last length: 1000 and 512 expect 1512,
        // so 3000 is 1488 away, more than 512, a jump.
        const auto distance = position - lastPosition - lastLength;
        if ((distance < 0 ? -distance : distance) > lastLength)
        {
            active = true;
            step = 0;
            jumped = true;
        }
    }
    lastPosition = position;
    lastLength = numSamples;
    return jumped;
}
} // namespace orvane
