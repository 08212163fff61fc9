#pragma once

#include "gui/controls/OrvaneLED.h"
#include "session/EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvane::gui
{
// What the metering lamps show: each level, clip, gain-reduction and correlation lamp
// is bound to the metering tap its name asks for (gated by its stage's switch where the
// stage can be off), and every tick of the editor's timer passes the taps' values on.
// The stage switch lamps dim while the unit is powered off.
class LampFeeds
{
public:
    LampFeeds (juce::AudioProcessorValueTreeState& state, const MeteringTaps& taps);

    void clear();

    // Each binds a lamp by its element's short name; a lamp whose tap is missing stays unfed.
    void addLevelLamp (OrvaneLED& lamp, const juce::String& shortName);
    void addClipLamp (OrvaneLED& lamp, const juce::String& shortName);
    void addGainReductionLamp (OrvaneLED& lamp, const juce::String& shortName);
    void addCorrelationLamp (OrvaneLED& lamp);
    void addSwitchLamp (OrvaneLED& lamp);

    // Clip lamps over the others where they overlap.
    void bringClipLampsToFront();

    // One tick: every bound lamp takes its value.
    void tick();

private:
    struct LampBinding
    {
        OrvaneLED* lamp;
        std::function<float()> value;
    };

    std::function<float()> levelLampValue (const juce::String& shortName) const;
    std::function<float()> clipLampValue (const juce::String& shortName) const;
    std::function<float()> gainReductionLampValue (const juce::String& shortName) const;

    juce::AudioProcessorValueTreeState& state;
    const MeteringTaps& taps;

    std::vector<LampBinding> levelLamps, clipLamps, gainReductionLamps;
    std::vector<OrvaneLED*> correlationLamps;
    std::vector<OrvaneLED*> switchLamps;
};
} // namespace orvane::gui
