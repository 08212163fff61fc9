#pragma once

#include "EnableRamp.h"

#include <cstdint>
#include <vector>

namespace orvane::circuits
{
class PowerSupplyModel;
class ThermalDrift;

// The input amplifier: three selectable circuits (transistor or triode based),
// run on the oversampled block with its own internal 2x oversampling.
class InputStage
{
public:
    void prepare (double sampleRate, int maximumBlockLength);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setCircuit (int circuit);
    void setTrueRail (int mode);
    void setEnabled (bool enabled);
    void setNoise (bool on);
    void setDrive (double percent);
    void setInternalOversampling (int index);
    // A run-time change of the main oversampling factor runs the stage without its
    // internal oversampler until the next full prepare.
    void bypassInternalOversampling();
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setThermalDrift (ThermalDrift* driftToUse) { drift = driftToUse; }
    void setAge (double e10, double e11, double e1, double e3, double e5);

    void processBlock (double* left, double* right, int numSamples);

    int latency() const;
    // Per-sample supply load of the last processed block, and its signed part.
    double loadAt (int index) const { return loads[static_cast<size_t> (index)]; }
    double signedLoadAt (int index) const { return signedLoads[static_cast<size_t> (index)]; }

private:
    EnableRamp ramp;
    PowerSupplyModel* supply = nullptr;
    ThermalDrift* drift = nullptr;
    std::vector<double> loads, signedLoads;
    double sampleRate = 96000.0;
    double drive = 1.0;
    int circuit = 0;
    int trueRail = 2;
    int internalOversampling = 1;
    bool noise = true;
};
} // namespace orvane::circuits
