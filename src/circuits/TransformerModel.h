#pragma once

#include "EnableRamp.h"
#include "TransformerCore.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// A stereo audio transformer (input or output role) with four selectable models.
// Model and termination changes fade the stage to dry, swap while silent and fade
// back in; the stage draws current from the shared supply and a sagging rail
// drives its cores harder.
class TransformerModel
{
public:
    TransformerModel();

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
    // A stage that runs ahead of the supply over a block: the caller reports its load
    // and says when it takes the supply's rails (takeRails), instead of every sample.
    void setDeferredLoadReport (bool deferred) { deferredLoadReport = deferred; }
    void takeRails();

    void processSample (double& left, double& right);

    double magnetisation (int channel) const { return cores[channel == 0 ? 0 : 1].magnetisation(); }
    TransformerCore& core (int channel) { return cores[channel == 0 ? 0 : 1]; }
    const TransformerCore& core (int channel) const { return cores[channel == 0 ? 0 : 1]; }
    double lastLoad() const { return lastLoadValue; }
    double lastLoadDifference() const { return lastLoadDifferenceValue; }

    int currentModel() const { return modelChoice.current; }
    int currentTermination() const { return terminationChoice.current; }
    double terminationFactor() const { return terminationFactorValue; }
    double wetAmount() const { return ramp.value(); }
    double smoothedDrive() const { return driveSmoothed; }

    // Hysteresis sub-steps per sample at an oversampling index (1..4: 2x..16x).
    static int substepsFor (int oversamplingIndex) noexcept;

    // Stage gain after the cores for each model; 1 for unknown indices.
    static double modelOutputGain (int model) noexcept;

    // How much of the rail deviation from nominal reaches the cores' field.
    static constexpr double kRailSensitivity = 0.5;

private:
    void applyPendingChanges();
    void applyInputCircuitFactors();
    void applyToleranceToCores();
    void updateRateCoefficients();

    TransformerCore cores[2];
    EnableRamp ramp;
    Deferred<int> modelChoice;
    Deferred<int> terminationChoice;
    PowerSupplyModel* supply = nullptr;

    double sampleRate = 48000.0;
    int substeps = 4;
    int role = 0;
    int inputCircuit = 2;
    bool circuitKnown = false;
    double terminationFactorValue = 1.0;
    double modelGain = 1.0;

    std::uint64_t seed = 0;
    double toleranceAmount = 0.0;
    bool toleranceSet = false;

    double driveTarget = 1.0;
    double driveSmoothed = 1.0;
    double driveCoef = 0.0;
    double appliedCoreDrive = -1.0; // the drive last given to the cores; none yet
    double railNominal = 0.0;       // the supply's nominal rail and its reciprocal
    double inverseNominal = 0.0;

    double dryHighpassL = 0.0;
    double dryHighpassR = 0.0;
    double dryHighpassCoef = 0.0;

    double lastLoadValue = 0.0;
    double lastLoadDifferenceValue = 0.0;
    bool deferredLoadReport = false;
    bool prepared = false;
};
} // namespace orvane::circuits
