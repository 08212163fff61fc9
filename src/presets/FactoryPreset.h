#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvane::presets
{
// A built-in preset: values in each parameter's own units (choice index, 0/1 for
// switches). Parameters it does not name take their defaults when it is applied.
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};
} // namespace orvane::presets
