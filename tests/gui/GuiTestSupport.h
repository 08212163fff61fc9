#pragma once

#include "core/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace orvane::gui::testing
{
// A bare processor carrying a parameter tree, so controls can be built without the
// whole signal chain.
class ParameterHost : public juce::AudioProcessor
{
public:
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout = createParameterLayout())
        : juce::AudioProcessor (BusesProperties()), state (*this, nullptr, kStateType, std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState state;

    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "test"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Builds a mouse event as the component would receive it.
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                       juce::ModifierKeys modifiers = {}, int clicks = 1,
                                       juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, false);
}

// In-memory previous and committed value maps, as the processor keeps them.
struct ValueMaps
{
    std::map<juce::String, float> previous, committed;

    float getPrevious (const juce::String& id) const
    {
        const auto it = previous.find (id);
        return it != previous.end() ? it->second : 0.0f;
    }

    float getCommitted (const juce::String& id) const
    {
        const auto it = committed.find (id);
        return it != committed.end() ? it->second : 0.0f;
    }
};

// The skins the build generates (both layouts and the controls file).
inline juce::File generatedSkinsRoot()
{
#ifdef ORVANE_GENERATED_SKINS_DIR
    return juce::File (ORVANE_GENERATED_SKINS_DIR);
#else
    return {};
#endif
}
} // namespace orvane::gui::testing
