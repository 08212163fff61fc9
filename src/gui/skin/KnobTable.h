#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvane::gui
{
// One row of the process-wide knob table. Angles are pointer angles in degrees,
// positive clockwise on screen; the knob picture is turned by (pointer angle -
// imageAngleDeg), so imageAngleDeg is the angle at which the picture's pointer is drawn.
struct KnobEntry
{
    juce::String name;        // always equal to the parameter ID
    juce::String parameterId;
    float imageAngleDeg = 0.0f;
    float minAngleDeg = -135.0f; // pointer angle at the lowest value
    float maxAngleDeg = 135.0f;  // pointer angle at the highest value
    juce::String unitSuffix;
    int decimals = 0;
    bool isFrequency = false;
};

// The 43 knobs. Built once; "gui_controls.json" may overwrite the three angle
// columns (applyControlsConfig), and such overrides stay for the life of the process.
// Message thread only.
std::vector<KnobEntry>& knobTable();

// The built-in rows, untouched by any controls file.
std::vector<KnobEntry> defaultKnobTable();

// The entry for a parameter ID, or nullptr.
const KnobEntry* findKnobEntry (const juce::String& parameterId);

// Pointer angle for a normalised position p (0..1): minAngleDeg at 0, 0 at mid
// travel, maxAngleDeg at 1, linear on each half.
float knobPointerAngle (const KnobEntry& knob, double proportion);

// "-18.0 dB", "4.0:1", "25 ms", "1000 Hz", "1.00 kHz".
juce::String formatKnobValue (const KnobEntry& knob, double value);
} // namespace orvane::gui
