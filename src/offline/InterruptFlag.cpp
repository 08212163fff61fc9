#include "InterruptFlag.h"

#include <csignal>

namespace orvane::render
{
namespace
{
    // Only a lock-free atomic store happens inside the handler.
    void onSignal (int)
    {
        InterruptFlag::raise();
    }
} // namespace

std::atomic<bool>& InterruptFlag::raised() noexcept
{
    static std::atomic<bool> flag { false };
    static_assert (std::atomic<bool>::is_always_lock_free);
    return flag;
}

void InterruptFlag::installSignalHandlers()
{
    raised(); // constructed before any signal can arrive
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    // The first signal only raises the flag; a second one takes the default action.
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}
} // namespace orvane::render
