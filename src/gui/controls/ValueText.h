#pragma once

#include "gui/skin/KnobTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orvane::gui
{
// The unit a value is typed and read in.
enum class ValueUnit
{
    none,         // a plain number
    decibels,     // "-3", "-3 dB", "-3dB"
    percent,      // "40", "40 %", "40%"
    milliseconds, // "250", "250 ms", "250ms", "0.25 s"
    ratio,        // "4", "4:1", "4.0:1"
    hertz         // "80", "80 Hz", "18k", "18 kHz", "18.5kHz"; see parseValueText
};

ValueUnit valueUnitFor (const KnobEntry& knob);

// Reads a typed value in the forms a read-out shows, in the unit's base (dB, %, ms,
// ratio, Hz). Letter case and blanks do not matter; a comma counts as a decimal point
// and a typographic minus as a minus. A bare number on a frequency is taken in Hz,
// unless only its kHz reading lies within [rangeStart, rangeEnd] ("18" on a 16-22 kHz
// control is 18 kHz, "5" on a 200 Hz-12 kHz one is 5 kHz). Returns nothing for text
// that is not a number in that unit ("abc", "-.", "3 dB" on a frequency). The value is
// not clamped: the caller snaps it to the range.
std::optional<double> parseValueText (const juce::String& text, ValueUnit unit, double rangeStart = 0.0,
                                      double rangeEnd = 0.0);

// The same for any parameter of the plug-in, as a plain value clamped to its range:
// knob parameters in their read-out units, switches as on/off/true/false/1/0, choices by
// their name ("Maney", "16x", "OPEN", letter case ignored). Nothing when the text does
// not fit the parameter.
std::optional<float> parseParameterValueText (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace orvane::gui
