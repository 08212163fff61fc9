/*
 * Models a stereo input stage: a transistor pair or a triode pair, optionally run at 2^k times the
 * host rate through a HalfBandOversampler. At host rate it follows them with a coupling high-pass
 * whose removed low end partly leaks back, a circuit-specific lift or idle gate, thermal drift and
 * a DC offset, then crossfades against a dry path delayed by the same latency. processBlock cuts
 * each host block into pieces that never cross a control period. Each period begins by reading the
 * supply rail and drift source and ends by folding the mean wet output into a per-channel DC
 * estimate. A circuit change that swaps device type waits for the ramp and is installed by
 * applyPending; until prepare runs, only the devices process audio.
 */
#include "InputStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"
#include "ThermalDrift.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    // Tolerance streams of the input devices (channel is the second stream number).
    constexpr std::uint64_t kTransistorStream = 0x494e5452414e53ULL;
    constexpr std::uint64_t kTriodeStream = 0x494e54524f4445ULL;

    constexpr double kTubeTrimLoose = 0.9885530946569389; // -0.1 dB for the loosest tube class

    constexpr double kDriveGlidePerSecond = 33.333333333333336; // 30 ms
    constexpr double kTransistorLowpassHz = 40000.0;
    constexpr double kTubeLowpassHz = 50000.0;
    constexpr double kSlewPerHz = 0.07246376811594203;          // slew per device sample per Hz of gain-bandwidth

    // transistor circuits
    constexpr double kTransistorInputGain = 0.7079457843841379;  // -3 dB into the device
    constexpr double kTransistorOutputTrim = 0.956;
    constexpr double kTransistorMakeup = 1.4125375446227544;     // +3 dB after the device
    constexpr double kSllCrossoverDepth = 0.03;
    constexpr double kSllCrossoverSharpness = 50.0;
    constexpr double kSllEvenOrder = 0.006;
    constexpr double kNevyEvenOrder = 0.008;

    // triode circuit
    constexpr double kTubeInputGain = 0.5623413251903491;        // -5 dB into the grid
    constexpr double kTubeSaturation = 5.7;
    constexpr double kTubeMakeup = 1.7782794100389228;           // +5 dB after the tube

    // host-side filters
    constexpr double kResidualFastPerSecond = 2.0;
    constexpr double kResidualSlowPerSecond = 0.2;
    constexpr double kResidualFastShare = 0.6;
    constexpr double kResidualSlowShare = 0.4;
    constexpr double kLiftHz = 200.0;
    constexpr double kLiftAmount = 0.0471285480508996;           // +0.4 dB below the lift corner

    // Amok idle gate
    constexpr double kGateThreshold = 0.0001;
    constexpr double kEnvelopeDecayPerSecond = 4.0;
    constexpr double kGateAttackSeconds = 0.0018;
    constexpr double kGateReleasePerSecond = 5.0;
    constexpr double kGateFloor = 0.3;

    constexpr double kOffsetRampSeconds = 0.005;
    constexpr double kIndexChangeSilenceSeconds = 0.005;
    constexpr double kDcEstimatePerSecond = 27.027027027027028;

    // supply draw
    constexpr double kLoadPerSignal = 0.03;

    // thermal coupling
    constexpr double kTemperaturePerHeat = 0.00026;              // volts of Vbe shift per unit of heat
    constexpr double kHeaterPerHeat = 0.01;


    // 0.95..1.05 (F1) and 0.9..1.1 (F2) from the positive rail: a sagging rail gives a
    // little more colour, a high rail a little less.
    void supplyFactors (const PowerSupplyModel* supply, double& f1, double& f2)
    {
        // Both factors stay at 1.0 with no supply or no positive nominal rail.
        f1 = f2 = 1.0;
        if (supply == nullptr || supply->nominalPositiveRail() <= 0.0)
            return;
        // g = (V+ / V+ nominal - 1) * 24.99999999999998 and e^(2 g), kept by the supply
        const auto& rail = supply->railSigmoid();
        const double g = rail.deviation;
        // Beyond |g| = 18 the logistic term is within about e^-36 of 0 or 1, so the limits are
        // taken directly. At g = 0, s = 0.5 and both factors are 1.0; a high rail makes g
        // positive, s smaller and the factors lower.
        if (g > 18.0)
        {
            f1 = 0.95;
            f2 = 0.8999999999999999;
        }
        else if (g < -18.0)
        {
            f1 = 1.05;
            f2 = 1.1;
        }
        else
        {
            const double s = 1.0 / (rail.exponential + 1.0);
            f1 = 0.95 + 0.1 * s;
            f2 = 0.8999999999999999 + 0.20000000000000018 * s;
        }
    }
} // namespace

