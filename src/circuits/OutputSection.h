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
    // hostRate sets the mix smoothing; processingRate the coupling high-pass and the
    // lengths of the trim and output-gain ramps, which advance once per processed sample.
    void prepare (double hostRate, double processingRate, double parallelMixPercent, double outputGainDb);
    void setProcessingRate (double processingRate);
    void reset();

    // Once per processed piece: the "output-parallel-mix" target and the input circuit
    // whose make-up trim applies. Returns the factor c the stages have now.
    double setMixTarget (double parallelMixPercent, int circuit);
    // Whether the mix is still on its way to the target (then advanceMix must run once
    // per host sample).
    bool isMixMoving() const { return smoothedMix != mixGoal; }
    // One host sample of mix smoothing; returns the factor c handed to the stages.
    double advanceMix();
    // Retargets the circuit trim for the factor c (at the sample where c takes effect).
    void setTrimForMix (double c);
    void setOutputGain (double dB);

    // One oversampled sample after the output transformer.
    void processSample (double& left, double& right, PowerSupplyModel& supply, ChannelCrosstalk& crosstalk,
                        double inputSideLoad, double inputSideSignedLoad);

    double mixFactor() const { return mix; }
    double circuitTrim() const { return trim.getCurrent(); }
    double outputGain() const { return gain.getCurrent(); }
    int trimRampLength() const { return trimLength; }
    int gainRampLength() const { return gainLength; }

    // Make-up of each input circuit at zero parallel mix, in dB.
    static double circuitMakeupDb (int circuit) { return circuit == 1 ? 0.5 : 0.0; }

private:
    double factorFor (double smoothed) const;

    MultiplicativeGainRamp trim;
    LinearGainRamp gain;
    int trimLength = 0, gainLength = 0;
    double smoothedMix = 1.0;
    double mixGoal = 1.0;
    double mixPercent = 100.0;
    double mixCoefficient = 1.0;
    double mix = 1.0;
    int trimCircuit = 0;
    double couplingState = 0.0;
    double couplingCoefficient = 0.0;
};
} // namespace orvane::circuits
