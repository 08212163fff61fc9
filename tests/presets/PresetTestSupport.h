/*
 * Shared helpers for the preset tests: a temporary folder that deletes itself, and functions that
 * set and read the processor's parameters in plain units rather than the host's 0-to-1 range.
 * setPlain and defaultPlain convert through each parameter's own range, and plain reads the raw
 * atomic value that the processor sees. scramble and stateXml work as a pair: scramble the state,
 * capture its XML, and later compare to show that a failed operation changed nothing.
 */
#pragma once

#include "plugin/Orvane7Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

namespace orvane::presets::testing
{
// A uniquely named folder under the system temp folder, removed with everything in it.
class TemporaryFolder
{
public:
    // A fresh Uuid per instance gives each test its own folder, even when tests run side by side.
    TemporaryFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvane-presets-" + juce::Uuid().toString()))
    {
        root.createDirectory();
    }

    // false: symbolic links inside, as made by the link-cycle test, are removed without deleting
    // their targets.
    ~TemporaryFolder() { root.deleteRecursively (false); }

    // Not copyable, so exactly one object owns and deletes the folder.
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    // The path is relative to root, may hold '/', and need not exist yet.
    juce::File operator[] (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

    const juce::File root;
};

inline juce::RangedAudioParameter& parameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // jassert only fires in debug builds; an unknown id here is a mistake in the test.
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

inline void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto& p = parameter (state, id);
    // Goes through setValueNotifyingHost, so the value tree and any listeners see the change as
    // they would see host automation.
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline float plain (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // The raw parameter value is stored in plain units, so no conversion back is needed.
    return state.getRawParameterValue (id)->load();
}

inline float defaultPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto& p = parameter (state, id);
    return p.convertFrom0to1 (p.getDefaultValue());
}

inline std::map<juce::String, float> plainValues (juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> values;
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->paramID] = plain (state, ranged->paramID);
    return values;
}

// Moves every parameter away from its default, so that a load or preset that fails
// to set one shows up.
inline void scramble (juce::AudioProcessorValueTreeState& state)
{
    int index = 0;
    for (auto* p : state.processor.getParameters())
    {
        // Spreads normalised values over successive parameters: index 0 gives 0.37, index 1 gives
        // 0.66, index 2 gives 0.95 and index 3 gives fmod(1.24, 1) = 0.24.
        const auto spread = std::fmod (0.37f + 0.29f * static_cast<float> (index++), 1.0f);
        const auto defaultValue = p->getDefaultValue();
        // When the spread lands within 0.05 of the default, the value goes to the far end instead:
        // 1 when the default is below 0.5, otherwise 0. For example, a default of 0.35 with spread
        // 0.37 is set to 1.
        const auto farEnough = std::abs (spread - defaultValue) > 0.05f;
        p->setValueNotifyingHost (farEnough ? spread : (defaultValue < 0.5f ? 1.0f : 0.0f));
    }
}

inline juce::String stateXml (juce::AudioProcessorValueTreeState& state)
{
    // copyState holds every parameter's value, so equal XML strings mean nothing in the tree
    // moved.
    return state.copyState().toXmlString();
}
} // namespace orvane::presets::testing
