#include "SwitchChangeQueue.h"

namespace orvane
{
// Each cell carries a sequence number that says whose turn it is: equal to a
// position, it is free for the producer that claimed that position; one past it, it
// holds a change for the consumer. Producers claim positions with a compare-exchange,
// so several may push at once without a lock.
SwitchChangeQueue::SwitchChangeQueue() noexcept
{
    for (std::size_t i = 0; i < kCapacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool SwitchChangeQueue::push (const Change& change) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);
    for (;;)
    {
        auto& cell = cells[position & (kCapacity - 1)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position);
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.change = change;
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // full
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool SwitchChangeQueue::pop (Change& change) noexcept
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    auto& cell = cells[position & (kCapacity - 1)];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);
    if (static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position + 1) < 0)
        return false; // empty, or a producer is still writing the change
    change = cell.change;
    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    cell.sequence.store (position + kCapacity, std::memory_order_release);
    return true;
}
} // namespace orvane
