#include "StripEngine.h"

#include "circuits/FastMath.h"
#include "circuits/InputStage.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
using circuits::clampValue;
using S = StripSettings;

namespace
{
    // Protective fade lengths: out, then back in.
    constexpr double kResetFadeOutSeconds = 0.0015;
    constexpr double kResetFadeInSeconds = 0.3;
    constexpr double kPresetFadeOutSeconds = 0.0015;
    constexpr int kPresetFadeOutMaximumSamples = 8;
    constexpr double kPresetFadeInSeconds = 0.04;

    int samplesFor (double seconds, double rate) { return std::max (1, static_cast<int> (std::lround (seconds * rate))); }

    float peakToDb (double peak) { return static_cast<float> (circuits::peakDb (peak)); }
} // namespace

void StripEngine::Metering::reset()
{
    inputVu = outputVu = -60.0f;
    inputPeakLeft = inputPeakRight = outputPeakLeft = outputPeakRight = -120.0f;
    correlation = -2.0f;
    for (auto& stage : gainReduction)
        for (auto& value : stage)
            value = 0.0f;
    for (auto& level : stageLevels)
        level = -120.0f;
}

StripEngine::StripEngine (const SettingsSource& settingsSource)
    : source (settingsSource)
{
    metering.reset();
    instanceSeed = strip.unitSeed();
}

//============================================================================== latency

int StripEngine::latencyFor (int oversamplingIndex, bool masterOn)
{
    if (! masterOn || ! OversamplerBank::isValidIndex (oversamplingIndex))
        return 0;
    // The input stage pads its delay to a whole number of host samples.
    const int factor = 1 << oversamplingIndex;
    return OversamplerBank::latencyFor (oversamplingIndex)
         + circuits::InputStage::latencyFor (ChannelStrip::inputStageInternalIndex (oversamplingIndex), factor) / factor;
}

int StripEngine::settingsLatency() const
{
    StripSettings present;
    source.read (present);
    return latencyFor (present.oversamplingIndex(), present.on (S::inputEnable));
}

int StripEngine::computeLatency() const
{
    const int published = appliedLatency.load (std::memory_order_relaxed);
    return published >= 0 ? published : latencyFor (getCurrentOversamplingIndex(), true);
}

int StripEngine::runningLatency() const
{
    if (! settings.on (S::inputEnable))
        return 0;
    if (! prepared || ! OversamplerBank::isValidIndex (currentOversampling))
        return latencyFor (currentOversampling, true);

    // The input stage's delay is a whole number of its own samples per host sample.
    const int factor = 1 << currentOversampling;
    return static_cast<int> (std::lround (oversamplers.latencySamples (currentOversampling))) + strip.inputStageLatency() / factor
         + renderPad.delay();
}

int StripEngine::renderPadFor (int index) const noexcept
{
    // The host compensates for the playback factor's latency; a render factor's shorter
    // delay is lengthened to it.
    if (! renderFactor.isRendering())
        return 0;
    return std::max (0, latencyFor (requestedOversampling.load(), true) - latencyFor (index, true));
}

//============================================================================== requests

void StripEngine::restoreOversampling (int index) noexcept
{
    requestedOversampling = index;
    if (prepared)
        reprepareRequested = true;
}

void StripEngine::requestResetFade()
{
    // Before the first block after prepare nothing has been heard that could click, and
    // the start-up limiter guards the start: a fade there would only mark the opening
    // of the stream (a render's first 300 ms).
    if (prepared && streamStarted.load (std::memory_order_relaxed))
        resetFade.request();
}

void StripEngine::restoreUnitSeed (std::uint64_t seed)
{
    if (seed == 0 || seed == instanceSeed.load())
        return;
    instanceSeed = seed;
    if (prepared)
    {
        // The stages take the restored tolerances at a silent point.
        restoredSeed = seed;
        seedRestorePending = true;
    }
    else
    {
        // Nothing runs: the seed goes straight in, replacing any older one still
        // waiting from a restore made while the engine was prepared.
        seedRestorePending = false;
        strip.setUnitSeed (seed);
    }
}

