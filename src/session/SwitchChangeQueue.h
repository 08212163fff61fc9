#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvane
{
// A bounded, lock-free queue of switch changes made off the message thread (host
// automation on the audio thread, a host's parameter thread), kept in the order they
// were made. Any number of threads may push; one thread (the message thread) pops.
// Nothing allocates: the cells live in the object.
class SwitchChangeQueue
{
public:
    struct Change
    {
        int switchIndex = 0;
        bool wasOn = false; // the switch before this change
        bool isOn = false;  // the switch after it
    };

    static constexpr std::size_t kCapacity = 256;

    SwitchChangeQueue() noexcept;

    // False when the queue is full; the change is then lost to the queue.
    bool push (const Change& change) noexcept;
    // False when nothing is waiting.
    bool pop (Change& change) noexcept;

private:
    static_assert ((kCapacity & (kCapacity - 1)) == 0, "capacity must be a power of two");

    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Change change;
    };

    std::array<Cell, kCapacity> cells;
    std::atomic<std::size_t> enqueuePosition { 0 };
    std::atomic<std::size_t> dequeuePosition { 0 };
};
} // namespace orvane
