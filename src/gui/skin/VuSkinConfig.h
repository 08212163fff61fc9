#pragma once

#include <juce_core/juce_core.h>

namespace orvane::gui
{
// Needle geometry of one skin. The needle picture as drawn stands for minAngleDeg
// turned by 0; it swings clockwise to maxAngleDeg at +3 dB. The pivot lies at the
// element's centre plus the offset, in canvas units.
struct VuSkinConfig
{
    float minAngleDeg = 0.0f;
    float maxAngleDeg = 135.0f;
    float inputPivotOffsetX = 25.0f;
    float inputPivotOffsetY = 7.0f;
    float outputPivotOffsetX = 25.0f;
    float outputPivotOffsetY = 7.0f;
};

// Process-wide table by skin name, written only by applyControlsConfig. Message thread only.
VuSkinConfig vuConfigForSkin (const juce::String& skinName);
void clearVuSkinConfigs();
void setVuSkinConfig (const juce::String& skinName, const VuSkinConfig& config);
} // namespace orvane::gui
