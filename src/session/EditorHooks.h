#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace orvane
{
// The editor reaches the processor only through these records of callables. The
// processor fills them in createEditor; each field captures the processor alone.
// An empty field means the facility is absent, so every caller checks it first.
// All fields are called on the message thread.

// Read-outs of the values the last processed block published. dB values are
// 20 log10 with -120 for silence.
struct MeteringTaps
{
    std::function<float()> inputVu;                     // larger input VU, dB (-60 at rest)
    std::function<float()> outputVu;                    // larger output VU, dB (-60 at rest)
    std::function<float (int channel)> inputPeak;       // 0 left, anything else right
    std::function<float (int channel)> outputPeak;
    std::function<float()> correlation;                 // -1..1, or -2 for silence or mono
    std::function<float()> subCompGainReduction;        // overall, absolute dB
    std::function<float()> hfCompGainReduction;
    std::function<float()> softClipGainReduction;
    std::function<float()> mainCompGainReduction;
    std::function<float()> subCompGainReductionLeft;
    std::function<float()> subCompGainReductionRight;
    std::function<float()> hfCompGainReductionLeft;
    std::function<float()> hfCompGainReductionRight;
    std::function<float()> softClipGainReductionLeft;
    std::function<float()> softClipGainReductionRight;
    std::function<float()> mainCompGainReductionLeft;
    std::function<float()> mainCompGainReductionRight;
    std::function<bool()> isRunning;                    // applied state of the master switch
    std::function<float()> inputTransformerLevel;       // peak at each stage's input, dB
    std::function<float()> filterLevel;
    std::function<float()> subCompLevel;
    std::function<float()> hfCompLevel;
    std::function<float()> softClipLevel;
    std::function<float()> mainCompLevel;
    std::function<float()> eqLevel;
    std::function<float()> widthLevel;
    std::function<bool()> isStereo;
    std::function<float()> outputTransformerLevel;
};

// The skin name ("nevy" or "amok") and the editor width kept with the plug-in state.
struct SkinHooks
{
    std::function<juce::String()> getSkin;
    std::function<void (const juce::String&)> setSkin;
    std::function<int()> getEditorWidth;                 // 0 = never set
    std::function<void (int)> setEditorWidth;
    std::function<unsigned int()> getEditorWidthRevision; // moves when a state restore sets a width
    // "Render at": the oversampling index for offline renders, 0 for the playback factor.
    std::function<int()> getRenderAt;
    std::function<void (int)> setRenderAt;
};

// Two per-parameter value maps: "previous" (what alt-click recalls) and "committed"
// (the value a gesture ended on).
struct PreviousValueHooks
{
    std::function<float (const juce::String& parameterId)> getPreviousValue;
    std::function<void (const juce::String& parameterId, float value)> setPreviousValue;
    std::function<float (const juce::String& parameterId)> getCommittedValue;
    std::function<void (const juce::String& parameterId, float value)> setCommittedValue;
};

// What the preset bar hears from the processor beyond the sound switcher it is handed.
struct PresetBarHooks
{
    struct FavouriteSlotView
    {
        bool occupied = false;
        juce::String name;
        juce::ValueTree state; // invalid when the slot holds none
    };

    // Hands over a function that hears the start (true) and end (false) of every change
    // gesture made on the message thread, by parameter index; an empty one stops it.
    std::function<void (std::function<void (int parameterIndex, bool starting)>)> watchChangeGestures;
};

using FavouriteSlotView = PresetBarHooks::FavouriteSlotView;
} // namespace orvane
