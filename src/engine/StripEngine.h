#pragma once

// The engine: everything that makes the sound, with no host in sight. StripSettings is
// the plain value of every setting; ChannelStrip is the chain of modelled circuits for
// one channel pair; StripEngine runs it on a host's stream (oversampling, the control
// period, fades and transitions, pre-roll, latency and metering). The plug-in shell and
// the offline renderer both drive StripEngine.

#include "ChannelStrip.h"
#include "DryRing.h"
#include "HostBypassFade.h"
#include "LatencyPad.h"
#include "MasterSwitchFade.h"
#include "OversamplerBank.h"
#include "ProtectiveFade.h"
#include "RenderFactor.h"
#include "StartupLimiter.h"
#include "StripSettings.h"
#include "TransitionMachine.h"
#include "TransportJumpFade.h"

#include "circuits/GainRamp.h"
#include "circuits/VuMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane
{
class StripEngine
{
public:
    // Where the engine reads the settings from, once per control period. The plug-in
    // reads its host parameters; the renderer hands over fixed settings.
    class SettingsSource
    {
    public:
        virtual ~SettingsSource() = default;
        virtual void read (StripSettings& settings) const = 0;
    };

    // Values the audio thread publishes once per piece for the editor and the renderer.
    struct Metering
    {
        std::atomic<float> inputVu { -60.0f }, outputVu { -60.0f };
        std::atomic<float> inputPeakLeft { -120.0f }, inputPeakRight { -120.0f };
        std::atomic<float> outputPeakLeft { -120.0f }, outputPeakRight { -120.0f };
        std::atomic<float> correlation { -2.0f };
        // overall, left, right for each of ChannelStrip's reducing stages
        std::atomic<float> gainReduction[ChannelStrip::numReducingStages][3] {};
        std::atomic<bool> running { true };
        std::atomic<bool> stereo { true };
        // peaks at each stage's input, in ChannelStrip's StageLevel order
        std::atomic<float> stageLevels[ChannelStrip::numStageLevels] {};

        void reset();
    };

    // Settings, fade requests and the slow couplings between stages are taken once per
    // control period of this many host samples, counted from prepare, and the pieces the
    // chain runs never straddle a period's start: the sound does not depend on how the
    // host cuts the stream into blocks.
    static constexpr int kControlPeriod = 32;

    explicit StripEngine (const SettingsSource& source);

    // Prepares for a stream (allocating everything any factor needs) and pre-rolls the
    // chain for about a second so that it starts settled.
    void prepare (double sampleRate, int maximumBlockLength, int numInputChannels);
    void release();

    // One host block in place. hostPosition is the playhead's position in samples when
    // the host gives one: a jump fades out and back in.
    template <typename T>
    void process (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition);
    // One host block while the host bypasses the plug-in: the chain fades to the
    // latency-aligned input, which then passes with the same latency.
    template <typename T>
    void processBypassed (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition);

    // Latency of an oversampling index with the master switch on or off, in host samples.
    static int latencyFor (int oversamplingIndex, bool masterOn);
    // Latency the present settings give: what a host is told, whether or not the chain
    // has been prepared yet.
    int settingsLatency() const;
    // Latency the chain has as it ran in its last piece (its applied factor, and the
    // padding a render factor gets); the settings' latency before the first piece.
    int computeLatency() const;
    // The latency the host was last told; bypass keeps it.
    void setReportedLatency (int latency) noexcept { reportedLatency.store (latency); }
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    // Another thread's requests, taken up at the next control period.
    void requestOversampling (int index) noexcept { requestedOversampling = index; }
    // A restored state: every stage is prepared again for the factor at a silent point.
    void restoreOversampling (int index) noexcept;
    void requestResetFade();
    void requestPresetFade() { presetFade.request(); }
    // The unit's seed; a seed restored while the chain runs reaches the stages at the
    // silent point of a tolerance transition.
    std::uint64_t getUnitSeed() const noexcept { return instanceSeed.load(); }
    void restoreUnitSeed (std::uint64_t seed);

    // Offline rendering at a render factor of its own; see RenderFactor.
    void setNonRealtime (bool offline) noexcept { renderFactor.setNonRealtime (offline); }
    void setRenderOversampling (int index) noexcept { renderFactor.setRenderIndex (index); }
    int getRenderOversampling() const noexcept { return renderFactor.renderIndex(); }
    RenderFactor::Notice takeRenderNotice() noexcept { return renderFactor.takeNotice(); }

    const Metering& getMetering() const noexcept { return metering; }
    int getCurrentOversamplingIndex() const noexcept { return appliedOversampling.load (std::memory_order_relaxed); }
    int getRequestedOversamplingIndex() const noexcept { return requestedOversampling.load(); }
    double getProcessingRate() const noexcept { return sampleRate * static_cast<double> (1 << getCurrentOversamplingIndex()); }
    bool isPrepared() const noexcept { return prepared; }

    // Transition and fade state, for diagnostics and tests.
    TransitionMachine::State getTransitionState() const noexcept { return transitions.state(); }
    int getAppliedCircuit() const noexcept { return strip.appliedCircuit(); }
    int getAppliedTrueRail() const noexcept { return strip.appliedTrueRail(); }
    bool isChainRunning() const noexcept { return masterFade.isApplied(); }
    MasterSwitchFade::State getMasterFadeState() const noexcept { return masterFade.state(); }
    bool isStartupLimiterArmed() const noexcept { return startupLimiter.isArmed(); }
    bool isResetFadeRequested() const noexcept { return resetFade.isRequested(); }
    bool isPresetFadeRequested() const noexcept { return presetFade.isRequested(); }
    HostBypassFade::State getBypassState() const noexcept { return bypassFade.state(); }
    double getMixAmount() const noexcept { return strip.outputSection().mixFactor(); }
    double getCircuitTrim() const noexcept { return strip.outputSection().circuitTrim(); }
    std::int64_t getParameterPushCount() const noexcept { return parameterPushCount; }

private:
    template <typename T>
    void processAudio (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition);
    template <typename T>
    void processPiece (juce::AudioBuffer<T>& buffer, int startSample, int numSamples);
    template <typename T>
    void passDelayedInput (juce::AudioBuffer<T>& buffer);
    void dropMetersToFloor (int numSamples);
    template <typename T>
    void feedMeters (circuits::VuMeter* meters, std::atomic<float>& peakLeft, std::atomic<float>& peakRight,
                     const T* left, const T* right, int numSamples, bool monoRightIsLeft);
    template <typename T>
    void meterCorrelation (const T* left, const T* right, int numSamples);

    void beginControlPeriod();
    void endControlPeriod();
    void pushSettings (bool preRoll);
    void followChainChanges (bool immediately);
    void applyReadyChanges();
    void applyTolerance();
    void applyOversamplingFactor (int index);
    int runningLatency() const;
    int oversamplingTarget() const noexcept { return renderFactor.target (requestedOversampling.load()); }
    int renderPadFor (int index) const noexcept;
    void switchToRenderFactor();
    void runPreRoll();

    const SettingsSource& source;
    // The settings as the present control period took them (audio thread).
    StripSettings settings;
    ChannelStrip strip;
    circuits::VuMeter inputMeters[2], outputMeters[2];
    Metering metering;

    double sampleRate = 48000.0;
    int maximumBlockLength = 0;
    int numInputChannels = 2;
    int currentOversampling = 2;
    // currentOversampling and the latency as other threads may read them.
    std::atomic<int> appliedOversampling { 2 };
    std::atomic<int> appliedLatency { -1 };
    std::atomic<int> requestedOversampling { 2 };
    bool mono = false;
    bool prepared = false;
    bool preRollRunning = false;
    std::atomic<bool> streamStarted { false }; // a block has been processed since prepare

    int controlPhase = 0;            // host samples into the present period
    bool chainRunsThisPeriod = false;
    double periodSumSquares = 0.0;   // the input's energy over the period so far

    circuits::LinearGainRamp inputGain;
    OversamplerBank oversamplers;
    DryRing dryRing;
    TransitionMachine transitions;
    MasterSwitchFade masterFade;
    ProtectiveFade resetFade, presetFade;
    TransportJumpFade jumpFade;
    HostBypassFade bypassFade;
    RenderFactor renderFactor;
    LatencyPad renderPad;
    StartupLimiter startupLimiter;
    // Set on the message thread by a state restore, taken up by the audio thread.
    std::atomic<bool> reprepareRequested { false };
    std::atomic<bool> seedRestorePending { false };
    std::atomic<std::uint64_t> restoredSeed { 0 };
    std::atomic<std::uint64_t> instanceSeed { 0 };
    // Written on the message thread with every latency the host is told; the audio
    // thread reads this, never the host's own figure.
    std::atomic<int> reportedLatency { 0 };

    // The parallel-mix factor per host sample of a piece while the mix moves.
    std::vector<double> mixTrack;
    juce::AudioBuffer<double> preRollBuffer;

    std::int64_t parameterPushCount = 0;
};
} // namespace orvane
