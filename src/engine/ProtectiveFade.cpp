/*
 * Sets the two fade lengths, clears state, and starts a requested fade at the next block start.
 */
#include "ProtectiveFade.h"

#include <algorithm>

namespace orvane
{
void ProtectiveFade::prepare (int fadeOutSamples, int fadeInSamples) noexcept
{
    shortLength = std::max (1, fadeOutSamples);
    longLength = std::max (1, fadeInSamples);
    clear();
}

void ProtectiveFade::clear() noexcept
{
    requested.store (false);
    active = false;
    countdown = step = 0;
}

void ProtectiveFade::beginBlock() noexcept
{
    // Taking and clearing the request in one step loses no request from another thread; a request
    // during a running fade restarts it.
    if (! requested.exchange (false, std::memory_order_acq_rel))
        return;
    active = true;
    step = 0;
    countdown = shortLength;
}
} // namespace orvane