InputStage::InputStage()
{
    // Sets the SLL constants and the coefficients at the default rate, which processUnprepared
    // uses until the first prepare.
    applyCircuit (sll);
    updateRates();
    updateHostRateCoefficients();
}

InputStage::~InputStage() = default;

const InputStage::CircuitConstants& InputStage::constantsFor (int circuit)
{
    static const CircuitConstants table[] = {
        // coupling Hz, residual DC, gain-bandwidth Hz, DC offset (1e-6), thermal depth, quiescent load
        { 0.3, 0.002, 12.0e6, 2.0, 0.005, 0.02 },  // SLL
        { 7.2, 0.05, 3.0e6, 200.0, 0.005, 0.02 },  // Nevy
        { 3.4, 0.008, 1.5e6, 800.0, 0.006, 0.04 }, // Amok
    };
    // Circuit numbers outside 0..2 take the nearest row.
    return table[clampValue (circuit, 0, 2)];
}

void InputStage::prepare (double newRate, int maximumBlockLength)
{
    // Rates below 1 kHz are raised to 1 kHz.
    sampleRate = std::max (newRate, 1000.0);
    const int m = std::max (maximumBlockLength, 1);

    // The oversamplers for every internal index and the work and load buffers are rebuilt only on
    // the first prepare or when the block length changes; a new rate alone keeps them.
    if (m != maxBlock || oversamplers[0] == nullptr)
    {
        for (int k = 1; k <= kMaxInternalIndex; ++k)
        {
            auto& os = oversamplers[static_cast<size_t> (k - 1)];
            os = std::make_unique<HalfBandOversampler> (k);
            os->initProcessing (m);
        }
        maxBlock = m;
        const auto size = static_cast<size_t> (m);
        loads.assign (size, 0.0);
        signedLoads.assign (size, 0.0);
        workLeft.assign (size, 0.0);
        workRight.assign (size, 0.0);
    }

    const bool firstTime = ! prepared;
    prepared = true;
    ramp.prepare (sampleRate);
    updateHostRateCoefficients();
    updateRates();
    updatePadding();
    // A pending device swap is installed here at once instead of waiting for the fade.
    applyCircuit (circuitPending ? pendingCircuit : circuitIndex);
    circuitPending = false;
    // Only the first prepare clears the state; later ones keep the device, filter and delay-line
    // state.
    if (firstTime)
        reset();
}

void InputStage::updateHostRateCoefficients()
{
    couplingCoefficient = std::exp (-onepole::kTwoPi * constants.couplingHz / sampleRate);
    fastCoefficient = onepole::rateCoefficient (kResidualFastPerSecond, sampleRate);
    slowCoefficient = onepole::rateCoefficient (kResidualSlowPerSecond, sampleRate);
    liftCoefficient = onepole::cornerCoefficient (kLiftHz, sampleRate);
    envelopeDecay = std::exp (-kEnvelopeDecayPerSecond / sampleRate);
    gateAttack = 1.0 / (kGateAttackSeconds * sampleRate);
    gateRelease = std::exp (-kGateReleasePerSecond / sampleRate);
    offsetStep = 1.0 / (kOffsetRampSeconds * sampleRate);
}

