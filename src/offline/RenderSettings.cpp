/*
 * Turns a RenderSettings into a configured SoundSession, and describes settings as text. applyTo
 * fixes the order of steps: set the default seed, apply the source, apply an explicit seed, take a
 * snapshot of every normalised parameter value, apply the overrides, oversampling and output gain,
 * then compare against the snapshot. The first problem stops the sequence and comes back as text,
 * leaving the session with whatever earlier steps already set. findProgram is shared by program
 * loading and describe. listParameters builds its own session so that it can show the values the
 * settings give.
 */
#include "RenderSettings.h"

#include "PanelValueParser.h"

#include "session/PluginState.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

namespace orvane::render
{
namespace
{
    // Parameter IDs that are set directly from setOversamplingChoice and setOutputGainDb rather
    // than through the "--set" overrides.
    constexpr const char* kOversamplingId = "output-oversampling";
    constexpr const char* kOutputGainId = "output-gain";
    // State and preset files are a few kilobytes; anything this large is not one.
    constexpr juce::int64 kMaximumSettingsFileBytes = 8 * 1024 * 1024;

    // Parameters hold normalised 0..1 values, so a value in the parameter's own units (dB, a
    // choice index) is mapped through its range before it is set.
    void setPlain (juce::RangedAudioParameter& parameter, float plainValue)
    {
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    // Checks in order: a folder, a missing file, then a file over 8 MiB. An empty result means the
    // file passed all three checks.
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

// Text made only of digits is taken as a 1-based number: "6" gives index 5, while "0" or a number
// past the list's end gives -1. Any other text, such as "+3" or "3.0", is matched against names
// after trimming, ignoring case. A program whose name is all digits can therefore only be chosen
// by number.
int RenderSettings::findProgram (const juce::String& nameOrNumber)
{
    const auto& programs = presets::programList();
    const auto text = nameOrNumber.trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789"))
    {
        const int number = text.getIntValue();
        // isPositiveAndNotGreaterThan also accepts 0, hence the extra number > 0.
        return juce::isPositiveAndNotGreaterThan (number, static_cast<int> (programs.size())) && number > 0 ? number - 1 : -1;
    }
    for (size_t i = 0; i < programs.size(); ++i)
        if (programs[i].name.equalsIgnoreCase (text))
            return static_cast<int> (i);
    return -1;
}

// Loads the settings' single source into the session. It returns the first problem in words, or
// empty text; the defaults source changes nothing.
juce::String RenderSettings::applySource (SoundSession& session) const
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
            // As a host's program change: the label stays as it was.
            session.getSwitcher().loadProgram (index);
            return {};
        }

        case Source::presetFile:
        {
            // The file checks run before loading, so a missing, folder or oversized file gets its
            // own message instead of "not a preset file".
            if (auto problem = fileProblem (sourceFile, "preset file"); problem.isNotEmpty())
                return problem;
            if (! session.getSwitcher().loadPresetFile (sourceFile))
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
            // The whole file is parsed at once. The 8 MiB size limit keeps its size within int
            // range for the cast.
            const auto state = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
            if (! state.isValid())
                return sourceFile.getFullPathName() + " is not a state saved by Orvane 7";
            session.restoreState (state);
            return {};
        }
    }
    return {};
}

// The default seed is set before the source, so a source that sets the seed replaces it. The
// explicit seed is set after, so setSeed wins over both.
juce::String RenderSettings::applyTo (SoundSession& session, Applied* applied) const
{
    session.setUnitSeed (kDefaultSeed);
    if (auto problem = applySource (session); problem.isNotEmpty())
        return problem;
    if (explicitSeed.has_value())
        session.setUnitSeed (*explicitSeed);

    // The snapshot is taken after the source but before the changes, so describeApplied reports
    // only what the overrides, oversampling and gain changed relative to the program, preset,
    // state or defaults.
    std::vector<float> loaded;
    for (auto* p : session.getParameterList())
        loaded.push_back (p->getValue());

    if (auto problem = applyChanges (session); problem.isNotEmpty())
        return problem;
    if (applied != nullptr)
        describeApplied (session, loaded, *applied);
    return {};
}

