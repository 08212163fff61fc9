#pragma once

#include "EnableRamp.h"
#include "TransformerCore.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// A stereo audio transformer (input or output role) with four selectable models.
class TransformerModel
{
public:
    void setRole (int role);
    void prepare (double sampleRate, int substeps);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setModel (int model);
    void setDrive (double percent);
    void setInputCircuit (int circuit);
    void setEnabled (bool enabled);
    void setTermination (int termination);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setDeferredLoadReport (bool deferred) { deferredLoadReport = deferred; }

    void processSample (double& left, double& right);

    double magnetisation (int channel) const { return cores[channel == 0 ? 0 : 1].magnetisation(); }
    TransformerCore& core (int channel) { return cores[channel == 0 ? 0 : 1]; }
    double lastLoad() const { return lastLoadValue; }
    double lastLoadDifference() const { return lastLoadDifferenceValue; }

private:
    TransformerCore cores[2];
    EnableRamp ramp;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 96000.0;
    double drive = 100.0;
    double lastLoadValue = 0.0;
    double lastLoadDifferenceValue = 0.0;
    int role = -1;
    int substeps = 4;
    int model = 0;
    int inputCircuit = 0;
    int termination = 0;
    bool deferredLoadReport = false;
};
} // namespace orvane::circuits
