#pragma once

#include "CompressorControls.h"
#include "CompressorEngineSet.h"
#include "EnableRamp.h"
#include "GainRamp.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// The main full-band bus compressor with four circuit engines. The selected engine
// processes the audio itself; the crossover sets its sidechain high-pass. Parallel
// mix and make-up act on the compressed path; a threshold at the top of the range
// (5.9 dB or more) takes the engine out altogether.
class MainCompressor
{
public:
    static constexpr double kThresholdMin = -18.0, kThresholdMax = 6.0;
    static constexpr double kEngineOffThresholdDb = 5.9;
    static constexpr double kCrossoverMin = 20.0, kCrossoverMax = 400.0;
    static constexpr double kAttackMin = 0.1, kAttackMax = 500.0;
    static constexpr double kReleaseMin = 50.0, kReleaseMax = 8000.0;
    static constexpr double kRatioMin = 1.0, kRatioMax = 20.0;
    static constexpr double kMakeupMin = -12.0, kMakeupMax = 12.0;
    static constexpr double kEngineLevel = 2.2387211385683394; // +7 dB into the engine, undone after
    static constexpr double kRailDepth = 0.05;
    static constexpr std::uint64_t kToleranceConstant = 24697;

    MainCompressor();

    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setModel (int model);
    void setThreshold (double dB);
    void setCrossover (double hz);
    void setAttack (double ms);
    void setRelease (double ms);
    void setRatio (double ratio);
    void setMakeup (double dB);
    void setParallel (double amount);
    void setSoft (bool on);
    void setLink (bool on);
    void setNoise (bool on);
    void setLimiter (bool on);
    void setEnabled (bool enabled);
    void setAutoGain (bool on) { autoGain = on; }
    // Device-age values that reach every engine: hiss scale (e3), rail-sag offset
    // (e12), even-order amount (e13), wobble depth (e14).
    void setAge (double e3, double e12, double e13, double e14) { engines.setAge (e3, e12, e13, e14); }

    void processSample (double& left, double& right);

    // Gain reduction of the active model in dB, positive = reduction.
    double gainReductionDb() const { return gainReduction; }
    double gainReductionLeftDb() const { return gainReductionLeft; }
    double gainReductionRightDb() const { return gainReductionRight; }

    int getModel() const { return model.current; }
    double rampValue() const { return ramp.value(); }
    CompressorEngineSet& getEngines() { return engines; }

private:
    void applyPending();
    void resetState();

    CompressorEngineSet engines;
    CompressorControls controls;
    EnableRamp ramp;
    Deferred<int> model;
    Deferred<bool> soft, link, limiter;
    // The noise switch fades the engines' hiss alone in and out; the audio path does not dip.
    LinearGainRamp hissLevel;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 48000.0;
    double attackMs = 10.0, releaseMs = 200.0, ratio = 4.0;
    double gainReduction = 0.0, gainReductionLeft = 0.0, gainReductionRight = 0.0;
    bool autoGain = false;
    bool preparedOnce = false;
};
} // namespace orvane::circuits