void InputStage::updateRates()
{
    // At 48 kHz with currentIndex 2, the devices run at 192 kHz.
    rate = usesOversampler() ? sampleRate * static_cast<double> (1 << currentIndex) : sampleRate;
    for (auto& t : transistors)
        t.prepare (rate);
    for (auto& t : triodes)
        t.prepare (rate);

    const double lowpassHz = isTube() ? kTubeLowpassHz : kTransistorLowpassHz;
    lowpassCoefficient = rate > 1.0 ? onepole::cornerCoefficient (lowpassHz, rate) : 0.0;
    // slewLimit is the largest unsoftened step per device sample. SLL's 12 MHz at 192 kHz gives
    // 0.0725 * 62.5, about 4.53; Amok's 1.5 MHz at 48 kHz gives about 2.26.
    slewLimit = kSlewPerHz * constants.gainBandwidthHz / std::max (rate, 1.0);
    // The drive glide advances once per device sample, so its coefficient uses the device rate.
    driveCoefficient = onepole::rateCoefficient (kDriveGlidePerSecond, rate);
}

void InputStage::reset()
{
    for (auto& t : transistors)
        t.reset();
    for (auto& t : triodes)
        t.reset();

    deviceLowpass = {};
    slewPrevious = {};
    couplingState = {};
    couplingPrevious = {};
    residualFast = {};
    residualSlow = {};
    lift = {};
    envelope = {};
    gate = 1.0;
    offsetRamp = 0.0;
    dcEstimates = {};
    controlPosition = 0;
    periodSums = {};
    periodSummed = 0;
    for (auto& line : dryDelay)
        line.fill (0.0);
    dryWrite = 0;
    clearPadding();
    silenceCount = 0;
    // After a reset the drive jumps straight to its target instead of gliding.
    driveSmoothed = driveTarget;

    // A reset installs any pending circuit and noise-flag change at once.
    if (circuitPending)
    {
        applyCircuit (pendingCircuit);
        circuitPending = false;
    }
    transistorNoiseFlag.apply();
    triodeNoiseFlag.apply();
    ramp.reset();

    for (auto& os : oversamplers)
        if (os != nullptr)
            os->reset();
}

void InputStage::setTolerance (std::uint64_t seed, double amount)
{
    unitSeed = seed;
    toleranceAmount = amount;
    retolerance();
}

void InputStage::retolerance()
{
    for (std::uint64_t channel = 0; channel < 2; ++channel)
    {
        transistors[channel].setTolerance (unitSeed, kTransistorStream, channel, toleranceAmount);
        // The triodes' type is set to 0 before every tolerance draw.
        triodes[channel].setType (0);
        triodes[channel].setTolerance (unitSeed, kTriodeStream, channel, toleranceAmount);
    }
}

void InputStage::setCircuit (int newCircuit)
{
    const int c = clampValue (newCircuit, 0, 2);
    const int target = circuitPending ? pendingCircuit : circuitIndex;
    // Compares against the pending circuit when there is one, so repeating a pending request does
    // nothing.
    if (c == target)
        return;

    // Between the transistor circuits only constants change; to or from the tube the
    // whole device changes, which happens while the stage is faded out.
    if (! prepared || (c == amok) == isTube())
    {
        // Reached when unprepared, or when (c == amok) matches isTube(). Such a change is applied
        // now and also cancels any pending swap.
        circuitPending = false;
        applyCircuit (c);
        return;
    }

    // A device swap is deferred: the ramp fades the stage, and applyPending installs
    // pendingCircuit when ramp.advance() returns true.
    pendingCircuit = c;
    circuitPending = true;
    ramp.requestChange();
}

void InputStage::applyCircuit (int newCircuit)
{
    // Taken before circuitIndex is overwritten. When the device type changes, both pairs and the
    // device low-pass restart from rest.
    const bool deviceChanges = (newCircuit == amok) != isTube();
    circuitIndex = clampValue (newCircuit, 0, 2);
    constants = constantsFor (circuitIndex);
    // Only Amok in true-rail mode 2 gets the -0.1 dB trim; setTrueRail recomputes the same rule.
    tubeTrim = circuitIndex == amok && trueRailMode == 2 ? kTubeTrimLoose : 1.0;

    retolerance();
    if (deviceChanges)
    {
        for (auto& t : transistors)
            t.reset();
        for (auto& t : triodes)
            t.reset();
        deviceLowpass = {};
    }

    updateRates();
    // Both coefficient sets depend on the new constants: the slew limit on gainBandwidthHz and the
    // coupling corner on couplingHz.
    updateHostRateCoefficients();
}

