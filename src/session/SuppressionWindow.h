#pragma once

#include <cstdint>

namespace orvane
{
// One process-wide window after a state restore or preset load during which the
// resulting parameter changes do not count as user edits. Any thread may call these.

// Moves the deadline to now + 250 ms; it never moves earlier.
void extendSuppressionWindow();

bool insideSuppressionWindow();

// Nanoseconds on the steady clock used by the window.
std::int64_t steadyNanoseconds();
} // namespace orvane
