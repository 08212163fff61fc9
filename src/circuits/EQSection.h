#pragma once

#include "EnableRamp.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// The four-band equaliser with four selectable circuit topologies.
class EQSection
{
public:
    void prepare (double sampleRate);
    void reset();
    void setModel (int model);
    void setHighFrequency (double hz);
    void setMidFrequency (double hz);
    void setMidLowFrequency (double hz);
    void setLowFrequency (double hz);
    void setHighGain (double dB);
    void setMidGain (double dB);
    void setMidLowGain (double dB);
    void setLowGain (double dB);
    void setSharp (bool on);
    void setPreCompressor (bool on);
    bool isPreCompressor() const { return preCompressor.current; }
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }

    void processSample (double& left, double& right);

private:
    EnableRamp ramp;
    Deferred<bool> preCompressor;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 96000.0;
};
} // namespace orvane::circuits
