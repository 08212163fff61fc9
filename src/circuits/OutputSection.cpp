#include "OutputSection.h"

#include "ChannelCrosstalk.h"
#include "FastMath.h"
#include "PowerSupplyModel.h"

#include <cmath>

namespace orvane::circuits
{
namespace
{
    // The mix smoother's time constant is 40 ms per host sample: the settling the
    // factor had when it was smoothed once per 512-sample block, now the same at any
    // block size.
    constexpr double kMixSmoothingPerSecond = 12800.004576821339 / 512.0;
    // Closer than this to its target the mix has arrived (far below any audible step).
    constexpr double kMixArrived = 1e-12;
    constexpr double kTrimRampSeconds = 0.05;
    constexpr double kGainRampSeconds = 0.02;
    constexpr double kCouplingCornerRadians = 31.41592653589793; // 5 Hz
    constexpr double kCouplingScale = 0.07246376811594203;       // supply coupling at the output, 1/13.8

    double mixTarget (double percent) { return clampValue (percent / 100.0, 0.0, 1.0); }
} // namespace

void OutputSection::prepare (double hostRate, double processingRate, double parallelMixPercent, double outputGainDb)
{
    const double fs = hostRate > 0.0 ? hostRate : 48000.0;
    mixCoefficient = 1.0 - std::exp (-kMixSmoothingPerSecond / fs);
    mixPercent = std::isfinite (parallelMixPercent) ? parallelMixPercent : 100.0;
    smoothedMix = mixGoal = mixTarget (mixPercent);
    mix = factorFor (smoothedMix);
    trim.setCurrentAndTarget (1.0);
    trimCircuit = -1; // the first piece sets the trim for its circuit
    gain.setCurrentAndTarget (dbToGain (outputGainDb));
    trimLength = gainLength = -1;
    setProcessingRate (processingRate);
    couplingState = 0.0;
}

void OutputSection::setProcessingRate (double processingRate)
{
    const double fo = std::max (processingRate, 1000.0);
    couplingCoefficient = 1.0 - std::exp (-kCouplingCornerRadians / fo);

    // The ramps advance once per processed sample, so they are counted at that rate.
    const int newTrimLength = static_cast<int> (std::floor (kTrimRampSeconds * fo));
    const int newGainLength = static_cast<int> (std::floor (kGainRampSeconds * fo));
    if (trimLength < 0)
        trim.setLength (newTrimLength);
    else
        trim.retime (newTrimLength);
    if (gainLength < 0)
        gain.setLength (newGainLength);
    else
        gain.retime (newGainLength);
    trimLength = newTrimLength;
    gainLength = newGainLength;
}

void OutputSection::reset() { couplingState = 0.0; }

double OutputSection::factorFor (double smoothed) const
{
    // Snap to the ends so that 100 % is exactly unscaled and 0 % exactly neutral.
    if (mixPercent >= 99.99995 && smoothed >= 0.9999995)
        return 1.0;
    if (mixPercent <= 5e-5 && smoothed <= 5e-7)
        return 0.0;
    return smoothed;
}

double OutputSection::setMixTarget (double parallelMixPercent, int circuit)
{
    mixPercent = parallelMixPercent;
    mixGoal = mixTarget (parallelMixPercent);
    if (circuit != trimCircuit)
    {
        trimCircuit = circuit;
        setTrimForMix (mix);
    }
    return mix;
}

double OutputSection::advanceMix()
{
    if (smoothedMix != mixGoal)
    {
        smoothedMix += (mixGoal - smoothedMix) * mixCoefficient;
        if (std::abs (mixGoal - smoothedMix) <= kMixArrived)
            smoothedMix = mixGoal;
    }
    mix = factorFor (smoothedMix);
    return mix;
}

void OutputSection::setTrimForMix (double c)
{
    const double share = 1.0 - clampValue (c, 0.0, 1.0);
    trim.setTarget (std::max (1e-6, std::pow (10.0, std::pow (share, 0.15) * circuitMakeupDb (trimCircuit) / 20.0)));
}

void OutputSection::setOutputGain (double dB) { gain.setTarget (dbToGain (dB)); }

void OutputSection::processSample (double& left, double& right, PowerSupplyModel& supply, ChannelCrosstalk& crosstalk,
                                   double inputSideLoad, double inputSideSignedLoad)
{
    // Supply ripple reaches the output through the ground path; only its AC part.
    const double t = supply.couplingTerm() * kCouplingScale;
    couplingState += (t - couplingState) * couplingCoefficient;
    left += t - couplingState;
    right += t - couplingState;

    supply.addLoad (inputSideLoad, inputSideSignedLoad);

    crosstalk.setSupplyLevel (supply.smoothedLoad());
    crosstalk.processSample (left, right);

    supply.advance();

    const double g = trim.next() * gain.next() * supply.outputFactor();
    left *= g;
    right *= g;
}
} // namespace orvane::circuits
