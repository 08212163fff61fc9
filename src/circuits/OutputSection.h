#pragma once

#include "GainRamp.h"

namespace orvane::circuits
{
class ChannelCrosstalk;
class PowerSupplyModel;

// The end of the per-sample chain: hum coupled in from the supply, the input side's
// supply load, channel crosstalk, the circuit make-up trim, the output gain and the
// supply sag. Also owns the parallel-mix factor that scales every colouring stage.
class OutputSection
{
public:
    // hostRate sets the ramp lengths and the mix smoothing; processingRate the
    // coupling high-pass.
    void prepare (double hostRate, double processingRate, double parallelMixPercent, double outputGainDb);
    void setProcessingRate (double processingRate);
    void reset();

    // Once per processed piece: smooths "output-parallel-mix" and returns the factor c
    // handed to the stages; retargets the circuit trim for the selected circuit.
    double updateMix (double parallelMixPercent, int circuit);
    void setOutputGain (double dB);

    // One oversampled sample after the output transformer.
    void processSample (double& left, double& right, PowerSupplyModel& supply, ChannelCrosstalk& crosstalk,
                        double inputSideLoad, double inputSideSignedLoad);

    double mixFactor() const { return mix; }
    double circuitTrim() const { return trim.getCurrent(); }
    double outputGain() const { return gain.getCurrent(); }

    // Make-up of each input circuit at zero parallel mix, in dB.
    static double circuitMakeupDb (int circuit) { return circuit == 1 ? 0.5 : 0.0; }

private:
    MultiplicativeGainRamp trim;
    LinearGainRamp gain;
    double smoothedMix = 1.0;
    double mixCoefficient = 1.0;
    double mix = 1.0;
    double couplingState = 0.0;
    double couplingCoefficient = 0.0;
};
} // namespace orvane::circuits
