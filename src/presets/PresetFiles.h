#pragma once

#include "presets/PresetFolders.h"
#include "presets/PresetInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::presets
{
// Defaults (empty name, version 1) unless the file is a readable preset.
PresetInfo readPresetInfo (const juce::File& file);

// Replaces characters that are not allowed in file names with '_', trims white
// space, and falls back to "Untitled".
juce::String sanitisePresetName (const juce::String& name);

// Writes <folder>/<sanitised name>.orv7preset, overwriting a file of that name and
// creating the folder when needed. Returns the file, or an empty File on failure.
juce::File saveUserPreset (const juce::String& name,
                           const juce::String& category,
                           juce::AudioProcessorValueTreeState& state,
                           const juce::String& author,
                           const juce::File& folder = userPresetFolder());

// Writes the current parameter state as a preset document. An empty "created" text
// stamps the current local time.
bool writePresetFile (const juce::File& file,
                      const juce::String& name,
                      const juce::String& category,
                      juce::AudioProcessorValueTreeState& state,
                      const juce::String& author,
                      const juce::String& created);

// Replaces the parameter state with a loaded tree, leaves every parameter at exactly
// the value the tree holds and tells the host every value. The value tree state alone
// would keep a switch the host left at 0.62 there when the tree says 1 (both read as
// on), and say nothing of a parameter whose plain value did not change, so a host
// reading the parameters back would not see what was loaded.
void replaceParameterState (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& tree);

// The settings a preset file holds, values made finite; an invalid tree (the reason
// logged) when the file is not a readable preset of this plug-in or of a newer format.
juce::ValueTree readPresetState (const juce::File& file);

// Replaces the parameter state with a preset's settings, keeping the personal preferences.
void applyPresetState (const juce::ValueTree& presetState, juce::AudioProcessorValueTreeState& state);

// Replaces the parameter state with the preset's, keeping the personal preferences.
// On failure nothing changes.
bool loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state);
} // namespace orvane::presets
