#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvane::gui
{
// The element names the editor recognises besides knobs, meters and selectors,
// with the parameters they act on. Short names, without the skin prefix.

struct ElementParameter
{
    const char* element;
    const char* parameterId;
};

struct ChoiceElements
{
    const char* parameterId;
    std::vector<const char*> elements; // element for choice index 0, 1, ...
};

// Pictures painted only while their switch parameter is on.
const std::vector<ElementParameter>& switchSpriteTable();

// Picture painted only while "hfsoftclip-model" is at index 1; also a cycling click area.
inline constexpr const char* kSoftClipModelSwitch = "hfsoftclip-model-switch";
inline constexpr const char* kSoftClipModelParameter = "hfsoftclip-model";

// Parameters whose changes repaint the editor (the switch pictures above); the editor's
// timer reads them.
const std::vector<const char*>& repaintParameterIds();

// Invisible click areas that toggle a switch parameter.
const std::vector<ElementParameter>& toggleAreaTable();

// Invisible click areas that select one choice of a choice parameter.
const std::vector<ChoiceElements>& choiceAreaTable();

// Action click areas.
inline constexpr const char* kSkinSwitchArea = "output-handle-bonus-skin-click-area";
inline constexpr const char* kGuideArea = "output-guide-click-area";

// Lamps that follow a stage's enable switch; dimmed while the unit is off.
const std::vector<ElementParameter>& switchLampTable();

// A switch lamp outside the dimmed list.
inline constexpr ElementParameter kAutoGainLamp { "output-autogain-led", "output-autogain" };

// Lamps that light for one choice of a choice parameter.
const std::vector<ChoiceElements>& choiceLampTable();

// Stage prefixes of clip and gain-reduction lamps, with the enable switch that gates them.
struct StagePrefix
{
    const char* prefix;   // "subcomp-" ...
    const char* enableId; // "subcomp-enable" ...
};
const std::vector<StagePrefix>& clipStagePrefixes();         // gated stages, in lookup order
const std::vector<StagePrefix>& gainReductionStagePrefixes(); // the four dynamics stages

// Keyboard focus follows the signal: the stage a control belongs to, by its name's
// prefix, in the order the signal meets the stages (0 input ... 10 output), or -1.
int signalFlowStage (const juce::String& shortName);

// The panel's words for a knob: the section it sits in (empty where the caption says it
// alone) and the caption printed under it. The skins are drawn with these captions, and
// titles, tooltips and read-outs use them, so the screen and a screen reader agree.
struct KnobCaption
{
    const char* parameterId;
    const char* section;
    const char* caption;
};
const std::vector<KnobCaption>& knobCaptionTable();
const KnobCaption* findKnobCaption (const juce::String& parameterId);
// "SUB COMP THRESHOLD", "MONO BASS"; the parameter ID for a knob the table lacks.
juce::String knobTitle (const juce::String& parameterId);

// Correlation lamp names by position 8 (+1) .. 0 (-1).
const std::vector<std::pair<const char*, int>>& correlationLampPositions();

// The transformer layer names.
inline constexpr const char* kTransformerModelNames[] = { "m1166", "c9049", "k1166", "l1544" };
inline constexpr const char* kTransformerHeatNames[] = { "cold", "warm", "hot" };
} // namespace orvane::gui