void InputStage::applyPending()
{
    if (circuitPending)
    {
        applyCircuit (pendingCircuit);
        circuitPending = false;
    }
    transistorNoiseFlag.apply();
    triodeNoiseFlag.apply();
}

void InputStage::setTrueRail (int mode)
{
    trueRailMode = mode;
    tubeTrim = circuitIndex == amok && trueRailMode == 2 ? kTubeTrimLoose : 1.0;
}

void InputStage::setEnabled (bool enabled) { ramp.setEnabled (enabled); }

void InputStage::setNoise (bool on)
{
    // The device models add no noise of their own, so the flags change nothing audible:
    // both pairs take them at once, without fading the stage through silence.
    transistorNoiseFlag.setImmediately (on);
    triodeNoiseFlag.setImmediately (on);
}

// 0..200 percent maps to a drive of 0..2.
void InputStage::setDrive (double percent) { driveTarget = clampValue (percent, 0.0, 200.0) / 100.0; }

void InputStage::setInternalOversampling (int index)
{
    requestedIndex = clampValue (index, 0, kMaxInternalIndex);
    // Before prepare the index is only stored; the first processPiece applies it if it differs
    // from currentIndex.
    if (prepared)
        applyInternalIndex (requestedIndex);
}

// Main indices of 3 and up use no internal oversampling; lower ones use 2x.
int InputStage::internalIndexFor (int mainOversamplingIndex) { return mainOversamplingIndex >= 3 ? 0 : 1; }

void InputStage::setSolveLimits (double toleranceVolts, int maxSteps)
{
    for (auto& t : transistors)
        t.setSolveLimits (toleranceVolts, maxSteps);
}

void InputStage::setLatencyGranularity (int samples)
{
    granularity = clampValue (samples, 1, kMaxGranularity);
    updatePadding();
}

void InputStage::applyInternalIndex (int index)
{
    currentIndex = index;
    updateRates();
    updatePadding();
    // The oversampler being switched to is cleared, so history from its last use does not reach
    // the output.
    if (index > 0)
        if (auto& os = oversamplers[static_cast<size_t> (index - 1)])
            os->reset();
}

namespace
{
    // The internal oversamplers' own latencies (whole samples at the stage's rate),
    // worked out once from their filter designs.
    int oversamplerLatency (int index)
    {
        if (index <= 0)
            return 0;
        // Built once, on first use, by constructing each oversampler, which runs all its filter
        // designs. ceil turns a whole-number latency that arrives slightly below an integer into
        // that integer.
        static const std::array<int, InputStage::kMaxInternalIndex> latencies = [] {
            std::array<int, InputStage::kMaxInternalIndex> l {};
            for (int k = 1; k <= InputStage::kMaxInternalIndex; ++k)
                l[static_cast<size_t> (k - 1)] = static_cast<int> (std::ceil (HalfBandOversampler (k).getLatencyInSamples()));
            return l;
        }();
        return latencies[static_cast<size_t> (clampValue (index, 1, InputStage::kMaxInternalIndex) - 1)];
    }

    int paddedLatency (int index, int granularity)
    {
        const int g = std::max (granularity, 1);
        // Rounds up to a multiple of g: a latency of 21 with g = 8 gives 24.
        return (oversamplerLatency (index) + g - 1) / g * g;
    }
} // namespace

int InputStage::latencyFor (int internalIndex, int samples)
{
    if (internalIndex <= 0)
        return 0;
    // Index 0 reports 0 whatever the granularity.
    return paddedLatency (internalIndex, clampValue (samples, 1, kMaxGranularity));
}

void InputStage::updatePadding()
{
    const int own = oversamplerLatency (currentIndex);
    // The extra delay that lifts the oversampler latency to the next multiple of granularity,
    // between 0 and granularity - 1. A latency of 21 with granularity 8 gives 3; index 0 gives 0.
    const int newPadding = (own + granularity - 1) / granularity * granularity - own;
    if (newPadding != padding)
    {
        padding = newPadding;
        // A new padding length makes the stored history meaningless, so the line restarts from
        // silence.
        clearPadding();
    }
}