//============================================================================== lifecycle

void StripEngine::prepare (double newSampleRate, int samplesPerBlock, int numInputs)
{
    juce::ScopedNoDenormals noDenormals;
    prepared = false;

    source.read (settings);
    numInputChannels = numInputs;
    mono = numInputs < 2;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maximumBlockLength = std::max (1, samplesPerBlock);

    for (auto& meter : inputMeters)
        meter.prepare (sampleRate);
    for (auto& meter : outputMeters)
        meter.prepare (sampleRate);

    oversamplers.create (maximumBlockLength);

    const int playback = clampValue (static_cast<int> (std::lround (settings.value (S::outputOversampling))) + 1, 1, 4);
    requestedOversampling = playback;
    // A host that renders offline from the start gets the render factor right away.
    renderFactor.clearWaiting();
    const int index = renderFactor.startIndex (playback);
    renderFactor.applied (index, playback);
    currentOversampling = index;
    appliedOversampling = index;

    if (seedRestorePending.exchange (false))
        strip.setUnitSeed (restoredSeed.load());
    strip.prepare (sampleRate, maximumBlockLength, index, kControlPeriod, settings);

    inputGain.setLength (static_cast<int> (std::floor (0.02 * sampleRate)));
    inputGain.setCurrentAndTarget (circuits::dbToGain (settings.value (S::inputGain)));

    dryRing.prepare (maximumBlockLength);
    transitions.prepare (sampleRate);
    reprepareRequested = false;
    masterFade.prepare (sampleRate);
    masterFade.reset (settings.on (S::inputEnable));
    jumpFade.prepare (sampleRate);
    resetFade.prepare (samplesFor (kResetFadeOutSeconds, sampleRate), samplesFor (kResetFadeInSeconds, sampleRate));
    presetFade.prepare (std::min (samplesFor (kPresetFadeOutSeconds, sampleRate), kPresetFadeOutMaximumSamples),
                        samplesFor (kPresetFadeInSeconds, sampleRate));
    startupLimiter.prepare (sampleRate);
    bypassFade.prepare (sampleRate);
    int longest = 0, shortest = latencyFor (OversamplerBank::kMinIndex, true);
    for (int i = OversamplerBank::kMinIndex; i <= OversamplerBank::kMaxIndex; ++i)
    {
        longest = std::max (longest, latencyFor (i, true));
        shortest = std::min (shortest, latencyFor (i, true));
    }
    renderPad.prepare (longest - shortest);
    renderPad.setDelay (renderPadFor (index));
    mixTrack.assign (static_cast<size_t> (maximumBlockLength), 1.0);
    preRollBuffer.setSize (2, maximumBlockLength, false, true, false);

    controlPhase = 0;
    periodSumSquares = 0.0;
    chainRunsThisPeriod = masterFade.isApplied();

    prepared = true;
    runPreRoll();
    streamStarted = false;
    startupLimiter.arm();
}

void StripEngine::runPreRoll()
{
    juce::ScopedNoDenormals noDenormals;
    preRollRunning = true;

    // About a second, in whole control periods so that the stream that follows starts
    // one; the same whatever block size the host prepared.
    const int total = (static_cast<int> (std::lround (sampleRate)) + kControlPeriod - 1) / kControlPeriod * kControlPeriod;
    for (int done = 0; done < total;)
    {
        const int n = std::min (maximumBlockLength, total - done);
        preRollBuffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = preRollBuffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                d[i] = ((done + i) & 1) == 0 ? -1e-15 : 1e-15;
        }
        processAudio (preRollBuffer, std::nullopt);
        done += n;
    }

    preRollRunning = false;
    jumpFade.forgetPosition();
    metering.reset();
    metering.running = masterFade.isApplied();
    metering.stereo = ! mono;
}

