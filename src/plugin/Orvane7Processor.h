#pragma once

#include "session/ChangeGestureRelay.h"
#include "session/EditorHooks.h"
#include "session/SoundSession.h"

#include "engine/StripEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

namespace orvane::gui
{
class SkinCache;
}

namespace orvane
{
// The plug-in shell: host calls come in here and go out to the sound engine (which
// makes the sound) and the session (state, presets, the switch interlock).
class Orvane7Processor : public juce::AudioProcessor,
                         private StripEngine::SettingsSource,
                         private juce::AudioProcessorValueTreeState::Listener,
                         private juce::ValueTree::Listener
{
public:
    using Metering = StripEngine::Metering;

    Orvane7Processor();
    ~Orvane7Processor() override;

    const juce::String getName() const override { return "Orvane 7"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool supportsDoublePrecisionProcessing() const override { return true; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override;

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // The host renders offline (VST3 offline processing, LV2 freewheeling): the chain
    // may run at the "Render at" factor.
    void setNonRealtime (bool isNonRealtime) noexcept override;

    // "Render at": the oversampling index (0: the playback factor) the chain runs at
    // while the host renders offline. A preference kept in the state, not a parameter.
    int getRenderOversampling() const noexcept { return sound.getRenderAt(); }
    void setRenderOversampling (int index) noexcept
    {
        sound.setRenderAt (index);
        engine.setRenderOversampling (sound.getRenderAt());
    }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return sound.getParameters(); }
    const Metering& getMetering() const noexcept { return engine.getMetering(); }
    StripEngine& getEngine() noexcept { return engine; }
    const StripEngine& getEngine() const noexcept { return engine; }

    // Oversampling index k (factor 2^k) the chain runs at, and the one requested.
    int getCurrentOversamplingIndex() const noexcept { return engine.getCurrentOversamplingIndex(); }
    int getRequestedOversamplingIndex() const noexcept { return engine.getRequestedOversamplingIndex(); }
    double getProcessingRate() const noexcept { return engine.getProcessingRate(); }
    bool isPrepared() const noexcept { return engine.isPrepared(); }

    // Latency the chain has as it runs now, and the one its settings give (what the
    // host is told); see StripEngine.
    int computeLatency() const { return engine.computeLatency(); }
    int settingsLatency() const { return engine.settingsLatency(); }
    static int latencyFor (int oversamplingIndex, bool masterOn) { return StripEngine::latencyFor (oversamplingIndex, masterOn); }
    // The latency last reported to the host, as the audio thread reads it.
    int getReportedLatency() const noexcept { return engine.getReportedLatency(); }

    bool isPresetModified() const noexcept { return sound.getMemory().isPresetModified(); }
    void setPresetModified (bool modified) noexcept { sound.getMemory().setPresetModified (modified); }

    // The seed this instance carries and saves; a restored seed reaches the stages at
    // the silent point of a tolerance transition.
    std::uint64_t getUnitSeed() const noexcept { return engine.getUnitSeed(); }

    // The editor's view of the processor (the hook records the editor is built with).
    MeteringTaps makeMeteringTaps();
    SkinHooks makeSkinHooks();
    PreviousValueHooks makePreviousValueHooks();
    PresetBarHooks makePresetBarHooks();
    // The session half of the plug-in: parameters, session memory, interlock, loads and
    // the saved state, shared with the renderer.
    SoundSession& getSoundSession() noexcept { return sound; }
    SessionMemory& getSessionMemory() noexcept { return sound.getMemory(); }
    // Every load of a sound and every capture of the one that plays goes through this.
    SoundSwitcher& getSoundSwitcher() noexcept { return sound.getSwitcher(); }

    // Fades the output out over at most 8 samples and back in over 40 ms at the next
    // block, around a preset or program load; the switch changes of the load that
    // follows in the same message-thread callback are not interlock actions.
    void requestPresetFade();

    // Message thread, every 33 ms from the processor's timer: takes up the switch
    // changes that other threads parked for the master switch interlock.
    void serviceMessageThread();

    // Transition and fade state, for diagnostics and tests.
    TransitionMachine::State getTransitionState() const noexcept { return engine.getTransitionState(); }
    int getAppliedCircuit() const noexcept { return engine.getAppliedCircuit(); }
    int getAppliedTrueRail() const noexcept { return engine.getAppliedTrueRail(); }
    bool isChainRunning() const noexcept { return engine.isChainRunning(); }
    MasterSwitchFade::State getMasterFadeState() const noexcept { return engine.getMasterFadeState(); }
    bool isStartupLimiterArmed() const noexcept { return engine.isStartupLimiterArmed(); }
    bool isResetFadeRequested() const noexcept { return engine.isResetFadeRequested(); }
    bool isPresetFadeRequested() const noexcept { return engine.isPresetFadeRequested(); }
    HostBypassFade::State getBypassState() const noexcept { return engine.getBypassState(); }
    double getMixAmount() const noexcept { return engine.getMixAmount(); }
    double getCircuitTrim() const noexcept { return engine.getCircuitTrim(); }
    std::int64_t getParameterPushCount() const noexcept { return engine.getParameterPushCount(); }

private:
    class LatencyNotifier;

    std::optional<std::int64_t> hostPosition() const;
    void publishLatency();
    void logRenderNotice();

    // The engine reads the host parameters once per control period.
    void read (StripSettings& settings) const override { sound.read (settings); }
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    SoundSession sound;
    StripEngine engine { *this };

    ChangeGestureRelay gestureRelay;
    std::shared_ptr<gui::SkinCache> skinCache;
    std::atomic<int> currentProgram { 0 };
    // A program change a host made on its audio thread (a VST3 host sends it as a
    // parameter change inside process), applied on the message thread; -1 when none.
    std::atomic<int> parkedProgram { -1 };

    std::unique_ptr<LatencyNotifier> latencyNotifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Orvane7Processor)
};
} // namespace orvane
