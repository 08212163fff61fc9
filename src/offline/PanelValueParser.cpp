/*
 * Turns typed text into parameter plain values, and plain values back into text, using the
 * editor's knob table so that text reads and prints as the panel shows it. Choice and switch
 * parameters are matched by their type first. Any other parameter must start with a finite number;
 * the editor's value-text parser then reads the number and unit, and the result is checked against
 * the range with a small tolerance. formatActingValue adds the time the compressor really uses
 * when it differs from the setting.
 */
#include "PanelValueParser.h"

#include "gui/controls/CompressorTimes.h"
#include "gui/skin/KnobTable.h"
#include "gui/controls/ValueText.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // Callers treat a null result as a parameter with no knob entry: it has no unit and is
    // formatted as a plain number.
    const gui::KnobEntry* knobFor (const juce::RangedAudioParameter& parameter)
    {
        return gui::findKnobEntry (parameter.getParameterID());
    }

    // The value is 0 whenever ok is false, so callers must check ok before using value.
    PanelValue refuse (const juce::String& why) { return { false, 0.0f, why }; }

    // Splits "18.5 kHz" into the number and the unit text (lower case, spaces removed).
    bool splitNumber (const juce::String& text, double& number, juce::String& unit)
    {
        const auto trimmed = text.trim();
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        number = std::strtod (start, &end);
        // strtod stops at the first character that cannot continue a number, so consuming nothing
        // ("kHz") or giving inf or nan ("1e999") means there is no usable number.
        if (end == start || ! std::isfinite (number))
            return false;
        // For "18.5 kHz", end points at " kHz", which gives the unit "khz".
        unit = juce::String::fromUTF8 (end).removeCharacters (" \t").toLowerCase();
        return true;
    }

    juce::String rangeText (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        return formatPanelValue (parameter, range.start) + " to " + formatPanelValue (parameter, range.end);
    }
} // namespace

// Frequency knobs report "Hz" whatever their suffix is; other knobs report their suffix trimmed; a
// parameter with no knob entry reports an empty unit.
juce::String panelUnit (const juce::RangedAudioParameter& parameter)
{
    if (const auto* knob = knobFor (parameter))
        return knob->isFrequency ? juce::String ("Hz") : knob->unitSuffix.trim();
    return {};
}

juce::String formatPanelValue (const juce::RangedAudioParameter& parameter, float plainValue)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices[juce::jlimit (0, choice->choices.size() - 1, juce::roundToInt (plainValue))];
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return plainValue > 0.5f ? "on" : "off";
    if (const auto* knob = knobFor (parameter))
        return gui::formatKnobValue (*knob, plainValue);
    // With no knob entry, JUCE's own float-to-text conversion is used.
    return juce::String (plainValue);
}

juce::String formatActingValue (const juce::AudioProcessorValueTreeState& state, const juce::RangedAudioParameter& parameter,
                                bool* limited)
{
    const float value = parameter.convertFrom0to1 (parameter.getValue());
    auto text = formatPanelValue (parameter, value);
    // Cleared first so the flag is false on every path that finds no limit.
    if (limited != nullptr)
        *limited = false;
    if (const auto acting = gui::actingCompressorTime (state, parameter.getParameterID(), value))
    {
        const auto actingText = formatPanelValue (parameter, static_cast<float> (*acting));
        // A limit is reported only when it changes the text as shown, so a difference lost in
        // rounding counts as not limited.
        if (actingText != text)
        {
            text << " " << juce::String::fromUTF8 ("\xe2\x86\x92") << " " << actingText;
            if (limited != nullptr)
                *limited = true;
        }
    }
    return text;
}

PanelValue parsePanelValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto id = parameter.getParameterID();
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return refuse ("no value given for " + id);

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Labels are matched without regard to case, and the first match wins; its index is the
        // plain value.
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (trimmed))
                return { true, static_cast<float> (i), {} };
        return refuse ("\"" + trimmed + "\" is not a choice of " + id + " (" + choice->choices.joinIntoString (", ") + ")");
    }

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto word = trimmed.toLowerCase();
        if (word == "on" || word == "true" || word == "yes" || word == "1")
            return { true, 1.0f, {} };
        if (word == "off" || word == "false" || word == "no" || word == "0")
            return { true, 0.0f, {} };
        return refuse ("\"" + trimmed + "\" is not a switch position of " + id + " (on or off)");
    }

    double number = 0.0;
    juce::String unit;
    // This only checks that the text starts with a finite number; the unit is read by
    // parseValueText below.
    if (! splitNumber (trimmed, number, unit))
        return refuse ("\"" + trimmed + "\" is not a number for " + id);

    // The forms the editor's value entry reads ("18k", "250ms", "4:1", a bare "18" on a
    // kilohertz control), read by the editor's own parser so both accept the same text.
    const auto& range = parameter.getNormalisableRange();
    const auto* knob = knobFor (parameter);
    const auto parsed = gui::parseValueText (trimmed, knob != nullptr ? gui::valueUnitFor (*knob) : gui::ValueUnit::none,
                                             range.start, range.end);
    if (! parsed.has_value() || ! std::isfinite (*parsed))
    {
        const auto panel = panelUnit (parameter);
        return refuse ("\"" + trimmed + "\" has the wrong unit for " + id
                       + (panel.isNotEmpty() ? " (it takes " + panel + ")" : juce::String (" (a plain number)")));
    }

    const double value = *parsed;
    // Only the rounding of the number's own digits is forgiven.
    const double slack = 1e-6 * std::max (1.0, std::abs (value));
    if (value < range.start - slack || value > range.end + slack)
        return refuse (trimmed + " is out of range for " + id + " (" + rangeText (parameter) + ")");
    // The clamp puts values accepted inside the slack exactly on the range ends.
    return { true, static_cast<float> (juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value)), {} };
}
} // namespace orvane::render
