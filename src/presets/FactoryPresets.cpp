/*
 * Holds the built-in preset table and turns it, or the factory preset files when any are found,
 * into the host's program list. Loading a program by index tries the entry's file first and falls
 * back to a table row. The table and the program list are each built once, on first use, and then
 * shared read-only. Applying a row first returns every parameter it does not name to its default,
 * then sets the named ones, notifying the host each time, and leaves the oversampling choice as it
 * is.
 */
#include "presets/FactoryPresets.h"

#include "presets/PresetFiles.h"
#include "presets/PresetTrees.h"

#include <set>

namespace orvane::presets
{
namespace
{
    // Values are plain, in each parameter's own range; applyFactoryPreset converts them to 0..1. A
    // row may name an id that has no parameter in the state: getParameter then returns null and
    // that value is skipped without notice. Row order is the program order when there are no
    // factory files, so inserting a row shifts the index of every later one.
    std::vector<FactoryPreset> buildFactoryTable()
    {
        // Init names a full set of values, while the three Default rows name only the circuit
        // selector, so every other parameter falls back to its default when one of them loads.
        return {
            { "Init",
              { { "input-truerail", 0.0f },
                { "inputtransformer-drive", 50.0f },
                { "subcomp-threshold", 0.0f },
                { "subcomp-xover", 100.0f },
                { "subcomp-attack", 20.0f },
                { "subcomp-release", 250.0f },
                { "subcomp-makeup", 0.0f },
                { "subcomp-parallel", 50.0f },
                { "hfcomp-threshold", 0.0f },
                { "hfcomp-xover", 14000.0f },
                { "hfcomp-release", 250.0f },
                { "hfcomp-makeup", 0.0f },
                { "hfcomp-parallel", 50.0f },
                { "hfcomp-model", 0.0f },
                { "hfsoftclip-threshold", 0.0f },
                { "hfsoftclip-xover", 14000.0f },
                { "hfsoftclip-makeup", 0.0f },
                { "hfsoftclip-parallel", 50.0f },
                { "hfsoftclip-model", 0.0f },
                { "compressor-threshold", 0.0f },
                { "compressor-attack", 20.0f },
                { "compressor-release", 250.0f },
                { "compressor-parallel", 50.0f },
                { "compressor-model", 0.0f },
                { "eq-hi-freq", 12000.0f },
                { "eq-hi-gain", 0.0f },
                { "eq-mid-freq", 4000.0f },
                { "eq-mid-gain", 0.0f },
                { "eq-low-freq", 120.0f },
                { "eq-low-gain", 0.0f },
                { "width-width", 0.0f },
                { "width-space", 0.0f },
                { "width-monosum", 100.0f },
                { "outputtransformer-model", 0.0f },
                { "outputtransformer-drive", 50.0f },
                { "output-autogain", 0.0f },
                { "output-noise-enabled", 1.0f },
                { "subcomp-link", 1.0f },
                { "hfcomp-link", 1.0f },
                { "hfsoftclip-link", 1.0f },
                { "compressor-link", 1.0f } } },

            { "SLL Default", { { "input-circuit-selector", 0.0f } } },
            { "Nevy Default", { { "input-circuit-selector", 1.0f } } },
            { "Amok Default", { { "input-circuit-selector", 2.0f } } },

            { "Gentle Glue",
              { { "input-circuit-selector", 0.0f },
                { "input-truerail", 0.0f },
                { "inputtransformer-drive", 70.0f },
                { "compressor-threshold", -4.0f },
                { "compressor-attack", 30.0f },
                { "compressor-release", 250.0f },
                { "compressor-makeup", 0.5f },
                { "compressor-parallel", 70.0f },
                { "compressor-soft", 1.0f },
                { "compressor-model", 1.0f },
                { "subcomp-threshold", 0.0f },
                { "subcomp-parallel", 0.0f },
                { "hfcomp-threshold", 0.0f },
                { "hfcomp-parallel", 0.0f },
                { "hfsoftclip-threshold", 0.0f },
                { "hfsoftclip-parallel", 0.0f },
                { "output-parallel-mix", 90.0f } } },

            { "Punchy Master",
              { { "input-circuit-selector", 1.0f },
                { "input-truerail", 1.0f },
                { "inputtransformer-drive", 130.0f },
                { "subcomp-threshold", -10.0f },
                { "subcomp-attack", 10.0f },
                { "subcomp-release", 150.0f },
                { "subcomp-makeup", 2.0f },
                { "subcomp-parallel", 90.0f },
                { "subcomp-model", 1.0f },
                { "compressor-threshold", -8.0f },
                { "compressor-attack", 10.0f },
                { "compressor-release", 120.0f },
                { "compressor-makeup", 1.5f },
                { "compressor-parallel", 90.0f },
                { "compressor-model", 1.0f },
                { "outputtransformer-drive", 130.0f } } },

            { "Warm Vintage",
              { { "input-circuit-selector", 2.0f },
                { "input-truerail", 2.0f },
                { "inputtransformer-drive", 140.0f },
                { "filter-highcut", 18000.0f },
                { "compressor-threshold", -6.0f },
                { "compressor-attack", 40.0f },
                { "compressor-release", 300.0f },
                { "compressor-makeup", 1.0f },
                { "compressor-parallel", 80.0f },
                { "compressor-model", 0.0f },
                { "hfsoftclip-threshold", -3.0f },
                { "hfsoftclip-parallel", 80.0f },
                { "hfsoftclip-model", 0.0f },
                { "outputtransformer-drive", 150.0f } } },

            { "Transparent Bus",
              { { "input-circuit-selector", 0.0f },
                { "input-truerail", 0.0f },
                { "inputtransformer-drive", 50.0f },
                { "subcomp-threshold", 0.0f },
                { "subcomp-parallel", 0.0f },
                { "hfcomp-threshold", 0.0f },
                { "hfcomp-parallel", 0.0f },
                { "hfsoftclip-threshold", 0.0f },
                { "hfsoftclip-parallel", 0.0f },
                { "compressor-threshold", -2.0f },
                { "compressor-attack", 50.0f },
                { "compressor-release", 300.0f },
                { "compressor-makeup", 0.0f },
                { "compressor-parallel", 50.0f },
                { "compressor-model", 1.0f },
                { "outputtransformer-drive", 50.0f },
                { "output-parallel-mix", 100.0f } } },
        };
    }
} // namespace

const std::vector<FactoryPreset>& factoryPresets()
{
    // Built on the first call and kept for the life of the process, so the references handed out
    // stay valid.
    static const std::vector<FactoryPreset> table = buildFactoryTable();
    return table;
}

std::vector<ProgramListEntry> buildProgramList (const juce::Array<juce::File>& factoryFiles)
{
    std::vector<ProgramListEntry> programs;

    // When factory files exist they replace the table entirely. Their entries carry tableIndex -1,
    // and the table is then reached only as a fallback in loadProgram.
    if (! factoryFiles.isEmpty())
    {
        for (const auto& file : factoryFiles)
        {
            // readPresetInfo gives an empty name for a file it cannot parse or whose name
            // attribute is empty, so such a file is still listed, under its file name.
            auto name = readPresetInfo (file).name;
            if (name.isEmpty())
                name = file.getFileNameWithoutExtension();

            programs.push_back ({ name, file, -1 });
        }

        return programs;
    }

    const auto& table = factoryPresets();
    for (size_t row = 0; row < table.size(); ++row)
        programs.push_back ({ table[row].name, {}, static_cast<int> (row) });

    return programs;
}

const std::vector<ProgramListEntry>& programList()
{
    // A function-local static is initialised exactly once, even under concurrent first calls.
    static const std::vector<ProgramListEntry> programs = buildProgramList (listFactoryPresets());
    return programs;
}

void loadProgram (juce::AudioProcessorValueTreeState& state, int index)
{
    loadProgram (state, programList(), index);
}

void loadProgram (juce::AudioProcessorValueTreeState& state,
                  const std::vector<ProgramListEntry>& programs,
                  int index)
{
    // A negative or too-large index returns without changing anything, so a stale program number
    // is ignored.
    if (index < 0 || index >= static_cast<int> (programs.size()))
        return;

    const auto& entry = programs[static_cast<size_t> (index)];

    // A table entry holds an empty File, which never exists as a file, so it goes straight to its
    // row. A file that is gone, or that loadPresetFile refuses, falls through as well.
    if (entry.file.existsAsFile() && loadPresetFile (entry.file, state))
        return;

    // A file entry falls back to the row at its own list position. With ten factory files, a
    // failed load of program 3 applies row 3 (Amok Default), while program 9 passes 9, past the
    // eight rows, and nothing changes.
    applyFactoryPreset (state, entry.tableIndex >= 0 ? entry.tableIndex : index);
}

void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, int tableIndex)
{
    const auto& table = factoryPresets();
    if (tableIndex < 0 || tableIndex >= static_cast<int> (table.size()))
        return;

    const auto& preset = table[static_cast<size_t> (tableIndex)];

    // The ids the row names, so the reset loop below skips them and each named parameter is set
    // once, straight to its value.
    std::set<juce::String> named;
    for (const auto& [id, value] : preset.values)
        named.insert (id);

    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Parameters that are not ranged have no default to return to. The oversampling choice
        // keeps what the user picked, across every preset.
        if (ranged == nullptr || ranged->paramID == kOversamplingId || named.count (ranged->paramID) > 0)
            continue;

        // getDefaultValue is already normalised, so it goes to the host as it is.
        ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }

    for (const auto& [id, value] : preset.values)
    {
        // Even a row that names the oversampling id cannot change it.
        if (id == kOversamplingId)
            continue;

        if (auto* parameter = state.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
} // namespace orvane::presets
