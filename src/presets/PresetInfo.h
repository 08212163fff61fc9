#pragma once

#include <juce_core/juce_core.h>

namespace orvane::presets
{
// The descriptive fields of a preset file, as shown in preset lists.
struct PresetInfo
{
    juce::String name;
    juce::String author;
    juce::String category;
    juce::String created;
    int version = 1;
};
} // namespace orvane::presets