void StripEngine::release()
{
    prepared = false;
    strip.reset();
    for (auto& meter : inputMeters)
        meter.reset();
    for (auto& meter : outputMeters)
        meter.reset();
    metering.reset();
    jumpFade.clear();
}

//============================================================================== audio

template <typename T>
void StripEngine::process (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition)
{
    if (buffer.getNumSamples() > 0)
        bypassFade.beginBlock (false);
    processAudio (buffer, hostPosition);
}

template <typename T>
void StripEngine::processBypassed (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition)
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return;
    if (! prepared)
    {
        buffer.clear();
        return;
    }

    // Until the crossfade has reached the input, the chain runs and is faded out.
    bypassFade.beginBlock (true);
    if (bypassFade.chainRuns())
        processAudio (buffer, hostPosition);
    else
        passDelayedInput (buffer);
}

void StripEngine::dropMetersToFloor (int numSamples)
{
    // Nothing is processed: the needles fall as they would with silence, the peaks and
    // the reductions show nothing.
    for (int i = 0; i < numSamples; ++i)
        for (auto* meters : { inputMeters, outputMeters })
        {
            meters[0].processSample (0.0);
            meters[1].processSample (0.0);
        }
    metering.inputVu = static_cast<float> (std::max (inputMeters[0].getLevelDb(), inputMeters[1].getLevelDb()));
    metering.outputVu = static_cast<float> (std::max (outputMeters[0].getLevelDb(), outputMeters[1].getLevelDb()));
    metering.inputPeakLeft = metering.inputPeakRight = metering.outputPeakLeft = metering.outputPeakRight = -120.0f;
    metering.correlation = -2.0f;
    for (auto& stage : metering.gainReduction)
        for (auto& value : stage)
            value = 0.0f;
    for (auto& level : metering.stageLevels)
        level = -120.0f;
}

template <typename T>
void StripEngine::passDelayedInput (juce::AudioBuffer<T>& buffer)
{
    const int n = buffer.getNumSamples();
    dropMetersToFloor (n);

    // A non-finite input is silenced here as on the processed path.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
            {
                buffer.clear();
                return;
            }
    }

    // Bypass keeps the reported latency so that switching it never shifts the track.
    const int delay = std::min (reportedLatency.load (std::memory_order_relaxed), dryRing.size() - 1);
    const int numIn = numInputChannels;
    for (int start = 0; start < n; start += maximumBlockLength)
    {
        const int len = std::min (maximumBlockLength, n - start);
        auto* left = buffer.getWritePointer (0, start);
        auto* right = numIn > 1 && buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr;
        dryRing.write (left, right, len);
        for (int i = 0; i < len; ++i)
        {
            left[i] = static_cast<T> (dryRing.left (i, delay));
            if (right != nullptr)
                right[i] = static_cast<T> (dryRing.right (i, delay));
        }
    }
    for (int ch = numIn; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);
}

template <typename T>
void StripEngine::processAudio (juce::AudioBuffer<T>& buffer, std::optional<std::int64_t> hostPosition)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // Hosts send empty blocks to flush parameters; they must not touch any state.
    if (n == 0)
        return;

    if (! prepared)
    {
        buffer.clear();
        return;
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
            {
                if (! buffer.hasBeenCleared())
                    buffer.clear();
                return;
            }
    }

    // Whole host blocks: how far a position may move between blocks is judged against
    // the host's block length, not against the pieces the chain runs.
    if (! preRollRunning)
    {
        // Nothing has been heard of a stream not yet started, nor after a jump's silent
        // first sample: places where the chain may take a render factor.
        const bool jumped = hostPosition.has_value() && jumpFade.checkPosition (*hostPosition, n);
        const bool silentPoint = jumped || ! streamStarted.load (std::memory_order_relaxed);
        streamStarted.store (true, std::memory_order_relaxed);
        if (renderFactor.switchAtBlock (silentPoint, requestedOversampling.load(), n, sampleRate))
        {
            switchToRenderFactor();
            // The pre-roll forgot where the host is; the fade the jump started stays.
            if (hostPosition.has_value())
                jumpFade.checkPosition (*hostPosition, n);
        }
    }

    for (int start = 0; start < n;)
    {
        const int piece = std::min ({ n - start, maximumBlockLength, kControlPeriod - controlPhase });
        processPiece (buffer, start, piece);
        start += piece;
    }
}

