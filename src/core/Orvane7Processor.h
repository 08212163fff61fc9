#pragma once

#include "DryRing.h"
#include "EditorHooks.h"
#include "HostBypassFade.h"
#include "MasterSwitchFade.h"
#include "MasterSwitchInterlock.h"
#include "OversamplerBank.h"
#include "ParameterLayout.h"
#include "ProtectiveFade.h"
#include "ChangeGestureRelay.h"
#include "SessionMemory.h"
#include "StartupLimiter.h"
#include "TransitionMachine.h"
#include "TransportJumpFade.h"

#include "session/SoundSwitcher.h"

#include "circuits/ChannelCrosstalk.h"
#include "circuits/EQSection.h"
#include "circuits/FilterSection.h"
#include "circuits/HFCompressor.h"
#include "circuits/HFSoftClipper.h"
#include "circuits/InputStage.h"
#include "circuits/MainCompressor.h"
#include "circuits/OutputSection.h"
#include "circuits/PowerSupplyModel.h"
#include "circuits/SubCompressor.h"
#include "circuits/ThermalDrift.h"
#include "circuits/TransformerModel.h"
#include "circuits/UnitVariation.h"
#include "circuits/VuMeter.h"
#include "circuits/WidthStage.h"
#include "circuits/GainRamp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace orvane::gui
{
class SkinCache;
}

