/*
 * Turns a ProcessorSettings description into the state of an Orvane7Processor and describes it in
 * text. applyTo runs a fixed order: the default seed, then the chosen source (defaults, factory
 * program, preset file or state file), then an explicit seed, then each override parsed in panel
 * units, then the oversampling choice and the output gain. The first problem stops the sequence
 * and comes back as text. The program lookup, the description and the two listings read the
 * factory program list or a processor's parameters.
 */
#include "ProcessorSettings.h"

#include "PanelValueParser.h"

#include "core/PluginState.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

namespace orvane::render
{
namespace
{
    constexpr const char* kOversamplingId = "output-oversampling";
    constexpr const char* kOutputGainId = "output-gain";
    // State and preset files are a few kilobytes; anything this large is not one.
    constexpr juce::int64 kMaximumSettingsFileBytes = 8 * 1024 * 1024;

    // Values are set in normalised form through the host path. A plain value such as -3 dB is
    // converted by the parameter's own range.
    void setPlain (juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    juce::String fileProblem (const juce::File& file, const juce::String& what)
    {
        if (! file.existsAsFile())
            return what + " not found: " + file.getFullPathName();
        // The size limit refuses huge files before any attempt to read or parse them.
        if (file.getSize() > kMaximumSettingsFileBytes)
            return file.getFullPathName() + " is too large to be " + what;
        return {};
    }
} // namespace

// Digits-only text is a 1-based program number, so "3" gives index 2, while "0" or a number past
// the list gives -1. Any other text must equal a program name, ignoring case, and the first match
// wins.
int ProcessorSettings::findProgram (const juce::String& nameOrNumber)
{
    const auto& programs = presets::programList();
    const auto text = nameOrNumber.trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        const int number = text.getIntValue();
        // isPositiveAndNotGreaterThan lets 0 through, so number > 0 is what excludes it.
        return juce::isPositiveAndNotGreaterThan (number, static_cast<int> (programs.size())) && number > 0 ? number - 1 : -1;
    }
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i].name.equalsIgnoreCase (text))
            return static_cast<int> (i);
    return -1;
}

void ProcessorSettings::applySeed (Orvane7Processor& processor, std::uint64_t seed)
{
    // The seed travels in the saved state; a restore before prepare hands it to every stage.
    juce::MemoryBlock block;
    // The seed is changed by round-tripping the whole state: it is read out, the seed attribute is
    // set, and the state is written back. If the state cannot be parsed, the seed stays as it was.
    processor.getStateInformation (block);
    auto state = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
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
            // The fade is requested before the parameters change, and the message thread is
            // serviced afterwards whether or not the load succeeded.
            processor.requestPresetFade();
            const bool loaded = presets::loadPresetFile (sourceFile, processor.getValueTreeState());
            processor.serviceMessageThread();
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
            // The file is parsed once as a check, so a file that is not a saved state is refused
            // before setStateInformation sees it.
            if (! pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize())).isValid())
                return sourceFile.getFullPathName() + " is not a state saved by Orvane 7";
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            return {};
        }
    }
    return {};
}

juce::String ProcessorSettings::applyTo (Orvane7Processor& processor) const
{
    // The default seed goes in first so every source starts from the same unit. A state file then
    // restores whatever seed it carries. An explicit seed comes after the source and so overrides
    // both.
    applySeed (processor, kDefaultSeed);
    if (auto problem = applySource (processor); problem.isNotEmpty())
        return problem;
    if (explicitSeed.has_value())
        applySeed (processor, *explicitSeed);

    auto& state = processor.getValueTreeState();
    // Overrides apply in the order given, so a later one for the same id wins. An unknown id or an
    // unparsable value ends applyTo with the earlier overrides already set.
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

    // The choice is an index into the oversampling options, so 0 selects 2x. A missing parameter
    // is skipped without an error.
    if (oversamplingChoice.has_value())
        if (auto* parameter = state.getParameter (kOversamplingId))
            setPlain (*parameter, static_cast<float> (*oversamplingChoice));

    if (outputGainDb.has_value())
        if (auto* parameter = state.getParameter (kOutputGainId))
        {
            const auto& range = parameter->getNormalisableRange();
            // The 1e-6 margin accepts a value that matches an end of the range except for
            // rounding, such as a computed 12.0000001.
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
            // An unknown program is described with the text as given, since no name can be looked
            // up.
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

juce::String ProcessorSettings::listParameters()
{
    // A throwaway processor supplies the parameter list. Only parameters with a normalisable range
    // are listed.
    Orvane7Processor processor;
    struct Row { juce::String id, name, range, def, unit; };
    // The header is the first row, so its words count toward the column widths.
    std::vector<Row> rows { { "id", "name", "range", "default", "unit" } };
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto& range = parameter->getNormalisableRange();
            const float def = parameter->convertFrom0to1 (parameter->getDefaultValue());
            Row row { parameter->getParameterID(), parameter->getName (64), {}, formatPanelValue (*parameter, def), panelUnit (*parameter) };
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                row.range = choice->choices.joinIntoString ("|");
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                row.range = "on|off";
            else
                row.range = formatPanelValue (*parameter, range.start) + " .. " + formatPanelValue (*parameter, range.end);
            rows.push_back (row);
        }

    // The unit column is last and not padded, so only four widths are measured.
    size_t widths[4] {};
    for (const auto& row : rows)
    {
        widths[0] = std::max (widths[0], static_cast<size_t> (row.id.length()));
        widths[1] = std::max (widths[1], static_cast<size_t> (row.name.length()));
        widths[2] = std::max (widths[2], static_cast<size_t> (row.range.length()));
        widths[3] = std::max (widths[3], static_cast<size_t> (row.def.length()));
    }
    juce::String text;
    for (const auto& row : rows)
        text << row.id.paddedRight (' ', static_cast<int> (widths[0]) + 2) << row.name.paddedRight (' ', static_cast<int> (widths[1]) + 2)
             << row.range.paddedRight (' ', static_cast<int> (widths[2]) + 2) << row.def.paddedRight (' ', static_cast<int> (widths[3]) + 2)
             << row.unit << "\n";
    return text;
}
} // namespace orvane::render
