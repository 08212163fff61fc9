/*
 * Applies JSON controls text to two process-wide tables. Knob angle overrides go into the knob
 * table, and per-skin VU needle settings go into the VU config store. Knob rows are patched in
 * place, so any field an entry leaves out keeps its current value. The VU store is cleared and
 * refilled from the file. Every number passes through readAngleOrOffset.
 */
#include "gui/skin/ControlsConfig.h"

#include "gui/skin/KnobTable.h"
#include "gui/skin/VuSkinConfig.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Files are user-editable: anything that is not a finite number reads as 0, and
// magnitudes are bounded so a stray value cannot make a transform degenerate.
float readAngleOrOffset (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return 0.0f;
    const auto number = static_cast<double> (value);
    if (! std::isfinite (number))
        return 0.0f;
    // Values are clamped to ±100000, so 1e9 reads as 100000.
    return static_cast<float> (juce::jlimit (-100000.0, 100000.0, number));
}

float readField (const juce::DynamicObject& object, const char* key, float fallback)
{
    // A key holding a non-number gives 0, not the fallback; only an absent key keeps the fallback.
    // For example, "minAngleDeg": "x" sets the angle to 0.
    return object.hasProperty (key) ? readAngleOrOffset (object.getProperty (key)) : fallback;
}
} // namespace

void applyControlsConfigText (const juce::String& jsonText)
{
    const auto root = juce::JSON::parse (jsonText);
    auto* rootObject = root.getDynamicObject();
    // Text whose top level is not a JSON object changes nothing, not even the VU store.
    if (rootObject == nullptr)
        return;

    if (auto* knobs = rootObject->getProperty ("knobs").getDynamicObject())
    {
        auto& table = knobTable();
        for (const auto& property : knobs->getProperties())
        {
            auto* entry = property.value.getDynamicObject();
            if (entry == nullptr)
                continue;
            // Knobs are matched by parameter ID. JSON names that match no knob are ignored, and
            // the loop does not stop at the first match.
            for (auto& knob : table)
            {
                if (knob.parameterId != property.name.toString())
                    continue;
                knob.imageAngleDeg = readField (*entry, "imageAngleDeg", knob.imageAngleDeg);
                knob.minAngleDeg = readField (*entry, "minAngleDeg", knob.minAngleDeg);
                knob.maxAngleDeg = readField (*entry, "maxAngleDeg", knob.maxAngleDeg);
            }
        }
    }

    // The store is cleared as soon as the root is an object, even if it has no "vu_per_skin", so
    // such a file leaves the VU store empty.
    clearVuSkinConfigs();
    if (auto* vuPerSkin = rootObject->getProperty ("vu_per_skin").getDynamicObject())
    {
        for (const auto& property : vuPerSkin->getProperties())
        {
            auto* entry = property.value.getDynamicObject();
            if (entry == nullptr)
                continue;
            // Each skin starts from a default-built VuSkinConfig, so fields missing from its entry
            // take the defaults, not earlier values.
            const VuSkinConfig defaults;
            VuSkinConfig config;
            config.minAngleDeg = readField (*entry, "minAngleDeg", defaults.minAngleDeg);
            config.maxAngleDeg = readField (*entry, "maxAngleDeg", defaults.maxAngleDeg);
            config.inputPivotOffsetX = readField (*entry, "inputPivotOffsetX", defaults.inputPivotOffsetX);
            config.inputPivotOffsetY = readField (*entry, "inputPivotOffsetY", defaults.inputPivotOffsetY);
            config.outputPivotOffsetX = readField (*entry, "outputPivotOffsetX", defaults.outputPivotOffsetX);
            config.outputPivotOffsetY = readField (*entry, "outputPivotOffsetY", defaults.outputPivotOffsetY);
            setVuSkinConfig (property.name.toString(), config);
        }
    }
}

void applyControlsConfig (const juce::File& controlsFile)
{
    if (! controlsFile.existsAsFile())
        return;
    // Bounded read: a configuration file is a few kilobytes.
    if (controlsFile.getSize() > 4 * 1024 * 1024)
        return;
    // Text that fails to parse falls through to the object check above and changes nothing.
    applyControlsConfigText (controlsFile.loadFileAsString());
}
} // namespace orvane::gui
