#pragma once

#include <juce_core/juce_core.h>

namespace orvane::presets
{
// One host program: a shipped preset file, or a row of the built-in table.
struct ProgramListEntry
{
    juce::String name;
    juce::File file;     // empty for built-in rows
    int tableIndex = -1; // -1 for file entries
};
} // namespace orvane::presets
