#pragma once

#include <juce_core/juce_core.h>

namespace orvane::presets
{
inline constexpr const char* kPresetExtension = ".orv7preset";

juce::File factoryPresetFolder();

// <user application data>/Orvane 7/presets/user. On Linux the application data
// folder follows XDG_CONFIG_HOME.
juce::File userPresetFolder();

// Every preset file in the folder and its sub-folders (symbolic links followed, each
// real folder visited once), sorted by name without extension, case-insensitively.
// A folder that does not exist gives an empty list.
juce::Array<juce::File> listPresetFolder (const juce::File& folder);

juce::Array<juce::File> listFactoryPresets();
juce::Array<juce::File> listUserPresets();
} // namespace orvane::presets