template <typename T>
void StripEngine::feedMeters (circuits::VuMeter* meters, std::atomic<float>& peakLeft, std::atomic<float>& peakRight,
                              const T* left, const T* right, int n, bool monoRightIsLeft)
{
    double peakL = 0.0, peakR = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double l = left[i];
        const double r = right == nullptr ? l : static_cast<double> (right[i]);
        meters[0].processSample (l);
        meters[1].processSample (r);
        peakL = std::max (peakL, std::abs (l));
        peakR = std::max (peakR, std::abs (r));
    }
    peakLeft = peakToDb (peakL);
    peakRight = right == nullptr ? (monoRightIsLeft ? peakToDb (peakL) : -120.0f) : peakToDb (peakR);
}

template <typename T>
void StripEngine::meterCorrelation (const T* left, const T* right, int n)
{
    if (right == nullptr)
    {
        metering.correlation = -2.0f;
        return;
    }
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double l = left[i], r = right[i];
        sumLR += l * r;
        sumLL += l * l;
        sumRR += r * r;
    }
    const double norm = std::sqrt (sumLL * sumRR);
    float correlation;
    if (std::sqrt ((sumLL + sumRR) * 0.5 / n) < 1e-6)
        correlation = -2.0f;
    else if (norm <= 1e-18)
        correlation = 1.0f;
    else
        correlation = static_cast<float> (clampValue (sumLR / norm, -1.0, 1.0));
    metering.correlation = correlation;
}

