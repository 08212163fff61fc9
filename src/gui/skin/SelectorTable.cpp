/*
 * Holds the fixed table of rotary model switches, built once on first call, and finds rows by
 * element name. Each row's angle list is indexed by choice index. The input circuit selector has
 * three angles and each other switch has four.
 */
#include "gui/skin/SelectorTable.h"

namespace orvane::gui
{
const std::vector<SelectorEntry>& selectorTable()
{
    static const std::vector<SelectorEntry> table {
        { "input-circuit-selector", "input-circuit-selector", { -50.0f, 0.0f, 50.0f } },
        { "filter-model", "filter-model-selector", { -45.0f, 45.0f, 135.0f, -135.0f } },
        { "subcomp-model", "subcomp-model-selector", { -45.0f, 45.0f, 135.0f, -135.0f } },
        { "hfcomp-model", "hfcomp-model-selector", { 45.0f, 135.0f, -135.0f, -45.0f } },
        { "compressor-model", "compressor-model-selector", { -135.0f, -45.0f, 45.0f, 135.0f } },
        { "eq-model", "eq-model-selector", { 45.0f, 135.0f, -135.0f, -45.0f } },
    };
    return table;
}

const SelectorEntry* findSelectorEntry (const juce::String& shortName)
{
    // The lookup matches on element, not on parameter ID, and most elements differ from their IDs
    // by a "-selector" suffix.
    for (const auto& entry : selectorTable())
        if (entry.element == shortName)
            return &entry;
    return nullptr;
}
} // namespace orvane::gui
