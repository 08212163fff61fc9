#pragma once

#include "EnableRamp.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Compressor on the band above the crossover; the rest passes untouched.
class HFCompressor
{
public:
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
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    // Device-age values that reach every engine.
    void setAge (double e3, double e12, double e13, double e14);
    bool isPostCompressor() const { return postCompressor.current; }

    void processSample (double& left, double& right);

    // Gain reduction of the active model in dB, positive = reduction.
    double gainReductionDb() const { return gainReduction; }
    double gainReductionLeftDb() const { return gainReductionLeft; }
    double gainReductionRightDb() const { return gainReductionRight; }

private:
    EnableRamp ramp;
    Deferred<bool> postCompressor;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 96000.0;
    double gainReduction = 0.0, gainReductionLeft = 0.0, gainReductionRight = 0.0;
};
} // namespace orvane::circuits
