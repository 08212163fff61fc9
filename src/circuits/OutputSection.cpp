#include "OutputSection.h"

#include "ChannelCrosstalk.h"
#include "FastMath.h"
#include "PowerSupplyModel.h"

#include <cmath>

namespace orvane::circuits
{
namespace
{
    // The mix smoother settles in a few milliseconds whatever the block size.
    constexpr double kMixSmoothingRate = 12800.004576821339;
    constexpr double kTrimRampSeconds = 0.05;
    constexpr double kGainRampSeconds = 0.02;
    constexpr double kCouplingCornerRadians = 31.41592653589793; // 5 Hz
    constexpr double kCouplingScale = 0.07246376811594203;       // supply coupling at the output, 1/13.8

    double mixTarget (double percent) { return clampValue (percent / 100.0, 0.0, 1.0); }
} // namespace

void OutputSection::prepare (double hostRate, double processingRate, double parallelMixPercent, double outputGainDb)
{
    const double fs = hostRate > 0.0 ? hostRate : 48000.0;
    mixCoefficient = 1.0 - std::exp (-kMixSmoothingRate / fs);
    smoothedMix = mixTarget (std::isfinite (parallelMixPercent) ? parallelMixPercent : 100.0);
    mix = smoothedMix;
    trim.setLength (static_cast<int> (std::floor (kTrimRampSeconds * fs)));
    trim.setCurrentAndTarget (1.0);
    gain.setLength (static_cast<int> (std::floor (kGainRampSeconds * fs)));
    gain.setCurrentAndTarget (dbToGain (outputGainDb));
    setProcessingRate (processingRate);
    couplingState = 0.0;
}

void OutputSection::setProcessingRate (double processingRate)
{
    couplingCoefficient = 1.0 - std::exp (-kCouplingCornerRadians / std::max (processingRate, 1000.0));
}

void OutputSection::reset() { couplingState = 0.0; }

double OutputSection::updateMix (double parallelMixPercent, int circuit)
{
    smoothedMix += (mixTarget (parallelMixPercent) - smoothedMix) * mixCoefficient;

    // Snap to the ends so that 100 % is exactly unscaled and 0 % exactly neutral.
    if (parallelMixPercent >= 99.99995 && smoothedMix >= 0.9999995)
        mix = 1.0;
    else if (parallelMixPercent <= 5e-5 && smoothedMix <= 5e-7)
        mix = 0.0;
    else
        mix = smoothedMix;

    const double c = clampValue (mix, 0.0, 1.0);
    const double target = std::max (1e-6, std::pow (10.0, std::pow (1.0 - c, 0.15) * circuitMakeupDb (circuit) / 20.0));
    trim.setTarget (target);
    return mix;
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
