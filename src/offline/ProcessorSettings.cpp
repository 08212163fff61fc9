/*
 * Prepares an Orvane7Processor for an offline render. applyTo sets the default seed, loads the
 * chosen source (defaults, factory program, preset file or saved state), applies an explicit seed
 * if one was given, then applies parameter overrides and the oversampling and output-gain options.
 * Each step returns an error text that is empty on success, and the first error ends the chain. If
 * asked, it records which values changed relative to the loaded source, together with the final
 * state and seed. describe, listPrograms and listParameters build the text the command line
 * prints.
 */
#include "ProcessorSettings.h"

#include "PanelValueParser.h"

#include "session/PluginState.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

namespace orvane::render
{
namespace
{
    // If the state has no parameter with one of these IDs, the matching option is skipped without
    // an error.
    constexpr const char* kOversamplingId = "output-oversampling";
    constexpr const char* kOutputGainId = "output-gain";
    // State and preset files are a few kilobytes; anything this large is not one.
    constexpr juce::int64 kMaximumSettingsFileBytes = 8 * 1024 * 1024;

    void setPlain (juce::RangedAudioParameter& parameter, float plainValue)
    {
        // The plain value goes through the parameter's range to 0..1, and the change is sent with
        // notification.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    // Checks in this order: folder, missing, too large. An empty result means the file may be
    // read.
    juce::String fileProblem (const juce::File& file, const juce::String& what)
    {
        if (file.isDirectory())
            return file.getFullPathName() + " is a folder, not a " + what;
        if (! file.existsAsFile())
            return what + " not found: " + file.getFullPathName();
        if (file.getSize() > kMaximumSettingsFileBytes)
            return file.getFullPathName() + " is too large to be " + what;
        return {};
    }
} // namespace

// Returns a 0-based program index, or -1 when nothing matches.
int ProcessorSettings::findProgram (const juce::String& nameOrNumber)
{
    const auto& programs = presets::programList();
    const auto text = nameOrNumber.trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        const int number = text.getIntValue();
        // A number is 1-based: "3" gives index 2, while "0" or a number past the list gives -1.
        // The extra number > 0 is needed because isPositiveAndNotGreaterThan accepts 0.
        return juce::isPositiveAndNotGreaterThan (number, static_cast<int> (programs.size())) && number > 0 ? number - 1 : -1;
    }
    // Text that is not all digits, including "-3", is matched as a name without regard to case.
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i].name.equalsIgnoreCase (text))
            return static_cast<int> (i);
    return -1;
}

void ProcessorSettings::applySeed (Orvane7Processor& processor, std::uint64_t seed)
{
    // The seed travels in the saved state; a restore before prepare hands it to every stage.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto state = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
    // If the state does not read back as a valid tree, the seed is left as it was and no error is
    // given.
    if (! state.isValid())
        return;
    state.setProperty (pluginstate::kSeedAttribute, pluginstate::seedToText (seed), nullptr);
    juce::MemoryBlock withSeed;
    pluginstate::writeBlock (state, withSeed);
    processor.setStateInformation (withSeed.getData(), static_cast<int> (withSeed.getSize()));
}

juce::String ProcessorSettings::applySource (Orvane7Processor& processor) const
{
    switch (source)
    {
        case Source::defaults:
            return {};

        case Source::program:
        {
            const int index = findProgram (program);
            if (index < 0)
                return "unknown program \"" + program + "\" (--list-programs shows them)";
            processor.setCurrentProgram (index);
            // Switch overrides that follow act as they would on the panel.
            processor.serviceMessageThread();
            return {};
        }

        case Source::presetFile:
        {
            if (auto problem = fileProblem (sourceFile, "preset file"); problem.isNotEmpty())
                return problem;
            processor.requestPresetFade();
            const bool loaded = presets::loadPresetFile (sourceFile, processor.getValueTreeState());
            processor.serviceMessageThread();
            // Load failure is reported only after pending message-thread work has been serviced.
            if (! loaded)
                return sourceFile.getFullPathName() + " is not an Orvane 7 preset file";
            return {};
        }

        case Source::stateFile:
        {
            if (auto problem = fileProblem (sourceFile, "state file"); problem.isNotEmpty())
                return problem;
            juce::MemoryBlock block;
            if (! sourceFile.loadFileAsData (block))
                return "cannot read the state file " + sourceFile.getFullPathName();
            // The block must parse as a valid state before the processor sees it, so a file
            // holding other data is refused.
            if (! pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize())).isValid())
                return sourceFile.getFullPathName() + " is not a state saved by Orvane 7";
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            return {};
        }
    }
    return {};
}

juce::String ProcessorSettings::applyTo (Orvane7Processor& processor, Applied* applied) const
{
    // The default seed goes first so every source starts from the same seed. A loaded state may
    // replace it, and an explicit seed, applied after the source, wins over both.
    applySeed (processor, kDefaultSeed);
    if (auto problem = applySource (processor); problem.isNotEmpty())
        return problem;
    if (explicitSeed.has_value())
        applySeed (processor, *explicitSeed);

    // Normalised values after the source and before the overrides, so describeApplied can tell
    // what the overrides changed.
    std::vector<float> loaded;
    for (auto* p : processor.getParameters())
        loaded.push_back (p->getValue());

    if (auto problem = applyChanges (processor); problem.isNotEmpty())
        return problem;
    if (applied != nullptr)
        describeApplied (processor, loaded, *applied);
    return {};
}

