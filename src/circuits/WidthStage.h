#pragma once

#include "EnableRamp.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Mid/side width and "space" with a mono-summed low end.
class WidthStage
{
public:
    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setWidth (double percent);
    void setSpace (double percent);
    void setMonoSum (double hz);
    void setNoise (bool on);
    void setNoiseGain (double gain);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);

    void processSample (double& left, double& right);

private:
    EnableRamp ramp;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 96000.0;
};
} // namespace orvane::circuits
