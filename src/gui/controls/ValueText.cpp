/*
 * Turns typed text into parameter values. splitNumber takes a leading number off the text.
 * parseValueText checks the rest against the unit the knob's entry implies and converts seconds or
 * kilohertz. parseParameterValueText chooses the path by parameter type and clamps the result to
 * the parameter's range. Choice parameters match a choice name, switches accept on/off words, and
 * other parameters go through the knob's unit; text that cannot be read gives an empty optional.
 */
#include "gui/controls/ValueText.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
struct NumberAndSuffix
{
    double number = 0.0;
    juce::String suffix;
};

// A leading signed decimal number ("-3", ".5", "+12.25") and whatever follows it.
std::optional<NumberAndSuffix> splitNumber (juce::String text)
{
    // Normalising first makes "-3,5 dB" and "−3.5db" both read as -3.5 with suffix "db", so
    // suffixes are compared in lower case.
    text = text.replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-") // typographic minus
               .replaceCharacter (',', '.')
               .removeCharacters (" \t")
               .toLowerCase();

    int i = 0;
    const auto length = text.length();
    if (i < length && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Only one point is accepted, and a second ends the number: "1.2.3" gives 1.2 with suffix
    // ".3", which every unit then rejects.
    int digits = 0, points = 0;
    while (i < length)
    {
        const auto c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && points == 0)
            ++points;
        else
            break;
        ++i;
    }
    // A sign or point alone, like "-" or ".", is not a number.
    if (digits == 0)
        return std::nullopt;

    const auto number = text.substring (0, i).getDoubleValue();
    // A number that does not come out finite is refused.
    if (! std::isfinite (number))
        return std::nullopt;
    return NumberAndSuffix { number, text.substring (i) };
}

bool inside (double value, double start, double end)
{
    // An empty or reversed range contains nothing.
    return end > start && value >= start && value <= end;
}
} // namespace

ValueUnit valueUnitFor (const KnobEntry& knob)
{
    // A frequency knob reads as hertz whatever its suffix.
    if (knob.isFrequency)
        return ValueUnit::hertz;
    const auto unit = knob.unitSuffix.trim();
    if (unit == "dB")
        return ValueUnit::decibels;
    if (unit == "%")
        return ValueUnit::percent;
    if (unit == "ms")
        return ValueUnit::milliseconds;
    if (unit == ":1")
        return ValueUnit::ratio;
    return ValueUnit::none;
}

std::optional<double> parseValueText (const juce::String& text, ValueUnit unit, double rangeStart, double rangeEnd)
{
    const auto parsed = splitNumber (text);
    if (! parsed)
        return std::nullopt;
    const auto [number, suffix] = *parsed;

    switch (unit)
    {
        case ValueUnit::none:
            // A unitless value takes no suffix at all.
            return suffix.isEmpty() ? std::optional<double> (number) : std::nullopt;
        case ValueUnit::decibels:
            return (suffix.isEmpty() || suffix == "db") ? std::optional<double> (number) : std::nullopt;
        case ValueUnit::percent:
            return (suffix.isEmpty() || suffix == "%") ? std::optional<double> (number) : std::nullopt;
        case ValueUnit::milliseconds:
            if (suffix.isEmpty() || suffix == "ms")
                return number;
            // Seconds become milliseconds: "0.25 s" gives 250.
            if (suffix == "s")
                return number * 1000.0;
            return std::nullopt;
        case ValueUnit::ratio:
            return (suffix.isEmpty() || suffix == ":1") ? std::optional<double> (number) : std::nullopt;
        case ValueUnit::hertz:
            if (suffix == "hz")
                return number;
            // "k" is accepted as well as "kHz": "2.5k" gives 2500.
            if (suffix == "k" || suffix == "khz")
                return number * 1000.0;
            if (! suffix.isEmpty())
                return std::nullopt;
            // A bare number counts as kilohertz only when it fits the range in kHz but not in Hz.
            // With a range of 20..20000, "15" becomes 15000 Hz, while "500" stays 500 Hz.
            if (! inside (number, rangeStart, rangeEnd) && inside (number * 1000.0, rangeStart, rangeEnd))
                return number * 1000.0;
            return number;
    }
    // Reached only for a unit value outside the enum's named cases.
    return std::nullopt;
}

std::optional<float> parseParameterValueText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    const auto clampToRange = [&range] (double value)
    {
        // Clamps in double first, so a huge typed number cannot overflow the float cast, then
        // snaps to the range's legal steps.
        return range.snapToLegalValue (static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                                         static_cast<double> (range.end), value)));
    };

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto wanted = text.trim();
        // Matches a choice name, ignoring case and surrounding spaces; the result is the choice's
        // index.
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (wanted))
                return static_cast<float> (i);
        return std::nullopt;
    }

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        const auto word = text.trim().toLowerCase();
        // Only these three words on each side count, so "yes" gives nothing.
        if (word == "on" || word == "true" || word == "1")
            return 1.0f;
        if (word == "off" || word == "false" || word == "0")
            return 0.0f;
        return std::nullopt;
    }

    const auto* knob = findKnobEntry (parameter.paramID);
    // A parameter with no knob entry accepts only a bare number.
    const auto unit = knob != nullptr ? valueUnitFor (*knob) : ValueUnit::none;
    if (const auto value = parseValueText (text, unit, range.start, range.end))
        return clampToRange (*value);
    return std::nullopt;
}
} // namespace orvane::gui
