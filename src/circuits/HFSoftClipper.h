#pragma once

#include "EnableRamp.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Soft clipper acting on the band above the crossover (Tube and DPX curves).
class HFSoftClipper
{
public:
    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setModel (int model);
    void setThreshold (double dB);
    void setCrossover (double hz);
    void setMakeup (double dB);
    void setParallel (double amount);
    void setSoft (bool on);
    void setPostCompressor (bool on);
    void setLink (bool on);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    bool isPostCompressor() const { return postCompressor.current; }

    void processSample (double& left, double& right);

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
