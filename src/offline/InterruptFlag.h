#pragma once

#include <atomic>

namespace orvane::render
{
// Ctrl-C (SIGINT) and SIGTERM, turned into a flag that long loops check between blocks,
// so that the program stops at a safe point and removes what it had begun to write
// instead of dying with hidden temporary files beside the outputs. A second signal
// while the first is being handled ends the program at once, as usual.
class InterruptFlag
{
public:
    // Installs the handlers; called once by the program, not by library callers.
    static void installSignalHandlers();

    static bool isRaised() noexcept { return raised().load (std::memory_order_relaxed); }
    static void raise() noexcept { raised().store (true, std::memory_order_relaxed); }
    static void clear() noexcept { raised().store (false, std::memory_order_relaxed); }

    // The exit status of a program stopped by SIGINT, as shells report it.
    static constexpr int kInterruptedStatus = 130;

private:
    static std::atomic<bool>& raised() noexcept;
};
} // namespace orvane::render
