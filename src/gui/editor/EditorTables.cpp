/*
 * Holds the editor's name tables as function-local statics, each built once on first call and
 * handed out by reference, so every caller sees the same vector. The entries are string literals
 * pairing skin short names with parameter IDs, choice element lists, stage prefixes or knob
 * captions, so pointers into them stay valid for the program's life. Other code looks names up
 * here by exact comparison, and some of it indexes arrays that run parallel to these tables.
 * findKnobCaption and knobTitle search the caption table, and signalFlowStage maps a name's prefix
 * to a stage number.
 */
#include "gui/editor/EditorTables.h"

namespace orvane::gui
{
// FacePictures::collect compares each element's short name with these names exactly and takes the
// first match, giving the picture a whileSwitchOn condition on the paired parameter.
const std::vector<ElementParameter>& switchSpriteTable()
{
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe; later calls return the same object.
    static const std::vector<ElementParameter> table {
        { "filter-sharp-button", "filter-sharp" },
        { "filter-pretx-button", "filter-pretx" },
        { "subcomp-soft-button", "subcomp-soft" },
        { "subcomp-postcomp-button", "subcomp-postcomp" },
        { "hfcomp-soft-button", "hfcomp-soft" },
        { "hfcomp-postcomp-button", "hfcomp-postcomp" },
        { "hfsoftclip-soft-button", "hfsoftclip-soft" },
        { "hfsoftclip-postcomp-button", "hfsoftclip-postcomp" },
        { "compressor-soft-button", "compressor-soft" },
        { "eq-sharp-button", "eq-sharp" },
        { "eq-precomp-button", "eq-precomp" },
        // The link and noise buttons show their state on the panel too.
        { "subcomp-link-button", "subcomp-link" },
        { "hfcomp-link-button", "hfcomp-link" },
        { "hfsoftclip-link-button", "hfsoftclip-link" },
        { "compressor-link-button", "compressor-link" },
        { "output-noise-enabled-button", "output-noise-enabled" },
    };
    return table;
}

// The sprite table's parameters plus "hfsoftclip-model", which drives kSoftClipModelSwitch.
// FacePictures watches each one that exists and redraws its cached face when one moves, so a
// sprite parameter left out of this list would keep showing its old state until something else
// redrew the face.
const std::vector<const char*>& repaintParameterIds()
{
    static const std::vector<const char*> ids {
        "filter-sharp", "filter-pretx", "subcomp-soft", "subcomp-postcomp", "hfcomp-soft", "hfcomp-postcomp",
        "hfsoftclip-soft", "hfsoftclip-postcomp", "hfsoftclip-model", "compressor-soft", "eq-sharp", "eq-precomp",
        "subcomp-link", "hfcomp-link", "hfsoftclip-link", "compressor-link", "output-noise-enabled",
    };
    return ids;
}

// Every stage's enable button plus the sprite switches and the link and noise buttons; the
// auto-gain switch is reached through a click area rather than a button name.
const std::vector<ElementParameter>& toggleAreaTable()
{
    static const std::vector<ElementParameter> table {
        { "input-enable-button", "input-enable" },
        { "inputtransformer-enable-button", "inputtransformer-enable" },
        { "filter-enable-button", "filter-enable" },
        { "filter-sharp-button", "filter-sharp" },
        { "filter-pretx-button", "filter-pretx" },
        { "subcomp-enable-button", "subcomp-enable" },
        { "subcomp-soft-button", "subcomp-soft" },
        { "subcomp-postcomp-button", "subcomp-postcomp" },
        { "hfcomp-enable-button", "hfcomp-enable" },
        { "hfcomp-soft-button", "hfcomp-soft" },
        { "hfcomp-postcomp-button", "hfcomp-postcomp" },
        { "hfsoftclip-enable-button", "hfsoftclip-enable" },
        { "hfsoftclip-soft-button", "hfsoftclip-soft" },
        { "hfsoftclip-postcomp-button", "hfsoftclip-postcomp" },
        { "compressor-enable-button", "compressor-enable" },
        { "compressor-soft-button", "compressor-soft" },
        { "eq-enable-button", "eq-enable" },
        { "eq-sharp-button", "eq-sharp" },
        { "eq-precomp-button", "eq-precomp" },
        { "width-enable-button", "width-enable" },
        { "outputtransformer-enable-button", "outputtransformer-enable" },
        { "output-autogain-click-area", "output-autogain" },
        { "output-noise-enabled-button", "output-noise-enabled" },
        { "subcomp-link-button", "subcomp-link" },
        { "hfcomp-link-button", "hfcomp-link" },
        { "hfsoftclip-link-button", "hfsoftclip-link" },
        { "compressor-link-button", "compressor-link" },
    };
    return table;
}

// The position of an element in its list is the choice index it selects, for example
// "input-truerail-B-button" selects index 1. The model lists are not in one shared order, so each
// list is reordered only together with its parameter's choices.
const std::vector<ChoiceElements>& choiceAreaTable()
{
    static const std::vector<ChoiceElements> table {
        { "input-circuit-selector",
          { "input-circuit-sll-click-area", "input-circuit-nevy-click-area", "input-circuit-amok-click-area" } },
        { "input-truerail", { "input-truerail-A-button", "input-truerail-B-button", "input-truerail-C-button" } },
        { "inputtransformer-model",
          { "inputtransformer-m1166-button", "inputtransformer-c9049-button", "inputtransformer-k1166-button",
            "inputtransformer-l1544-button" } },
        { "outputtransformer-model",
          { "outputtransformer-m1166-button", "outputtransformer-c9049-button", "outputtransformer-k1166-button",
            "outputtransformer-l1544-button" } },
        { "output-oversampling",
          { "output-oversampling-2x-led", "output-oversampling-4x-led", "output-oversampling-8x-led",
            "output-oversampling-16x-led" } },
        { "output-age", { "output-age-1-led", "output-age-2-led", "output-age-3-led", "output-age-4-led" } },
        { "filter-model",
          { "filter-model-pultey-click-area", "filter-model-maney-click-area", "filter-model-sllamok-click-area",
            "filter-model-nevy-click-area" } },
        { "subcomp-model",
          { "subcomp-model-sll-click-area", "subcomp-model-nevy-click-area", "subcomp-model-amok-click-area",
            "subcomp-model-maney-click-area" } },
        { "hfcomp-model",
          { "hfcomp-model-nevy-click-area", "hfcomp-model-amok-click-area", "hfcomp-model-maney-click-area",
            "hfcomp-model-sll-click-area" } },
        { "compressor-model",
          { "compressor-model-maney-click-area", "compressor-model-sll-click-area",
            "compressor-model-nevy-click-area", "compressor-model-amok-click-area" } },
        { "eq-model",
          { "eq-model-maney-click-area", "eq-model-sllamok-click-area", "eq-model-nevy-click-area",
            "eq-model-pultey-click-area" } },
    };
    return table;
}

// Only stage enable lamps. The auto-gain lamp is kept out as kAutoGainLamp so it is not dimmed
// with these.
const std::vector<ElementParameter>& switchLampTable()
{
    static const std::vector<ElementParameter> table {
        { "input-enable-led", "input-enable" },
        { "inputtransformer-enable-led", "inputtransformer-enable" },
        { "filter-enable-led", "filter-enable" },
        { "subcomp-enable-led", "subcomp-enable" },
        { "hfcomp-enable-led", "hfcomp-enable" },
        { "hfsoftclip-enable-led", "hfsoftclip-enable" },
        { "compressor-enable-led", "compressor-enable" },
        { "eq-enable-led", "eq-enable" },
        { "width-enable-led", "width-enable" },
        { "outputtransformer-enable-led", "outputtransformer-enable" },
    };
    return table;
}

// The same element names as in choiceAreaTable for five of its parameters, so those areas double
// as lamps. The input circuit selector and the filter, dynamics and EQ model selectors have click
// areas but no lamps here.
const std::vector<ChoiceElements>& choiceLampTable()
{
    static const std::vector<ChoiceElements> table {
        { "input-truerail", { "input-truerail-A-button", "input-truerail-B-button", "input-truerail-C-button" } },
        { "inputtransformer-model",
          { "inputtransformer-m1166-button", "inputtransformer-c9049-button", "inputtransformer-k1166-button",
            "inputtransformer-l1544-button" } },
        { "outputtransformer-model",
          { "outputtransformer-m1166-button", "outputtransformer-c9049-button", "outputtransformer-k1166-button",
            "outputtransformer-l1544-button" } },
        { "output-oversampling",
          { "output-oversampling-2x-led", "output-oversampling-4x-led", "output-oversampling-8x-led",
            "output-oversampling-16x-led" } },
        { "output-age", { "output-age-1-led", "output-age-2-led", "output-age-3-led", "output-age-4-led" } },
    };
    return table;
}

// LampFeeds::clipLampValue indexes its own array of stage level taps by the position in this list,
// so entries are added, removed or reordered only in step with that array. The bare "input-" and
// "output-" lamps are not here; clipLampValue handles them before and after this list.
const std::vector<StagePrefix>& clipStagePrefixes()
{
    static const std::vector<StagePrefix> table {
        { "inputtransformer-", "inputtransformer-enable" },
        { "filter-", "filter-enable" },
        { "subcomp-", "subcomp-enable" },
        { "hfcomp-", "hfcomp-enable" },
        { "hfsoftclip-", "hfsoftclip-enable" },
        { "compressor-", "compressor-enable" },
        { "eq-", "eq-enable" },
        { "width-", "width-enable" },
        { "outputtransformer-", "outputtransformer-enable" },
    };
    return table;
}

// Position i matches row i of the left and right gain-reduction taps in
// LampFeeds::gainReductionLampValue, so the order must stay in step with that array.
const std::vector<StagePrefix>& gainReductionStagePrefixes()
{
    static const std::vector<StagePrefix> table {
        { "subcomp-", "subcomp-enable" },
        { "hfcomp-", "hfcomp-enable" },
        { "hfsoftclip-", "hfsoftclip-enable" },
        { "compressor-", "compressor-enable" },
    };
    return table;
}

// An empty section marks a knob whose caption stands alone on the panel; "compressor-xover" is
// captioned "SC XOVER" rather than "XOVER".
const std::vector<KnobCaption>& knobCaptionTable()
{
    static const std::vector<KnobCaption> table {
        { "input-gain", "", "INPUT GAIN" },
        { "inputtransformer-drive", "INPUT TX", "DRIVE" },
        { "filter-highcut", "", "HIGH CUT" },
        { "filter-lowcut", "", "LOW CUT" },
        { "subcomp-threshold", "SUB COMP", "THRESHOLD" },
        { "subcomp-ratio", "SUB COMP", "RATIO" },
        { "subcomp-makeup", "SUB COMP", "MAKEUP" },
        { "subcomp-attack", "SUB COMP", "ATTACK" },
        { "subcomp-release", "SUB COMP", "RELEASE" },
        { "subcomp-xover", "SUB COMP", "XOVER" },
        { "subcomp-parallel", "SUB COMP", "PARALLEL" },
        { "hfcomp-threshold", "HF COMP", "THRESHOLD" },
        { "hfcomp-ratio", "HF COMP", "RATIO" },
        { "hfcomp-makeup", "HF COMP", "MAKEUP" },
        { "hfcomp-attack", "HF COMP", "ATTACK" },
        { "hfcomp-release", "HF COMP", "RELEASE" },
        { "hfcomp-xover", "HF COMP", "XOVER" },
        { "hfcomp-parallel", "HF COMP", "PARALLEL" },
        { "hfsoftclip-threshold", "HF SOFT CLIP", "THRESHOLD" },
        { "hfsoftclip-makeup", "HF SOFT CLIP", "MAKEUP" },
        { "hfsoftclip-xover", "HF SOFT CLIP", "XOVER" },
        { "hfsoftclip-parallel", "HF SOFT CLIP", "PARALLEL" },
        { "compressor-threshold", "COMPRESSOR", "THRESHOLD" },
        { "compressor-ratio", "COMPRESSOR", "RATIO" },
        { "compressor-makeup", "COMPRESSOR", "MAKEUP" },
        { "compressor-attack", "COMPRESSOR", "ATTACK" },
        { "compressor-release", "COMPRESSOR", "RELEASE" },
        { "compressor-xover", "COMPRESSOR", "SC XOVER" },
        { "compressor-parallel", "COMPRESSOR", "PARALLEL" },
        { "eq-low-freq", "EQ LOW", "FREQ" },
        { "eq-low-gain", "EQ LOW", "GAIN" },
        { "eq-midlow-freq", "EQ LOW MID", "FREQ" },
        { "eq-midlow-gain", "EQ LOW MID", "GAIN" },
        { "eq-mid-freq", "EQ HIGH MID", "FREQ" },
        { "eq-mid-gain", "EQ HIGH MID", "GAIN" },
        { "eq-hi-freq", "EQ HIGH", "FREQ" },
        { "eq-hi-gain", "EQ HIGH", "GAIN" },
        { "width-width", "", "WIDTH" },
        { "width-space", "", "SPACE" },
        { "width-monosum", "", "MONO BASS" },
        { "outputtransformer-drive", "OUTPUT TX", "DRIVE" },
        { "output-gain", "", "OUTPUT GAIN" },
        { "output-parallel-mix", "OUTPUT", "MIX" },
    };
    return table;
}

// Linear scan with an exact, case-sensitive comparison; the first matching entry wins, and an
// unknown ID gives nullptr. The returned pointer points into the static table, so it never
// dangles.
const KnobCaption* findKnobCaption (const juce::String& parameterId)
{
    for (const auto& entry : knobCaptionTable())
        if (parameterId == entry.parameterId)
            return &entry;
    return nullptr;
}

// For example "eq-midlow-gain" has section "EQ LOW MID" and caption "GAIN", giving "EQ LOW MID
// GAIN", while "width-monosum" has no section and gives "MONO BASS". An ID missing from the table
// comes back unchanged.
juce::String knobTitle (const juce::String& parameterId)
{
    const auto* entry = findKnobCaption (parameterId);
    if (entry == nullptr)
        return parameterId;
    const juce::String section (entry->section);
    return section.isEmpty() ? juce::String (entry->caption) : section + " " + entry->caption;
}

// The listed order runs from position 8 down to 0, so a caller that needs the lamps by position
// reads the number in each pair rather than its index in the vector.
const std::vector<std::pair<const char*, int>>& correlationLampPositions()
{
    static const std::vector<std::pair<const char*, int>> table {
        { "width-0-led", 8 },      { "width-22-5-led", 7 },   { "width-45-led", 6 },
        { "width-67half-led", 5 }, { "width-90-led", 4 },     { "width-112half-led", 3 },
        { "width-135-led", 2 },    { "width-157half-led", 1 }, { "width-180-led", 0 },
    };
    return table;
}

// The stage numbers are not in the array's order, so the first matching prefix decides and not its
// place in the loop. For example "outputtransformer-drive" gives 9, "eq-low-gain" gives 7 and
// "output-gain" gives 10, while a name with none of these prefixes gives -1.
int signalFlowStage (const juce::String& shortName)
{
    // Longer prefixes first: "inputtransformer-" before "input-".
    static const std::pair<const char*, int> stages[] = {
        { "inputtransformer-", 1 }, { "outputtransformer-", 9 }, { "input-", 0 },      { "filter-", 2 },
        { "subcomp-", 3 },          { "hfcomp-", 4 },            { "hfsoftclip-", 5 }, { "compressor-", 6 },
        { "eq-", 7 },               { "width-", 8 },             { "output-", 10 },
    };
    for (const auto& [prefix, stage] : stages)
        if (shortName.startsWith (prefix))
            return stage;
    return -1;
}
} // namespace orvane::gui
