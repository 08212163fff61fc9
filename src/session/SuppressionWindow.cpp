/*
 * Keeps one process-wide deadline in steady-clock nanoseconds: extending moves it to now plus 250
 * ms, and the check compares it with now.
 */
#include "SuppressionWindow.h"

#include <atomic>
#include <chrono>

namespace orvane
{
namespace
{
    constexpr std::int64_t kWindowNanoseconds = 250'000'000;
    std::atomic<std::int64_t> deadline { 0 };
} // namespace

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void extendSuppressionWindow()
{
    const auto wanted = steadyNanoseconds() + kWindowNanoseconds;
    auto current = deadline.load();
    // The loop only raises the deadline; once another thread stores a later one, current exceeds
    // wanted and the loop ends.
    while (current < wanted && ! deadline.compare_exchange_weak (current, wanted))
    {
    }
}

bool insideSuppressionWindow()
{
    return steadyNanoseconds() < deadline.load();
}
} // namespace orvane
