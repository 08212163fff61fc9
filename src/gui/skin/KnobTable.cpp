/*
 * Builds the knob table from grouped rows, keeps one mutable process-wide copy, and turns
 * positions and values into pointer angles and display text. buildTable expands each group into
 * one entry per ID, giving 43 rows, with name and parameterId both set to that ID. findKnobEntry
 * returns pointers into the shared copy, which stay valid as long as that vector is not resized.
 */
#include "gui/skin/KnobTable.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// One source line of the table: the angles, unit, decimals and frequency flag shared by every ID
// in ids.
struct KnobGroup
{
    std::initializer_list<const char*> ids;
    float imageAngle, minAngle, maxAngle;
    const char* unit;
    int decimals;
    bool frequency;
};

std::vector<KnobEntry> buildTable()
{
    const KnobGroup groups[] = {
        { { "input-gain", "output-gain" }, 0.0f, -130.0f, 130.0f, " dB", 1, false },
        { { "inputtransformer-drive", "outputtransformer-drive" }, -135.0f, -135.0f, 135.0f, " %", 0, false },
        { { "filter-highcut" }, 135.0f, -155.0f, 135.0f, "", 2, true },
        { { "filter-lowcut" }, -135.0f, -135.0f, 155.0f, "", 0, true },
        { { "subcomp-threshold", "subcomp-makeup", "hfcomp-threshold", "hfcomp-makeup", "hfsoftclip-threshold",
            "hfsoftclip-makeup", "compressor-threshold", "compressor-makeup", "eq-hi-gain", "eq-mid-gain",
            "eq-midlow-gain", "eq-low-gain" },
          0.0f, -160.0f, 140.0f, " dB", 1, false },
        { { "subcomp-xover", "hfcomp-xover", "hfsoftclip-xover", "compressor-xover", "eq-hi-freq", "eq-mid-freq",
            "eq-midlow-freq", "eq-low-freq" },
          0.0f, -160.0f, 140.0f, "", 0, true },
        { { "subcomp-attack", "subcomp-release", "hfcomp-attack", "hfcomp-release", "compressor-attack",
            "compressor-release" },
          0.0f, -160.0f, 140.0f, " ms", 0, false },
        { { "subcomp-ratio", "hfcomp-ratio", "compressor-ratio" }, 0.0f, -150.0f, 150.0f, ":1", 1, false },
        { { "subcomp-parallel", "hfcomp-parallel", "hfsoftclip-parallel", "compressor-parallel" },
          0.0f, -160.0f, 140.0f, " %", 0, false },
        { { "width-width", "width-space" }, 0.0f, -140.0f, 150.0f, " %", 0, false },
        { { "width-monosum" }, 0.0f, -140.0f, 150.0f, "", 0, true },
        { { "output-parallel-mix" }, 135.0f, -135.0f, 135.0f, " %", 0, false },
    };

    std::vector<KnobEntry> table;
    for (const auto& group : groups)
        for (const auto* id : group.ids)
            table.push_back ({ id, id, group.imageAngle, group.minAngle, group.maxAngle, group.unit, group.decimals,
                               group.frequency });
    return table;
}
} // namespace

std::vector<KnobEntry> defaultKnobTable()
{
    // Rebuilt on every call, so controls-file overrides applied to knobTable never reach it.
    return buildTable();
}

std::vector<KnobEntry>& knobTable()
{
    // A function-local static is built on the first call, and every later call shares it and any
    // overrides applied to it.
    static std::vector<KnobEntry> table = buildTable();
    return table;
}

const KnobEntry* findKnobEntry (const juce::String& parameterId)
{
    for (const auto& knob : knobTable())
        if (knob.parameterId == parameterId)
            return &knob;
    return nullptr;
}

float knobPointerAngle (const KnobEntry& knob, double proportion)
{
    // NaN or infinity counts as 0, and the result is then clamped to 0..1.
    const auto p = juce::jlimit (0.0, 1.0, std::isfinite (proportion) ? proportion : 0.0);
    // The angle runs in two linear halves that meet at 0 at mid travel. For gain (-130 to 130), p
    // = 0.25 gives -65 and p = 0.75 gives 65. For filter-highcut (-155 to 135), p = 0.25 gives
    // -77.5.
    if (p <= 0.5)
        return static_cast<float> (knob.minAngleDeg * (1.0 - 2.0 * p));
    return static_cast<float> ((p - 0.5) * 2.0 * knob.maxAngleDeg);
}

juce::String formatKnobValue (const KnobEntry& knob, double value)
{
    if (knob.isFrequency)
    {
        // The switch tests the unrounded value: 1500 gives "1.50 kHz", while 999.6 gives "1000
        // Hz".
        if (value >= 1000.0)
            return juce::String (value * 0.001, 2) + " kHz";
        return juce::String (juce::roundToInt (value)) + " Hz";
    }
    if (knob.decimals <= 0)
        return juce::String (juce::roundToInt (value)) + knob.unitSuffix;

    // a value that rounds to zero reads "0.0", not "-0.0"
    const auto scale = std::pow (10.0, knob.decimals);
    // With one decimal, any magnitude under 0.05 counts as zero; for example, -0.04 dB reads "0.0
    // dB".
    if (std::abs (value) * scale < 0.5)
        value = 0.0;
    return juce::String (value, knob.decimals) + knob.unitSuffix;
}
} // namespace orvane::gui