// Compares each normalised value exactly against the snapshot taken by applyTo. This relies on the
// parameter list keeping the same order and size. A changed parameter is listed with its acting
// value now and its old value in panel units; an unchanged one goes to limitedTimes only when
// formatActingValue flags it as limited. Parameters that are not RangedAudioParameter are skipped.
void RenderSettings::describeApplied (SoundSession& session, const std::vector<float>& loaded, Applied& applied)
{
    const auto& state = session.getParameters();
    const auto& parameters = session.getParameterList();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        if (parameter == nullptr)
            continue;
        bool limited = false;
        const auto now = formatActingValue (state, *parameter, &limited);
        const auto id = parameter->getParameterID();
        if (parameter->getValue() != loaded[static_cast<size_t> (i)])
            applied.changes.add (id + " " + now + " (was " + formatPanelValue (*parameter, parameter->convertFrom0to1 (loaded[static_cast<size_t> (i)])) + ")");
        else if (limited)
            applied.limitedTimes.add (id + " " + now);
    }

    // Cleared first so that the block holds only this state.
    applied.state.reset();
    session.writeState (applied.state);
    applied.seed = pluginstate::seedToText (session.getUnitSeed());
}

// Overrides apply in the order they were added, so a later "--set" for the same id wins. An
// unknown id or a parse error stops at once. Oversampling and output gain are skipped without
// error when the session has no parameter with that id.
juce::String RenderSettings::applyChanges (SoundSession& session) const
{
    auto& state = session.getParameters();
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
            // Out-of-range gain is rejected rather than clamped. The 1e-6 tolerance still accepts
            // a value at either end after double-to-float rounding.
            if (*outputGainDb < range.start - 1e-6 || *outputGainDb > range.end + 1e-6)
                return "output gain " + juce::String (*outputGainDb, 1) + " dB is beyond the output-gain range ("
                       + juce::String (range.start, 1) + " to " + juce::String (range.end, 1) + " dB)";
            setPlain (*parameter, static_cast<float> (*outputGainDb));
        }
    return {};
}

// Unlike applySource, this never fails: an unknown program is shown as the text the user typed.
juce::String RenderSettings::describe() const
{
    switch (source)
    {
        case Source::defaults: return "default settings";
        case Source::program:
        {
            const int index = findProgram (program);
            return index < 0 ? "program " + program
                             : "program " + juce::String (index + 1) + " \"" + presets::programList()[static_cast<size_t> (index)].name + "\"";
        }
        case Source::presetFile: return "preset " + sourceFile.getFileName();
        case Source::stateFile: return "state " + sourceFile.getFileName();
    }
    return {};
}

// The 1-based numbers are right-aligned in three characters, followed by two spaces and the name.
juce::String RenderSettings::listPrograms()
{
    juce::String text;
    const auto& programs = presets::programList();
    for (size_t i = 0; i < programs.size(); ++i)
        text << juce::String (static_cast<int> (i) + 1).paddedLeft (' ', 3) << "  " << programs[i].name << "\n";
    return text;
}

// Applies the settings to a fresh session so that the value column shows what they give. If
// applying fails, the problem text is returned instead of the table. The range column shows the
// choices joined by "|" for choice parameters, "on|off" for booleans, and the formatted start and
// end otherwise.
juce::String RenderSettings::listParameters() const
{
    SoundSession session;
    if (auto problem = applyTo (session); problem.isNotEmpty())
        return problem + "\n";
    struct Row { juce::String id, name, range, def, value, unit; };
    std::vector<Row> rows { { "id", "name", "range", "default", "value", "unit" } };
    for (auto* p : session.getParameterList())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto& range = parameter->getNormalisableRange();
            const float def = parameter->convertFrom0to1 (parameter->getDefaultValue());
            Row row { parameter->getParameterID(), parameter->getName (64), {}, formatPanelValue (*parameter, def),
                      formatActingValue (session.getParameters(), *parameter), panelUnit (*parameter) };
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                row.range = choice->choices.joinIntoString ("|");
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                row.range = "on|off";
            else
                row.range = formatPanelValue (*parameter, range.start) + " .. " + formatPanelValue (*parameter, range.end);
            rows.push_back (row);
        }

    // Column widths are measured over every row, the header row included. Each of the five columns
    // is padded to its widest cell plus two spaces, and the unit goes last without padding.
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
