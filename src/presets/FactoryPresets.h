#pragma once

#include "presets/FactoryPreset.h"
#include "presets/ProgramListEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orvane::presets
{
// The eight built-in presets, built once per process.
const std::vector<FactoryPreset>& factoryPresets();

// Programs from the given factory files (named by their preset name, else their file
// name), or the built-in table when there are none.
std::vector<ProgramListEntry> buildProgramList (const juce::Array<juce::File>& factoryFiles);

// The host's program list, built from the factory folder on first use and kept for
// the life of the process. Safe to call from several threads at once.
const std::vector<ProgramListEntry>& programList();

// Loads program `index`: its file when that loads, otherwise its built-in row (or
// row `index` for a file entry). Out-of-range indices do nothing.
void loadProgram (juce::AudioProcessorValueTreeState& state, int index);
void loadProgram (juce::AudioProcessorValueTreeState& state,
                  const std::vector<ProgramListEntry>& programs,
                  int index);

// Sets every parameter the row names to its value and every other one to its
// default, notifying the host. The oversampling choice is never touched.
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, int tableIndex);
} // namespace orvane::presets
