#pragma once

#include "CompressorControls.h"
#include "CompressorEngineSet.h"
#include "EnableRamp.h"
#include "GainRamp.h"
#include "ShelfFilter.h"
#include "SidechainFilter.h"

#include <cstdint>
#include <limits>

namespace orvane::circuits
{
class PowerSupplyModel;

// A compressor that works on one band of the spectrum: the engine listens to a
// band-split copy of the signal, and its gain change reaches the audio through a
// shelf at the crossover, so the other band is never touched. The sub and HF
// compressors are two configurations of this circuit.
class BandCompressor
{
public:
    struct Config
    {
        bool highBand;                 // false: low-pass sidechain + low shelf; true: high-pass + high shelf
        double defaultCrossoverHz;
        double defaultAttackMs;
        double defaultReleaseMs;
        double defaultRatio;
        double minCrossoverHz, maxCrossoverHz;
        double engineLevel;            // sidechain gain into the engine
        double maneyEngineLevel;       // the same with model 3
        bool attackFollowsKnee;        // attack x3 soft, x0.15 hard
        double cornerLimitHz;          // engine sidechain corner = min(0.5·xover, this)
        double loadPerReductionDb;     // supply report terms
        double loadIdle;
        double loadPerLevel;
        std::uint64_t toleranceConstant;
    };

    static constexpr double kThresholdMin = -18.0, kThresholdMax = 6.0;
    static constexpr double kAttackMin = 0.1, kAttackMax = 500.0;
    static constexpr double kMappedAttackMax = 1500.0;
    static constexpr double kReleaseMin = 50.0, kReleaseMax = 8000.0;
    static constexpr double kRatioMin = 1.0, kRatioMax = 20.0;
    static constexpr double kMakeupMin = -12.0, kMakeupMax = 12.0;
    static constexpr double kRailDepth = 0.025;
    static constexpr double kBandGainRate = 100.0;   // 1/s: 10 ms
    static constexpr double kShelfStepDb = 0.05;
    static constexpr double kShelfQ = 0.7071;
    static constexpr double kSoftAttackScale = 3.0, kHardAttackScale = 0.15;

    explicit BandCompressor (const Config& configuration);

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
    void setPostCompressor (bool on);
    void setLink (bool on);
    void setNoise (bool on);
    void setEnabled (bool enabled) { ramp.setEnabled (enabled); }
    void setAutoGain (bool on) { autoGain = on; }
    void setAge (double e3, double e12, double e13, double e14) { engines.setAge (e3, e12, e13, e14); }
    bool isPostCompressor() const { return postCompressor.current; }
    int getModel() const { return model.current; }

    void processSample (double& left, double& right);

    double gainReductionDb() const { return gainReduction; }
    double gainReductionLeftDb() const { return gainReductionLeft; }
    double gainReductionRightDb() const { return gainReductionRight; }
    double rampValue() const { return ramp.value(); }
    double shelfGainLeftDb() const { return shelfLeft.getGainDb(); }
    double shelfGainRightDb() const { return shelfRight.getGainDb(); }

    CompressorEngineSet& getEngines() { return engines; }

private:
    void applyPending();
    void sendAttack();
    void retuneFilters (double crossoverHz);
    double engineCorner (double crossoverHz) const;

    Config config;
    CompressorEngineSet engines;
    CompressorControls controls;
    EnableRamp ramp;
    Deferred<int> model;
    Deferred<bool> soft, postCompressor, link;
    // The noise switch fades the engines' hiss alone in and out; the audio path does not dip.
    LinearGainRamp hissLevel;
    SidechainFilter sidechainLeft, sidechainRight;
    ShelfFilter shelfLeft, shelfRight;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 48000.0;
    double attackMs = 30.0, releaseMs = 300.0, ratio = 3.0;
    double bandGainCoefficient = 0.0;
    double bandGainLeft = 0.0, bandGainRight = 0.0;
    double writtenGainLeft = 0.0, writtenGainRight = 0.0;
    double gainReduction = 0.0, gainReductionLeft = 0.0, gainReductionRight = 0.0;
    bool autoGain = false;
};
} // namespace orvane::circuits
