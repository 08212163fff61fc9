#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
// Optional diagnostic log, switched on by the "debug.conf" file. Writing is cheap
// when it is off. Never called from the audio thread.
class DebugLog
{
public:
    enum class Kind { startup, error, gui, param };

    static void write (Kind kind, const juce::String& text);
    static bool isEnabled();
};
} // namespace orvane