template <typename T>
void StripEngine::processPiece (juce::AudioBuffer<T>& hostBuffer, int startSample, int numSamples)
{
    const int totalChannels = hostBuffer.getNumChannels();
    juce::AudioBuffer<T> buffer (hostBuffer.getArrayOfWritePointers(), totalChannels, startSample, numSamples);

    const int numIn = std::min (numInputChannels, totalChannels);
    const int numChannels = std::min (numIn, 2);
    const bool isMono = numChannels < 2;
    const int n = numSamples;

    for (int ch = numIn; ch < totalChannels; ++ch)
        buffer.clear (ch, 0, n);
    if (numChannels == 0)
        return;

    T* left = buffer.getWritePointer (0);
    T* right = isMono ? nullptr : buffer.getWritePointer (1);

    dryRing.write (left, right, n);
    const bool periodStarts = controlPhase == 0;
    if (periodStarts)
        beginControlPeriod();
    if (startupLimiter.isArmed())
        startupLimiter.measureInput (left, right, n);

    const int latency = runningLatency();
    appliedLatency.store (latency, std::memory_order_relaxed);
    const bool running = chainRunsThisPeriod;
    metering.stereo = ! isMono;

    if (running)
    {
        // Input gain, ramped per sample so that the ramp does not depend on the blocks.
        if (periodStarts)
            inputGain.setTarget (circuits::dbToGain (settings.value (S::inputGain)));
        if (inputGain.isRamping())
        {
            for (int i = 0; i < n; ++i)
            {
                const double g = inputGain.next();
                left[i] = static_cast<T> (left[i] * g);
                if (right != nullptr)
                    right[i] = static_cast<T> (right[i] * g);
            }
        }
        else if (std::abs (inputGain.getCurrent() - 1.0) > 1e-9)
        {
            const double g = inputGain.getCurrent();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                    d[i] = static_cast<T> (d[i] * g);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            const double l = left[i];
            const double r = isMono ? l : static_cast<double> (right[i]);
            periodSumSquares += l * l + r * r;
        }
        feedMeters (inputMeters, metering.inputPeakLeft, metering.inputPeakRight, left, right, n, false);

        if (periodStarts)
            pushSettings (preRollRunning);

        // A moving parallel mix is smoothed per host sample; the chain hands each value
        // to the stages at its own sample.
        auto& output = strip.outputSection();
        const bool mixMoving = output.isMixMoving();
        if (mixMoving)
            for (int i = 0; i < n; ++i)
                mixTrack[static_cast<size_t> (i)] = output.advanceMix();

        juce::dsp::AudioBlock<T> hostBlock (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (n));
        const double* mix = mixMoving ? mixTrack.data() : nullptr;
        if (oversamplers.isReady() && OversamplerBank::isValidIndex (currentOversampling))
        {
            auto& os = oversamplers.get<T> (currentOversampling);
            auto upsampled = os.processSamplesUp (hostBlock);
            strip.process (upsampled, numChannels, currentOversampling, settings, mix);
            os.processSamplesDown (hostBlock);
            renderPad.process (left, right, n);
        }
        else
        {
            strip.process (hostBlock, numChannels, 0, settings, mix);
        }
        for (int s = 0; s < ChannelStrip::numStageLevels; ++s)
            metering.stageLevels[s] = peakToDb (strip.stageLevels()[s]);

        // While a change is made, the listener hears the latency-aligned input at the
        // output gain.
        if (! transitions.isIdle())
            transitions.crossfade (left, right, n, dryRing, std::min (dryRing.size() - 1, latency), output.outputGain());

        feedMeters (outputMeters, metering.outputPeakLeft, metering.outputPeakRight, left, right, n, true);

        double reductions[ChannelStrip::numReducingStages][3];
        strip.gainReductions (reductions);
        for (int s = 0; s < ChannelStrip::numReducingStages; ++s)
            for (int v = 0; v < 3; ++v)
                metering.gainReduction[s][v] = static_cast<float> (std::abs (reductions[s][v]));
    }
    else
    {
        feedMeters (inputMeters, metering.inputPeakLeft, metering.inputPeakRight, left, right, n, false);
        for (auto& stage : metering.gainReduction)
            for (auto& value : stage)
                value = 0.0f;
    }

    // Protective fades, the master switch crossfade and the start-up limiter, in place.
    if (! preRollRunning)
        jumpFade.process (left, right, n);
    resetFade.process (left, right, n);
    presetFade.process (left, right, n);
    masterFade.process (left, right, n, dryRing);
    if (startupLimiter.isArmed() && ! preRollRunning && settings.on (S::inputEnable))
        startupLimiter.process (left, right, n);
    if (! bypassFade.isActive())
        bypassFade.process (left, right, n, dryRing, std::min (reportedLatency.load (std::memory_order_relaxed), dryRing.size() - 1));

    if (! running)
        feedMeters (outputMeters, metering.outputPeakLeft, metering.outputPeakRight, left, right, n, false);
    metering.running = masterFade.isApplied();

    // Correlation of the final output.
    meterCorrelation (left, right, n);

    metering.inputVu = static_cast<float> (std::max (inputMeters[0].getLevelDb(), inputMeters[1].getLevelDb()));
    metering.outputVu = static_cast<float> (std::max (outputMeters[0].getLevelDb(), outputMeters[1].getLevelDb()));

    controlPhase += n;
    if (controlPhase == kControlPeriod)
    {
        endControlPeriod();
        controlPhase = 0;
    }
}

//============================================================================== control period

