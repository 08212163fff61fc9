#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvane::gui
{
// A rotary model switch: its parameter, its element and the pointer angle (degrees,
// clockwise from straight up) for each choice index.
struct SelectorEntry
{
    juce::String parameterId;
    juce::String element;
    std::vector<float> angles;
};

const std::vector<SelectorEntry>& selectorTable();

// Exact match on the element's short name, or nullptr.
const SelectorEntry* findSelectorEntry (const juce::String& shortName);
} // namespace orvane::gui
