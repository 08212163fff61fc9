#pragma once

#include "session/SoundSession.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::render
{
// Where a render's settings come from, and what is changed on top: one source (the
// defaults, a factory program by name or number, a user preset file or a state file the
// plug-in saved), then "--set" overrides in the panel's units, then the oversampling
// factor and the output gain. applyTo() puts them into a sound session, through the
// same load transaction and state restore the plug-in uses, and says what was wrong
// when they cannot be applied.
class RenderSettings
{
public:
    enum class Source { defaults, program, presetFile, stateFile };

    // The unit every render uses unless a state file or setSeed says otherwise, so that
    // the same settings always give the same file.
    static constexpr std::uint64_t kDefaultSeed = 0x0a7e5eed0a7e5eedULL;

    void useProgram (const juce::String& nameOrNumber) { source = Source::program; program = nameOrNumber; }
    void usePresetFile (const juce::File& file) { source = Source::presetFile; sourceFile = file; }
    void useStateFile (const juce::File& file) { source = Source::stateFile; sourceFile = file; }
    void addOverride (const juce::String& parameterId, const juce::String& panelText) { overrides.emplace_back (parameterId, panelText); }
    // Choice index 0..3 of "output-oversampling" (2x, 4x, 8x, 16x).
    void setOversamplingChoice (int choice) { oversamplingChoice = choice; }
    void setOutputGainDb (double gainDb) { outputGainDb = gainDb; }
    void setSeed (std::uint64_t seed) { explicitSeed = seed; }

    Source getSource() const noexcept { return source; }
    // The factor --oversampling chose, when it did (choice 0..3).
    std::optional<int> getOversamplingChoice() const { return oversamplingChoice; }
    std::optional<double> getOutputGainDb() const { return outputGainDb; }

    // What a render was made with, beyond describe(), so that a report can reproduce it.
    struct Applied
    {
        // Every parameter that differs from what the program, preset, state or defaults
        // gave, as "compressor-ratio 12.0:1 (was 4.0:1)".
        juce::StringArray changes;
        // Compressor times the selected circuit limits, as the panel shows them
        // ("compressor-attack 250 ms → 30 ms"), among those not changed.
        juce::StringArray limitedTimes;
        juce::String seed;        // the unit's seed, hexadecimal as saved
        juce::MemoryBlock state;  // the plug-in's state with every setting, as a host would save it
    };

    // An empty text when everything applied; otherwise the first problem, in words.
    // `applied`, when given, receives what was applied. The session's seed is the unit
    // the render uses: kDefaultSeed, else the state file's, else setSeed's.
    juce::String applyTo (SoundSession& session, Applied* applied = nullptr) const;

    // "program 6 \"Punchy Master\"", "preset file …", "state file …" or "default settings".
    juce::String describe() const;

    // The factory programs as "  1  Init" lines, and the parameters as a table of id,
    // name, range, default and unit.
    static juce::String listPrograms();
    // With "value" as these settings give it, compressor times as the panel shows them.
    juce::String listParameters() const;

    // Index into the program list for a 1-based number or a name (case-insensitive), or -1.
    static int findProgram (const juce::String& nameOrNumber);

private:
    juce::String applySource (SoundSession& session) const;
    juce::String applyChanges (SoundSession& session) const;
    static void describeApplied (SoundSession& session, const std::vector<float>& loaded, Applied& applied);

    Source source = Source::defaults;
    juce::String program;
    juce::File sourceFile;
    std::vector<std::pair<juce::String, juce::String>> overrides;
    std::optional<int> oversamplingChoice;
    std::optional<double> outputGainDb;
    std::optional<std::uint64_t> explicitSeed;
};
} // namespace orvane::render
