#pragma once

#include "core/EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::gui
{
// The strip across the top of the editor: preset name and menu, save/load, favourites
// and the link, noise, mains and termination pills. Placeholder until the bar is built.
class PresetBar : public juce::Component
{
public:
    PresetBar (juce::AudioProcessorValueTreeState& state, PresetBarHooks hooks);

    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

private:
    juce::AudioProcessorValueTreeState& state;
    PresetBarHooks hooks;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace orvane::gui