namespace orvane
{
// The plug-in: owns the parameters and the fixed chain of circuit stages and runs
// them on the oversampled stream.
class Orvane7Processor : public juce::AudioProcessor,
                         private juce::AudioProcessorValueTreeState::Listener,
                         private juce::ValueTree::Listener
{
public:
    // Values the audio thread publishes once per block for the editor.
    struct Metering
    {
        std::atomic<float> inputVu { -60.0f }, outputVu { -60.0f };
        std::atomic<float> inputPeakLeft { -120.0f }, inputPeakRight { -120.0f };
        std::atomic<float> outputPeakLeft { -120.0f }, outputPeakRight { -120.0f };
        std::atomic<float> correlation { -2.0f };
        // overall, left, right for: sub compressor, HF compressor, soft clipper, main compressor
        std::atomic<float> gainReduction[4][3] {};
        std::atomic<bool> running { true };
        std::atomic<bool> stereo { true };
        // peaks at the inputs of: input TX, filter, sub, HF, soft clipper, main comp, EQ, width, output TX
        std::atomic<float> stageLevels[9] {};

        void reset();
    };

    enum StageLevel { inputTxLevel, filterLevel, subLevel, hfLevel, softClipLevel, mainLevel, eqLevel, widthLevel, outputTxLevel };
    enum GainReductionStage { subStage, hfStage, softClipStage, mainStage };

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

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const Metering& getMetering() const noexcept { return metering; }

    // Oversampling index k (factor 2^k) the chain runs at, and the one requested.
    int getCurrentOversamplingIndex() const noexcept { return currentOversampling; }
    int getRequestedOversamplingIndex() const noexcept { return requestedOversampling.load(); }
    double getProcessingRate() const noexcept { return sampleRate * static_cast<double> (1 << currentOversampling); }
    bool isPrepared() const noexcept { return prepared; }

    // Latency the chain has as it runs now (its applied oversampling factor), in host
    // samples: the delay the transition fades align the dry signal to.
    int computeLatency() const;
    // Latency the settings give (the oversampling choice and the master switch): what
    // the host is told, from the moment either changes, whether or not the chain has
    // been prepared yet.
    int settingsLatency() const;
    static int latencyFor (int oversamplingIndex, bool masterOn);
    // The latency last reported to the host, as the audio thread reads it.
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    bool isPresetModified() const noexcept { return session.isPresetModified(); }
    void setPresetModified (bool modified) noexcept { session.setPresetModified (modified); }

    // The seed this instance carries and saves; a restored seed reaches the stages at
    // the silent point of a tolerance transition.
    std::uint64_t getUnitSeed() const noexcept { return instanceSeed.load(); }

    // The editor's view of the processor (the hook records the editor is built with).
    MeteringTaps makeMeteringTaps();
    SkinHooks makeSkinHooks();
    PreviousValueHooks makePreviousValueHooks();
    PresetBarHooks makePresetBarHooks();
    SessionMemory& getSessionMemory() noexcept { return session; }
    // Every load of a sound and every capture of the one that plays goes through this.
    SoundSwitcher& getSoundSwitcher() noexcept { return sounds; }

    // Fades the output out over at most 8 samples and back in over 40 ms at the next
    // block, around a preset or program load; the switch changes of the load that
    // follows in the same message-thread callback are not interlock actions.
    void requestPresetFade();

    // Message thread, every 33 ms from the processor's timer: takes up the switch
    // changes that other threads parked for the master switch interlock.
    void serviceMessageThread();

    // Transition and fade state, for diagnostics and tests.
    TransitionMachine::State getTransitionState() const noexcept { return transitions.state(); }
    int getAppliedCircuit() const noexcept { return appliedCircuit; }
    int getAppliedTrueRail() const noexcept { return appliedTrueRail; }
    bool isChainRunning() const noexcept { return masterFade.isApplied(); }
    MasterSwitchFade::State getMasterFadeState() const noexcept { return masterFade.state(); }
    bool isStartupLimiterArmed() const noexcept { return startupLimiter.isArmed(); }
    bool isResetFadeRequested() const noexcept { return resetFade.isRequested(); }
    bool isPresetFadeRequested() const noexcept { return presetFade.isRequested(); }
    HostBypassFade::State getBypassState() const noexcept { return bypassFade.state(); }

    // The parallel-mix factor c of the last parameter push and the number of pushes
    // so far (diagnostics and tests).
    double getMixAmount() const noexcept { return output.mixFactor(); }
    double getCircuitTrim() const noexcept { return output.circuitTrim(); }
    std::int64_t getParameterPushCount() const noexcept { return parameterPushCount; }

private:
    class LatencyNotifier;

    template <typename T>
    void processAudio (juce::AudioBuffer<T>& buffer);
    template <typename T>
    void processPiece (juce::AudioBuffer<T>& buffer, int startSample, int numSamples);
    template <typename T>
    void runChain (juce::dsp::AudioBlock<T>& block, int numChannels, int factorLog2, const double* mixPerHostSample);
    template <typename T>
    void processBypassed (juce::AudioBuffer<T>& buffer);
    template <typename T>
    void passDelayedInput (juce::AudioBuffer<T>& buffer);
    void dropMetersToFloor (int numSamples);

    void followHostPosition (int numSamples);
    void beginControlPeriod();
    void endControlPeriod();
    void followChainChanges (bool immediately);
    void applyReadyChanges();
    void applyTolerance();

    void pushParameters (bool preRoll);
    // The settings the parallel mix scales, with the factor c: the input transformer's
    // (first pass) and all the others.
    void pushInputMixedSettings (double c);
    void pushMixedSettings (double c);
    void applyCircuit (int circuit);
    void applyUnit();
    void applyAge (int ageIndex);
    void applyThermalAgeing();
    void applyOversamplingFactor (int index);
    void runPreRoll();
    void publishLatency();

    bool isOn (ParameterPointerCache::Index index) const { return rawValue (index, 0.0f) > 0.5f; }
    float rawValue (ParameterPointerCache::Index index, float fallback) const;
    int choiceIndex (ParameterPointerCache::Index index, int fallback, int lo, int hi) const;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::AudioProcessorValueTreeState parameters;
    circuits::UnitVariation unit;
    circuits::TransformerModel inputTransformer;
    circuits::InputStage inputStage;
    circuits::FilterSection filter;
    circuits::SubCompressor subCompressor;
    circuits::HFCompressor hfCompressor;
    circuits::HFSoftClipper softClipper;
    circuits::MainCompressor mainCompressor;
    circuits::EQSection equaliser;
    circuits::WidthStage width;
    circuits::TransformerModel outputTransformer;
    circuits::PowerSupplyModel supply;
    circuits::ChannelCrosstalk crosstalk;
    circuits::ThermalDrift thermalDrift;
    circuits::VuMeter inputMeters[2], outputMeters[2];

    Metering metering;
    SessionMemory session { parameters };
    ChangeGestureRelay gestureRelay;
    MasterSwitchInterlock interlock { parameters };
    SoundSwitcher sounds { parameters, session, interlock, [this] { requestPresetFade(); } };
    std::shared_ptr<gui::SkinCache> skinCache;
    std::atomic<int> currentProgram { 0 };
    // A program change a host made on its audio thread (a VST3 host sends it as a
    // parameter change inside process), applied on the message thread; -1 when none.
    std::atomic<int> parkedProgram { -1 };

    ParameterPointerCache cache;

    double sampleRate = 48000.0;
    int maximumBlockLength = 0;
    int currentOversampling = 2;
    std::atomic<int> requestedOversampling { 2 };
    bool mono = false;
    bool prepared = false;
    bool preRollRunning = false;

    // Settings, fade requests and the slow couplings between stages are taken once per
    // control period of this many host samples, counted from prepareToPlay, and the
    // pieces the chain runs never straddle a period's start: the sound does not depend
    // on how the host cuts the stream into blocks.
    static constexpr int kControlPeriod = 32;
    int controlPhase = 0;            // host samples into the present period
    bool chainRunsThisPeriod = false;
    double periodSumSquares = 0.0;   // the input's energy over the period so far

    circuits::LinearGainRamp inputGain;
    circuits::OutputSection output;
    OversamplerBank oversamplers;
    DryRing dryRing;
    TransitionMachine transitions;
    MasterSwitchFade masterFade;
    ProtectiveFade resetFade, presetFade;
    TransportJumpFade jumpFade;
    HostBypassFade bypassFade;
    StartupLimiter startupLimiter;
    // Set by a state restore on the message thread, taken up by the audio thread.
    std::atomic<bool> reprepareRequested { false };
    std::atomic<bool> seedRestorePending { false };
    std::atomic<std::uint64_t> restoredSeed { 0 };
    std::atomic<std::uint64_t> instanceSeed { 0 };
    std::unique_ptr<LatencyNotifier> latencyNotifier;
    // Written on the message thread with every latency the host is told; the audio
    // thread reads this, never the framework's own figure.
    std::atomic<int> reportedLatency { 0 };

    // Applied values of the changes that re-voice several stages at once.
    int appliedCircuit = -1;
    int appliedTrueRail = -1;
    int appliedAge = -1;

    // Per-sample values of the input transformer for the second pass of a block.
    std::vector<double> scratchLoad, scratchLoadDifference, scratchMagLeft, scratchMagRight;
    // The chain runs in double precision whatever the host's sample type.
    std::vector<double> workLeft, workRight;
    // The parallel-mix factor per host sample of a piece while the mix moves.
    std::vector<double> mixTrack;
    juce::AudioBuffer<double> preRollBuffer;

    std::int64_t parameterPushCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Orvane7Processor)
};
} // namespace orvane