void InputStage::clearPadding()
{
    for (auto& line : padLine)
        line.fill (0.0);
    padWrite = 0;
}

void InputStage::padDelay (double* left, double* right, int n) noexcept
{
    if (padding <= 0)
        return;
    double* channels[2] = { left, right };
    int write = padWrite;
    for (int i = 0; i < n; ++i)
    {
        // The masks wrap correctly only if kMaxGranularity is a power of two. padding stays below
        // granularity, so the read slot is never the slot being written.
        const int read = (write - padding) & (kMaxGranularity - 1);
        for (size_t c = 0; c < 2; ++c)
        {
            auto& line = padLine[c];
            // Because each channel writes before it reads, a padding of p returns the sample from
            // p steps earlier.
            line[static_cast<size_t> (write)] = channels[c][i];
            channels[c][i] = line[static_cast<size_t> (read)];
        }
        write = (write + 1) & (kMaxGranularity - 1);
    }
    padWrite = write;
}

void InputStage::setAge (double e10, double e11, double e1, double e3, double e5)
{
    ageHeater = e10;
    ageTemperature = e11;
    ageResidual = e1;
    ageNoise = e3;
    ageHeatWeight = e5;
}

int InputStage::latency() const
{
    if (! usesOversampler())
        return 0;
    // Always a multiple of granularity, equal to latencyFor for the current index.
    return oversamplerLatency (currentIndex) + padding;
}

void InputStage::processBlock (double* left, double* right, int numSamples)
{
    // A null left channel or an empty block is ignored. A null right channel runs the right side
    // from the left input without writing it back.
    if (left == nullptr || numSamples <= 0)
        return;

    if (! prepared)
    {
        processUnprepared (left, right, numSamples);
        return;
    }

    for (int start = 0; start < numSamples;)
    {
        if (controlPosition == 0)
            beginControlPeriod();
        // Pieces never exceed maxBlock, the size the work buffers and oversamplers were prepared
        // for, and never cross a control period. If controlPeriod were 32 and a 100-sample block
        // began at position 20, the pieces would be 12, 32, 32 and 24 samples.
        const int n = std::min ({ maxBlock, numSamples - start, controlPeriod - controlPosition });
        processPiece (left + start, right != nullptr ? right + start : nullptr, n, start);
        start += n;
        controlPosition += n;
        if (controlPosition == controlPeriod)
        {
            endControlPeriod();
            controlPosition = 0;
        }
    }
}

void InputStage::beginControlPeriod()
{
    // The rail factors are read once per period and hold for all its samples.
    supplyFactors (supply, railFactor1, railFactor2);

    // Without a drift source, drift, warm-up and heat all stay 0, leaving only the fixed offset.
    driftStart = driftEnd = {};
    driftWarmUp = driftHeat = 0.0;
    if (drift != nullptr)
    {
        // The heat product lowers the transistors' temperature input and the triodes' heater from
        // their age values.
        const double q = drift->heat() * drift->warmUp() * ageHeatWeight;
        for (auto& t : transistors)
            t.setTemperature (ageTemperature - kTemperaturePerHeat * q);
        for (auto& t : triodes)
            t.setHeater ((1.0 - kHeaterPerHeat * q) * ageHeater);

        for (int c = 0; c < 2; ++c)
        {
            // Drift is sampled at the period's first and last samples; processPiece interpolates
            // linearly between them.
            driftStart[static_cast<size_t> (c)] = drift->value (c, 0);
            driftEnd[static_cast<size_t> (c)] = drift->value (c, controlPeriod - 1);
        }
        driftWarmUp = drift->warmUp();
        driftHeat = drift->heat();
    }
}

void InputStage::endControlPeriod()
{
    // A period made only of silent pieces leaves the estimates unchanged.
    if (periodSummed > 0)
    {
        // A one-pole step scaled by the number of summed samples: 48 samples at 48 kHz give k = 1
        // - e^-0.027, about 0.0267.
        const double k = 1.0 - std::exp (-kDcEstimatePerSecond * periodSummed / sampleRate);
        for (size_t c = 0; c < 2; ++c)
            dcEstimates[c] += (periodSums[c] / periodSummed - dcEstimates[c]) * k;
    }
    periodSums = {};
    periodSummed = 0;
}

