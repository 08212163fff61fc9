#pragma once

#include <juce_core/juce_core.h>

namespace orvane::gui
{
// Reads "gui_controls.json": "knobs" overwrites angle columns of the knob table
// (overrides persist for the process), "vu_per_skin" replaces the whole needle
// geometry table. A missing or malformed file changes nothing.
void applyControlsConfig (const juce::File& controlsFile);

// Same, from JSON text already read.
void applyControlsConfigText (const juce::String& jsonText);
} // namespace orvane::gui
