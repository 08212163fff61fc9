/*
 * Logging is switched off here: isEnabled always reports false and write ignores both its
 * arguments.
 */
#include "DebugLog.h"

namespace orvane
{
bool DebugLog::isEnabled() { return false; }

void DebugLog::write (Kind, const juce::String&) {}
} // namespace orvane