void InputStage::runDevices (double* left, double* right, int n, double f1, double f2)
{
    double* channels[2] = { left, right };
    // The crossover sharpness scales inversely with f1.
    const double crossoverSharpness = kSllCrossoverSharpness / f1;
    constexpr int kBatch = TransistorStage::kMaxBatch;

    for (int start = 0; start < n; start += kBatch)
    {
        const int count = std::min (kBatch, n - start);
        double y[2][kBatch];

        if (isTube())
        {
            for (int j = 0; j < count; ++j)
            {
                // Both branches glide the drive once per device sample.
                driveSmoothed += (driveTarget - driveSmoothed) * driveCoefficient;
                const double drive = driveSmoothed;
                for (size_t c = 0; c < 2; ++c)
                {
                    auto& triode = triodes[c];
                    triode.setDrive (drive * f2);
                    const double t = triode.processSample (channels[c][start + j] * kTubeInputGain);
                    const double shaped = -2.0 * fastTanh (kTubeSaturation * tubeTrim * t);
                    deviceLowpass[c] += (shaped - deviceLowpass[c]) * lowpassCoefficient;
                    y[c][j] = deviceLowpass[c] * kTubeMakeup;
                }
            }
        }
        else
        {
            // Both channels' devices and a few samples at a time are solved together:
            // the solves are independent, only the filters after them run in order.
            double drives[kBatch];
            for (int j = 0; j < count; ++j)
            {
                driveSmoothed += (driveTarget - driveSmoothed) * driveCoefficient;
                const double drive = driveSmoothed;
                // k rises with drive but stays within 0.4..1.0. Drive 1.0 gives k = 0.5 and a
                // device drive of 0.5 * f2. Drive 2.0 gives 2.0 * f2, and drive 0.4 gives 0.16 *
                // f2.
                const double k = clampValue (drive * 0.5, 0.4, 1.0);
                drives[j] = drive * k * f2;
                y[0][j] = channels[0][start + j] * kTransistorInputGain;
                y[1][j] = channels[1][start + j] * kTransistorInputGain;
            }
            TransistorStage::processPairBatch (transistors[0], transistors[1], y[0], y[1], drives, count);

            for (int j = 0; j < count; ++j)
                for (size_t c = 0; c < 2; ++c)
                {
                    double v = y[c][j] * kTransistorOutputTrim;
                    if (circuitIndex == sll)
                        v *= 1.0 - kSllCrossoverDepth * fastExp (-crossoverSharpness * std::abs (v)); // small-signal crossover softening
                    deviceLowpass[c] += (v - deviceLowpass[c]) * lowpassCoefficient;
                    v = deviceLowpass[c] * kTransistorMakeup;
                    // Adds a square term: v becomes v + a * v^2, with a = 0.008 for Nevy and 0.006
                    // otherwise.
                    v *= 1.0 + (circuitIndex == nevy ? kNevyEvenOrder : kSllEvenOrder) * v; // even-order term
                    y[c][j] = v;
                }
        }

        for (int j = 0; j < count; ++j)
            for (size_t c = 0; c < 2; ++c)
            {
                // Slew limit: steps larger than the gain-bandwidth allows are softened.
                double v = y[c][j];
                const double d = v - slewPrevious[c];
                const double magnitude = std::abs (d);
                if (magnitude > slewLimit)
                    v = slewPrevious[c] + d / ((magnitude / slewLimit - 1.0) * 0.7 + 1.0);
                slewPrevious[c] = v;
                channels[c][start + j] = v;
            }
    }
}

void InputStage::processUnprepared (double* left, double* right, int n)
{
    // Before the first prepare: the devices only, at the incoming rate.
    double f1, f2;
    supplyFactors (supply, f1, f2);
    for (int i = 0; i < n; ++i)
    {
        double l = left[i];
        // With no right channel, the left input also runs through the right devices, and their
        // output is discarded.
        double r = right != nullptr ? right[i] : left[i];
        // One sample per call, so the drive glide and the filters advance once per host sample.
        runDevices (&l, &r, 1, f1, f2);
        left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }
}

