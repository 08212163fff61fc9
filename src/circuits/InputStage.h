#pragma once

#include "EnableRamp.h"
#include "HalfBandOversampler.h"
#include "TransistorStage.h"
#include "TriodeStage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::circuits
{
class PowerSupplyModel;
class ThermalDrift;

// The input amplifier: three selectable circuits (two transistor stages and a
// triode stage), run on the oversampled block with its own internal oversampling.
// Around the device: a slew-rate limit from the circuit's gain-bandwidth, small
// even-order terms, the input coupling high-pass with a little residual DC, a
// low-frequency lift (Nevy), an idle gate (Amok), thermal gain wander, a tiny DC
// offset, and the current the stage draws from the supply.
class InputStage
{
public:
    enum Circuit
    {
        sll = 0,
        nevy = 1,
        amok = 2
    };

    static constexpr int kMaxInternalIndex = 4;

    InputStage();
    ~InputStage();
    InputStage (const InputStage&) = delete;
    InputStage& operator= (const InputStage&) = delete;

    // Allocates everything the stage needs for blocks up to maximumBlockLength at any
    // internal oversampling index; a later call with the same length allocates nothing.
    void prepare (double sampleRate, int maximumBlockLength);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setCircuit (int circuit);
    void setTrueRail (int mode);
    void setEnabled (bool enabled);
    void setNoise (bool on);
    void setDrive (double percent);
    // Internal oversampling index 0..4 (none, 2x..16x). Once prepared the stage runs
    // its internal oversampler at any index above 0; at 0 the devices run at the
    // stage's own rate. Setting the index (again) re-validates it and clears its state.
    void setInternalOversampling (int index);
    // The internal index the processor runs at a main oversampling index (factor 2^k):
    // 2x below 8x, where the devices' harmonics would otherwise fold back into the
    // audio band; at 8x and 16x (352.8 kHz and above at any host rate) the processing
    // rate already leaves the room, and the devices run at it. It depends on the
    // factor alone, so the latency follows from the settings before any prepare.
    static int internalIndexFor (int mainOversamplingIndex);
    // Where the transistor solves stop (see TransistorStage::setSolveLimits).
    void setSolveLimits (double toleranceVolts, int maxSteps);
    // The stage's delay is padded up to a whole multiple of this many of its own
    // samples (1..16). Given the main oversampling factor, the delay is a whole number
    // of host samples, so the latency the host is told is exact.
    void setLatencyGranularity (int samples);
    // The slow couplings (the supply's rail factors, heat, drift) are taken and the DC
    // estimate is updated once per period of this many of the stage's own samples,
    // counted from reset: the output does not depend on how the stream is cut into
    // blocks. Takes effect from the next reset.
    void setControlPeriod (int samples) { controlPeriod = std::max (2, samples); }
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setThermalDrift (ThermalDrift* driftToUse) { drift = driftToUse; }
    void setAge (double e10, double e11, double e1, double e3, double e5);

    // In place. right may be null for a mono block.
    void processBlock (double* left, double* right, int numSamples);

    // Latency of the internal oversampler and its padding in samples at the stage's own
    // rate, 0 before the first prepare.
    int latency() const;
    // The same for a prepared stage at the given internal index and granularity,
    // without a stage: what the processor reports before it is prepared.
    static int latencyFor (int internalIndex, int granularity);

    // Per-sample supply load of the last processed block, and its signed part.
    double loadAt (int index) const { return index >= 0 && index < static_cast<int> (loads.size()) ? loads[static_cast<size_t> (index)] : 0.0; }
    double signedLoadAt (int index) const
    {
        return index >= 0 && index < static_cast<int> (signedLoads.size()) ? signedLoads[static_cast<size_t> (index)] : 0.0;
    }

    int circuit() const { return circuitIndex; }
    bool isTube() const { return circuitIndex == amok; }
    bool isInternalOversamplingActive() const { return usesOversampler(); }
    double deviceRate() const { return rate; }
    double slewLimitPerSample() const { return slewLimit; }
    double tubeGainTrim() const { return tubeTrim; }
    double gateGain() const { return gate; }
    double dcEstimate (int channel) const { return dcEstimates[channel == 0 ? 0 : 1]; }
    double mix() const { return ramp.value(); }
    bool transistorNoise() const { return transistorNoiseFlag.current; }
    bool triodeNoise() const { return triodeNoiseFlag.current; }

private:
    struct CircuitConstants
    {
        double couplingHz;
        double residualDc;
        double gainBandwidthHz;
        double dcOffset;      // units of 1e-6
        double thermalDepth;
        double quiescentLoad;
    };

    static const CircuitConstants& constantsFor (int circuit);

    void applyCircuit (int circuit);
    void applyPending();
    void updateRates();
    void updateHostRateCoefficients();
    void applyInternalIndex (int index);
    void updatePadding();
    void clearPadding();
    void retolerance();
    void beginControlPeriod();
    void endControlPeriod();
    void processPiece (double* left, double* right, int n, int loadOffset);
    void runDevices (double* left, double* right, int n, double railFactor1, double railFactor2);
    void processUnprepared (double* left, double* right, int n);
    bool usesOversampler() const { return prepared && currentIndex > 0; }
    void padDelay (double* left, double* right, int n) noexcept;

    // devices, one per channel
    std::array<TransistorStage, 2> transistors;
    std::array<TriodeStage, 2> triodes;

    // circuit and its constants
    int circuitIndex = sll;
    int pendingCircuit = sll;
    bool circuitPending = false;
    int trueRailMode = 0;
    double tubeTrim = 1.0;
    CircuitConstants constants {};

    // drive
    double driveTarget = 1.0, driveSmoothed = 1.0, driveCoefficient = 0.0;

    // enable ramp and the deferred switches that must wait for silence
    EnableRamp ramp;
    Deferred<bool> transistorNoiseFlag { true, true, false };
    Deferred<bool> triodeNoiseFlag { true, true, false };

    // rates
    double sampleRate = 48000.0; // the stage's own (host-side) rate
    double rate = 48000.0;       // device rate
    int maxBlock = 0;
    bool prepared = false;
    int currentIndex = 2, requestedIndex = 2;
    int silenceCount = 0;

    // device-rate filters and the slew limiter
    double lowpassCoefficient = 1.0, slewLimit = 1.0;
    std::array<double, 2> deviceLowpass {}, slewPrevious {};

    // host-side filters
    double couplingCoefficient = 0.0, fastCoefficient = 0.0, slowCoefficient = 0.0, liftCoefficient = 0.0;
    std::array<double, 2> couplingState {}, couplingPrevious {}, residualFast {}, residualSlow {}, lift {};
    std::array<double, 2> envelope {};
    double envelopeDecay = 1.0, gateAttack = 1.0, gateRelease = 1.0, gate = 1.0;
    double offsetRamp = 0.0, offsetStep = 1.0;
    std::array<double, 2> dcEstimates {};

    int controlPeriod = 64;
    int controlPosition = 0; // samples into the present period
    double railFactor1 = 1.0, railFactor2 = 1.0;
    std::array<double, 2> driftStart {}, driftEnd {};
    double driftWarmUp = 0.0, driftHeat = 0.0;
    std::array<double, 2> periodSums {}; // of the device output, for the DC estimate
    int periodSummed = 0;

    // whole-sample padding after the internal oversampler (at most granularity - 1)
    static constexpr int kMaxGranularity = 16;
    int granularity = 1;
    int padding = 0;
    std::array<std::array<double, kMaxGranularity>, 2> padLine {};
    int padWrite = 0;

    // dry path, delayed by the internal oversampler so that fades line up
    static constexpr int kDryDelaySize = 256;
    std::array<std::array<double, kDryDelaySize>, 2> dryDelay {};
    int dryWrite = 0;

    // ageing
    double ageHeater = 1.0, ageTemperature = 0.0, ageResidual = 1.0, ageNoise = 1.0, ageHeatWeight = 1.0;

    // tolerance
    std::uint64_t unitSeed = 0;
    double toleranceAmount = 0.0;

    PowerSupplyModel* supply = nullptr;
    ThermalDrift* drift = nullptr;

    std::array<std::unique_ptr<HalfBandOversampler>, kMaxInternalIndex> oversamplers;
    std::vector<double> loads, signedLoads;
    std::vector<double> workLeft, workRight;
};
} // namespace orvane::circuits