void ProcessorSettings::describeApplied (Orvane7Processor& processor, const std::vector<float>& loaded, Applied& applied)
{
    const auto& state = processor.getValueTreeState();
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        if (parameter == nullptr)
            continue;
        bool limited = false;
        const auto now = formatActingValue (state, *parameter, &limited);
        const auto id = parameter->getParameterID();
        // The loaded values are compared exactly, by position in the same parameter list. An
        // override equal to the loaded value is not listed as a change; an unchanged time that the
        // circuit limits goes into limitedTimes.
        if (parameter->getValue() != loaded[static_cast<size_t> (i)])
            applied.changes.add (id + " " + now + " (was " + formatPanelValue (*parameter, parameter->convertFrom0to1 (loaded[static_cast<size_t> (i)])) + ")");
        else if (limited)
            applied.limitedTimes.add (id + " " + now);
    }

    applied.state.reset();
    // applied.state receives the processor's full final state, and the seed is read back from it,
    // so the reported seed is the one in effect.
    processor.getStateInformation (applied.state);
    const auto tree = pluginstate::readBlock (applied.state.getData(), static_cast<int> (applied.state.getSize()));
    applied.seed = tree.getProperty (pluginstate::kSeedAttribute).toString();
}

juce::String ProcessorSettings::applyChanges (Orvane7Processor& processor) const
{
    auto& state = processor.getValueTreeState();
    // Overrides are applied in the order stored. The first unknown ID or refused value stops the
    // loop, but earlier overrides stay set on the processor.
    for (const auto& [id, text] : overrides)
    {
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter \"" + id + "\" (--list-parameters shows them)";
        const auto parsed = parsePanelValue (*parameter, text);
        if (! parsed.ok)
            return parsed.error;
        setPlain (*parameter, parsed.value);
    }

    if (oversamplingChoice.has_value())
        if (auto* parameter = state.getParameter (kOversamplingId))
            setPlain (*parameter, static_cast<float> (*oversamplingChoice));

    if (outputGainDb.has_value())
        if (auto* parameter = state.getParameter (kOutputGainId))
        {
            const auto& range = parameter->getNormalisableRange();
            // Gain outside the range (with 1e-6 tolerance) is refused rather than clamped, and the
            // message shows one decimal place.
            if (*outputGainDb < range.start - 1e-6 || *outputGainDb > range.end + 1e-6)
                return "output gain " + juce::String (*outputGainDb, 1) + " dB is beyond the output-gain range ("
                       + juce::String (range.start, 1) + " to " + juce::String (range.end, 1) + " dB)";
            setPlain (*parameter, static_cast<float> (*outputGainDb));
        }
    return {};
}

juce::String ProcessorSettings::describe() const
{
    switch (source)
    {
        case Source::defaults: return "default settings";
        case Source::program:
        {
            const int index = findProgram (program);
            // An unknown program is still named by the text given.
            return index < 0 ? "program " + program
                             : "program " + juce::String (index + 1) + " \"" + presets::programList()[static_cast<size_t> (index)].name + "\"";
        }
        case Source::presetFile: return "preset " + sourceFile.getFileName();
        case Source::stateFile: return "state " + sourceFile.getFileName();
    }
    return {};
}

juce::String ProcessorSettings::listPrograms()
{
    juce::String text;
    const auto& programs = presets::programList();
    for (size_t i = 0; i < programs.size(); ++i)
        text << juce::String (static_cast<int> (i) + 1).paddedLeft (' ', 3) << "  " << programs[i].name << "\n";
    return text;
}

juce::String ProcessorSettings::listParameters() const
{
    // A fresh processor set up with these settings, so the value column shows what a render would
    // use; a setup error becomes the listing.
    Orvane7Processor processor;
    if (auto problem = applyTo (processor); problem.isNotEmpty())
        return problem + "\n";
    struct Row { juce::String id, name, range, def, value, unit; };
    // The header row is counted in the column widths too.
    std::vector<Row> rows { { "id", "name", "range", "default", "value", "unit" } };
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto& range = parameter->getNormalisableRange();
            const float def = parameter->convertFrom0to1 (parameter->getDefaultValue());
            Row row { parameter->getParameterID(), parameter->getName (64), {}, formatPanelValue (*parameter, def),
                      formatActingValue (processor.getValueTreeState(), *parameter), panelUnit (*parameter) };
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                row.range = choice->choices.joinIntoString ("|");
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                row.range = "on|off";
            else
                row.range = formatPanelValue (*parameter, range.start) + " .. " + formatPanelValue (*parameter, range.end);
            rows.push_back (row);
        }

    // Widths cover the first five columns; unit is last and is not padded. Each column is padded
    // to its widest cell plus 2, so a widest id of 18 gives 20 characters.
    int widths[5] {};
    for (const auto& row : rows)
    {
        int column = 0;
        for (const auto* cell : { &row.id, &row.name, &row.range, &row.def, &row.value })
            widths[column] = std::max (widths[column], cell->length()), ++column;
    }
    juce::String text;
    for (const auto& row : rows)
    {
        int column = 0;
        for (const auto* cell : { &row.id, &row.name, &row.range, &row.def, &row.value })
            text << cell->paddedRight (' ', widths[column++] + 2);
        text << row.unit << "\n";
    }
    return text;
}
} // namespace orvane::render