void StripEngine::beginControlPeriod()
{
    source.read (settings);

    if (! preRollRunning)
    {
        resetFade.beginBlock();
        presetFade.beginBlock();
    }

    const bool chainRuns = masterFade.isApplied();
    const int index = transitions.beginBlock (chainRuns, preRollRunning, oversamplers.isReady());
    if (OversamplerBank::isValidIndex (index))
    {
        oversamplers.reset (index);
        applyOversamplingFactor (index);
    }

    if (! preRollRunning && oversamplers.isReady() && transitions.isIdle())
    {
        // A render factor stays while the host renders offline; otherwise the playback
        // factor is the one to run at.
        const int target = oversamplingTarget();
        const bool padMoves = renderPadFor (target) != renderPad.delay();
        if (OversamplerBank::isValidIndex (target) && (target != currentOversampling || reprepareRequested.load() || padMoves))
            if (transitions.startOversamplingChange (target))
                reprepareRequested = false;
    }

    // Nobody hears a chain that is off: its changes are made at once.
    if (! chainRuns && ! preRollRunning)
        followChainChanges (true);
    applyReadyChanges();

    masterFade.beginBlock (settings.on (S::inputEnable));
    // A switch that turns over inside a period takes the chain on or off at the next.
    chainRunsThisPeriod = masterFade.isApplied();

    strip.beginControlPeriod();
}

void StripEngine::endControlPeriod()
{
    if (chainRunsThisPeriod)
        strip.endControlPeriod (kControlPeriod << currentOversampling, 0.5 / kControlPeriod * periodSumSquares);
    periodSumSquares = 0.0;
}

void StripEngine::pushSettings (bool preRoll)
{
    ++parameterPushCount;
    const double c = strip.beginSettings (settings);
    // A new input circuit, TrueRail class, device age or restored seed re-voices several
    // stages at once: made at a silent point, except while pre-rolling.
    followChainChanges (preRoll);
    strip.applyStageSettings (settings, c);
}

void StripEngine::followChainChanges (bool immediately)
{
    const int circuit = settings.choice (S::inputCircuit, 0, 2);
    if (circuit != strip.appliedCircuit())
    {
        if (immediately || strip.appliedCircuit() < 0)
            strip.applyCircuit (circuit);
        else
            transitions.startCircuitChange();
    }

    const int trueRail = settings.choice (S::inputTrueRail, 0, 2);
    strip.setUnitTrueRail (trueRail);
    const int age = settings.choice (S::outputAge, 0, 3);
    if (trueRail != strip.appliedTrueRail() || age != strip.appliedAge() || seedRestorePending.load())
    {
        if (immediately || strip.appliedTrueRail() < 0)
            applyTolerance();
        else
            transitions.startToleranceChange();
    }
}

void StripEngine::applyReadyChanges()
{
    if (transitions.takeReadyCircuitChange())
        strip.applyCircuit (settings.choice (S::inputCircuit, 0, 2));
    if (transitions.takeReadyToleranceChange())
        applyTolerance();
}

void StripEngine::applyTolerance()
{
    if (seedRestorePending.exchange (false))
        strip.setUnitSeed (restoredSeed.load());
    strip.applyTolerance (settings);
}

void StripEngine::applyOversamplingFactor (int index)
{
    strip.setOversampling (index);
    currentOversampling = index;
    appliedOversampling = index;
    renderFactor.applied (index, requestedOversampling.load());
    renderPad.setDelay (renderPadFor (index));
}

void StripEngine::switchToRenderFactor()
{
    // At the silent first sample after the host's jump to the render start: the chain
    // takes the render factor and settles there, as a prepare would, before the render's
    // first sample is made.
    const int index = renderFactor.renderIndex();
    oversamplers.reset (index);
    applyOversamplingFactor (index);
    // The start-up limiter, still guarding a stream that has just begun, starts over
    // after this pre-roll as it does after prepare's.
    const bool guarding = startupLimiter.isArmed();
    runPreRoll();
    if (guarding)
        startupLimiter.arm();
}

template void StripEngine::process<float> (juce::AudioBuffer<float>&, std::optional<std::int64_t>);
template void StripEngine::process<double> (juce::AudioBuffer<double>&, std::optional<std::int64_t>);
template void StripEngine::processBypassed<float> (juce::AudioBuffer<float>&, std::optional<std::int64_t>);
template void StripEngine::processBypassed<double> (juce::AudioBuffer<double>&, std::optional<std::int64_t>);
} // namespace orvane
