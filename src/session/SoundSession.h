#pragma once

#include "session/MasterSwitchInterlock.h"
#include "session/ParameterLayout.h"
#include "session/SessionMemory.h"
#include "session/SoundSwitcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvane
{
// A sound and everything saved with it: the parameters, the session memory, the master
// switch interlock, the load transaction and the unit's seed. It restores and writes the
// state block a host keeps, and fills the engine's settings. The plug-in holds one over
// its own parameters; the renderer (and anything else that makes sound without a host)
// holds one alone.
//
// Switch changes act through the interlock as on the panel when they are made on the
// message thread (on another thread they are queued for it); loads go through the
// switcher. Loads and restores belong to the message thread; read() may be called from
// any thread, and writeState() from whichever thread a host saves on.
class SoundSession : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // Holds the parameters itself; nothing fades around a load, since nothing plays.
    SoundSession();
    // The parameters belong to `owner` (the plug-in, so that a host sees them);
    // `requestPresetFade` fades its output around a load.
    SoundSession (juce::AudioProcessor& owner, std::function<void()> requestPresetFade);
    ~SoundSession() override;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameters() const noexcept { return parameters; }
    // Every parameter, in the order a host lists them.
    const juce::Array<juce::AudioProcessorParameter*>& getParameterList() const { return parameters.processor.getParameters(); }

    SessionMemory& getMemory() noexcept { return memory; }
    const SessionMemory& getMemory() const noexcept { return memory; }
    MasterSwitchInterlock& getInterlock() noexcept { return interlock; }
    SoundSwitcher& getSwitcher() noexcept { return switcher; }

    // The unit's component tolerances, as saved; 0 while none was given.
    std::uint64_t getUnitSeed() const noexcept { return unitSeed.load(); }
    // 0 leaves the seed as it is.
    void setUnitSeed (std::uint64_t seed) noexcept;
    // "Render at": the oversampling index (0: the playback factor) to render at when a
    // host renders offline. A preference kept with the session, never in a preset.
    int getRenderAt() const noexcept { return renderAt.load(); }
    // Anything but 0 or a valid oversampling index means the playback factor.
    void setRenderAt (int oversamplingIndex) noexcept;
    // The seed a state carries; 0 when it carries none.
    static std::uint64_t seedOf (const juce::ValueTree& state);

    // The state block a host saves: the parameters, the seed, the stages the interlock
    // remembers, the session memory and the render setting.
    void writeState (juce::MemoryBlock& destination);
    // A tree made by pluginstate::readBlock, put in as a host's restore does: the session
    // memory, the parameters (their switches as saved; the interlock leaves them), the
    // remembered stages, the seed when the state carries one, the render setting (the
    // playback factor when the state has none or one this build does not know).
    void restoreState (const juce::ValueTree& state);

    // Every setting's present value.
    void read (StripSettings& settings) const noexcept { cache.read (settings); }

private:

    // `owner` null: the parameters belong to `ownOwner`.
    SoundSession (std::unique_ptr<juce::AudioProcessor> ownOwner, juce::AudioProcessor* owner, std::function<void()> requestPresetFade);

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Set only when the session holds its parameters itself.
    std::unique_ptr<juce::AudioProcessor> ownedOwner;
    juce::AudioProcessorValueTreeState parameters;
    ParameterPointerCache cache;
    SessionMemory memory { parameters };
    MasterSwitchInterlock interlock { parameters };
    SoundSwitcher switcher;
    juce::StringArray listened; // every parameter the interlock hears of
    std::atomic<std::uint64_t> unitSeed { 0 };
    std::atomic<int> renderAt { 0 };

    JUCE_DECLARE_NON_COPYABLE (SoundSession)
};
} // namespace orvane