void InputStage::processPiece (double* left, double* right, int n, int loadOffset)
{
    const double* dryLeft = left;
    // dryRight falls back to the left input when no right channel is given.
    const double* dryRight = right != nullptr ? right : left;

    // 1. a requested internal factor
    if (requestedIndex != currentIndex)
    {
        applyInternalIndex (requestedIndex);
        // A new internal oversampler starts empty, so its first 5 ms of output are replaced by
        // silence in step 8; at 48 kHz that is 240 samples.
        if (usesOversampler())
            silenceCount = static_cast<int> (std::ceil (kIndexChangeSilenceSeconds * sampleRate));
    }

    // 2. work copy; a silent block skips the devices
    double* wl = workLeft.data();
    double* wr = workRight.data();
    bool silent = true;
    for (int i = 0; i < n; ++i)
    {
        wl[i] = dryLeft[i];
        wr[i] = dryRight[i];
        // Only exact zeros on both channels count as silent.
        silent = silent && dryLeft[i] == 0.0 && dryRight[i] == 0.0;
    }

    if (silent)
    {
        // The devices rest at their DC. The oversampler and the padding still run, so
        // their delay lines stay in step with the stream and the signal that follows
        // comes out with the same delay.
        if (usesOversampler())
        {
            auto& os = *oversamplers[static_cast<size_t> (currentIndex - 1)];
            os.processSamplesUp (wl, wr, n);
            const int m = n << currentIndex;
            // The upsampled content is replaced by each channel's DC estimate, so the down filters
            // settle on that level rather than on zero.
            std::fill (os.upsampled (0), os.upsampled (0) + m, dcEstimates[0]);
            std::fill (os.upsampled (1), os.upsampled (1) + m, dcEstimates[1]);
            os.processSamplesDown (wl, wr, n);
            padDelay (wl, wr, n);
        }
        else
        {
            std::fill (wl, wl + n, dcEstimates[0]);
            std::fill (wr, wr + n, dcEstimates[1]);
        }
        // The slew limiter resumes from the resting DC when signal returns.
        slewPrevious = dcEstimates;
    }
    else
    {
        // 3..5. devices at the device rate, on the rails and heat of the period
        if (usesOversampler())
        {
            auto& os = *oversamplers[static_cast<size_t> (currentIndex - 1)];
            os.processSamplesUp (wl, wr, n);
            runDevices (os.upsampled (0), os.upsampled (1), n << currentIndex, railFactor1, railFactor2);
            os.processSamplesDown (wl, wr, n);
            padDelay (wl, wr, n);
        }
        else
        {
            runDevices (wl, wr, n, railFactor1, railFactor2);
        }

        for (int i = 0; i < n; ++i)
        {
            periodSums[0] += wl[i];
            periodSums[1] += wr[i];
        }
        periodSummed += n;
    }

    // 8. silence after an internal factor change
    if (silenceCount > 0)
    {
        // The silence can span several pieces; each piece zeroes what it can and the rest carries
        // over.
        const int count = std::min (silenceCount, n);
        std::fill (wl, wl + count, 0.0);
        std::fill (wr, wr + count, 0.0);
        silenceCount -= count;
    }

    // 9. host-side circuit around the device; the drift is interpolated over the period
    const double wanderDepth = (0.7 + 0.3 * driftWarmUp) * constants.thermalDepth * (1.0 + 0.5 * driftHeat);
    // position runs from 0 on the period's first sample to 1 on its last, matching where
    // driftStart and driftEnd were sampled; controlPeriod must exceed 1.
    const double interpolationStep = 1.0 / (controlPeriod - 1);
    const double residualScale = ageResidual * constants.residualDc;
    // dcOffset is in millionths, so SLL's 2.0 becomes 2e-6.
    const double offset = constants.dcOffset * 1e-6;
    // The dry path is delayed by the same latency() as the wet path; without internal oversampling
    // neither is delayed.
    const int dryLatency = usesOversampler() ? latency() : 0;
    const double* dry[2] = { dryLeft, dryRight };
    double* out[2] = { left, right };
    double* work[2] = { wl, wr };

    // offsetRamp is 0 after a reset. Silent pieces raise it to 1 over kOffsetRampSeconds, and any
    // non-silent piece sets it to 1 at once, so the offset fades in while the input is silent.
    if (! silent)
        offsetRamp = 1.0;

    for (int i = 0; i < n; ++i)
    {
        // read before the in-place output overwrites it
        const double dryNow[2] = { dry[0][i], dry[1][i] };

        if (silent)
            offsetRamp = std::min (1.0, offsetRamp + offsetStep);

        if (isTube())
        {
            // Idle gate: the tube stage quietly backs off when nothing plays.
            envelope[0] = std::max (std::abs (dryNow[0]), envelope[0] * envelopeDecay);
            envelope[1] = std::max (std::abs (dryNow[1]), envelope[1] * envelopeDecay);
            if (envelope[0] > kGateThreshold || envelope[1] > kGateThreshold)
                gate = std::min (1.0, gate + gateAttack);
            else
                gate *= gateRelease;
        }

        // Pending circuit and noise changes are installed on the sample where ramp.advance()
        // returns true.
        if (ramp.advance())
            applyPending();
        const double mix = ramp.value();

        const double position = (controlPosition + i) * interpolationStep;
        for (size_t c = 0; c < 2; ++c)
        {
            const double x = work[c][i];

            // input coupling high-pass, with a little of the removed sub-sonic part
            // leaking back (the coupling capacitor's residual DC)
            couplingState[c] = (x + couplingState[c] - couplingPrevious[c]) * couplingCoefficient;
            couplingPrevious[c] = x;
            const double lf = x - couplingState[c];
            residualFast[c] += (lf - residualFast[c]) * fastCoefficient;
            residualSlow[c] += (lf - residualSlow[c]) * slowCoefficient;
            double y = couplingState[c] + (kResidualFastShare * residualFast[c] + kResidualSlowShare * residualSlow[c]) * residualScale;

            if (circuitIndex == nevy)
            {
                lift[c] += (y - lift[c]) * liftCoefficient;
                y += kLiftAmount * lift[c];
            }

            if (circuitIndex == amok)
                y *= (1.0 - kGateFloor) * gate + kGateFloor;

            const double driftValue = driftStart[c] + position * (driftEnd[c] - driftStart[c]);
            // The drift scales the signal by 1 + wanderDepth * drift and the offset by 1 + 0.1 *
            // drift.
            y *= 1.0 + wanderDepth * driftValue;
            y += (0.1 * driftValue + 1.0) * offset * offsetRamp;

            // the dry path waits for the internal oversampler so the fade lines up
            dryDelay[c][static_cast<size_t> (dryWrite)] = dryNow[c];
            // The mask needs kDryDelaySize to be a power of two and larger than any latency().
            const double delayedDry = dryDelay[c][static_cast<size_t> ((dryWrite - dryLatency) & (kDryDelaySize - 1))];

            if (out[c] != nullptr)
                out[c][i] = (1.0 - mix) * delayedDry + mix * y;
        }
        dryWrite = (dryWrite + 1) & (kDryDelaySize - 1);

        // Loads are kept for the prepared length; a longer block reuses the last slot.
        const auto loadIndex = static_cast<size_t> (std::min (loadOffset + i, maxBlock - 1));
        if (mix > 0.0)
        {
            const double sumAbs = std::abs (dryNow[0]) + std::abs (dryNow[1]);
            // The load follows the input level times the drive, plus the circuit's quiescent draw,
            // all scaled by mix. Dry samples of 0.5 and -0.5 at drive 1.0 on SLL give 0.03 + 0.02
            // = 0.05 and a signed load of 0.
            loads[loadIndex] = (sumAbs * driveSmoothed * kLoadPerSignal + constants.quiescentLoad) * mix;
            signedLoads[loadIndex] = (dryNow[0] + dryNow[1]) * kLoadPerSignal * mix * driveSmoothed;
        }
        else
        {
            // A stage faded fully out records no load, not even the quiescent part.
            loads[loadIndex] = 0.0;
            signedLoads[loadIndex] = 0.0;
        }
    }
}
} // namespace orvane::circuits
