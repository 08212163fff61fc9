#include "PowerSupplyModel.h"

#include "ControlRate.h"
#include "FastMath.h"
#include "SplitMix64.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kPi = 3.141592653589793;
    constexpr double kTwoPi = 6.283185307179586;

    constexpr double kRippleSmoothPerSecond = 5.0;    // slow average the ripple swings around
    constexpr double kRippleLeakPerSecond = 96.0;     // reservoir discharge, faster under load
    constexpr double kRippleChargePerSecond = 2880.0; // recharge while the rectifier conducts
    constexpr double kImbalanceShare = 0.1;           // how much of one side's extra sag the other side sees

    PowerSupplyModel::Design makeDesign (double vPlus, double vMinus, double resistance, double attack, double release,
                                         double rippleDepth, bool singleRail, double threshold, double coupling,
                                         double depthPlus, double depthMinus, double slowSeconds, double slowShare)
    {
        PowerSupplyModel::Design d;
        d.positiveRail = vPlus;
        d.negativeRail = vMinus;
        d.sourceResistance = resistance;
        d.attackSeconds = attack;
        d.releaseSeconds = release;
        d.rippleDepth = rippleDepth;
        d.mainsFactor = 100.0;
        d.singleRail = singleRail;
        d.conductionThreshold = threshold;
        d.rippleGain = 10.0;
        d.coupling = coupling;
        d.outputDepthPositive = depthPlus;
        d.outputDepthNegative = depthMinus;
        d.slowSeconds = slowSeconds;
        d.slowShare = slowShare;
        return d;
    }

    // SLL: stiff regulated split rail; Nevy: single rail with a soft source; Amok:
    // split rail with the softest source and the most ripple modulation.
    const std::array<PowerSupplyModel::Design, 3> kDesigns {
        makeDesign (18.5, -18.5, 0.092, 0.005, 0.0055, 0.0003, false, 0.75, 0.015, 0.01, 0.01, 0.001, 0.2),
        makeDesign (24.0, 0.0, 0.238, 0.008, 0.022, 0.006, true, 0.85, 0.3, 0.02, 0.0, 0.005, 0.2),
        makeDesign (17.5, -17.5, 0.363, 0.006, 0.0105, 0.002, false, 0.9, 0.1, 0.03, 0.03, 0.01, 0.4),
    };

    const PowerSupplyModel::Design kFallbackDesign {};

    PowerSupplyModel::RailSigmoid railSigmoidOf (double ratioDeviation, double sensitivity)
    {
        PowerSupplyModel::RailSigmoid s;
        s.deviation = ratioDeviation * sensitivity;
        if (s.deviation > 18.0)
            s.tanh = 1.0;
        else if (s.deviation < -18.0)
            s.tanh = -1.0;
        else
        {
            s.exponential = fastExp (2.0 * s.deviation);
            s.tanh = 1.0 - 2.0 / (s.exponential + 1.0); // fastTanh
        }
        return s;
    }

    double secondsCoefficient (double seconds, double rate)
    {
        return seconds > 0.0 ? 1.0 - std::exp (-1.0 / (rate * seconds)) : 0.0;
    }
} // namespace

PowerSupplyModel::PowerSupplyModel()
{
    setCircuit (0);
    prepare (48000.0);
    reset();
}

const PowerSupplyModel::Design& PowerSupplyModel::designFor (int index)
{
    if (index < 0 || index >= static_cast<int> (kDesigns.size()))
        return kFallbackDesign;
    return kDesigns[static_cast<size_t> (index)];
}

void PowerSupplyModel::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    sigmoidInterval = controlrate::intervalFor (sampleRate);
    updateCoefficients();
    updateHumIncrement();
}

void PowerSupplyModel::updateCoefficients()
{
    attack = secondsCoefficient (design.attackSeconds, sampleRate);
    release = secondsCoefficient (design.releaseSeconds, sampleRate);
    slowCoefficient = secondsCoefficient (design.slowSeconds, sampleRate);
    rippleSmoothCoefficient = 1.0 - std::exp (-kRippleSmoothPerSecond / sampleRate);
    rippleLeak = kRippleLeakPerSecond / sampleRate;
    rippleCharge = kRippleChargePerSecond / sampleRate;
}

void PowerSupplyModel::updateHumIncrement()
{
    increment = (mains60 ? 1.2 * kPi : kPi) * design.mainsFactor / sampleRate;
    incrementSin = std::sin (increment);
    incrementCos = std::cos (increment);
}

void PowerSupplyModel::railsToNominal()
{
    vPlus = vPlusLeft = vPlusRight = design.positiveRail;
    vMinus = vMinusLeft = vMinusRight = design.singleRail ? 0.0 : design.negativeRail;
    updateRailSigmoids();
}

void PowerSupplyModel::updateRailSigmoids()
{
    sigmoidCounter = 0;
    if (! (design.positiveRail > 0.0))
        return;
    const double ratioDeviation = vPlus / design.positiveRail - 1.0;
    sigmoid = railSigmoidOf (ratioDeviation, kRailSigmoidSensitivity);
    sigmoid25 = railSigmoidOf (ratioDeviation, 25.0);
}

void PowerSupplyModel::reset()
{
    railsToNominal();
    total = left = right = signedSum = 0.0;
    loadTotal = loadLeft = loadRight = slowSag = 0.0;
    rippleState = rippleSmoothed = ripple = 0.0;
    coupling = 0.0;
    phaseFromSeed();
}

void PowerSupplyModel::setCircuit (int index)
{
    if (circuitSet && index == circuitIndex)
        return;

    circuitSet = true;
    circuitIndex = index;
    design = designFor (index);
    updateCoefficients();
    updateHumIncrement();
    railsToNominal();
}

void PowerSupplyModel::setMains60 (bool on)
{
    if (on == mains60)
        return;
    mains60 = on;
    // Only the step changes: the oscillator runs on from where it is.
    updateHumIncrement();
}

void PowerSupplyModel::setSeed (std::uint64_t unitSeed)
{
    // The same unit keeps meeting the mains where it is: re-applying its tolerances
    // (a new TrueRail class or age) must not move the hum's phase.
    if (unitSeed == seed)
        return;
    seed = unitSeed;
    phaseFromSeed();
}

void PowerSupplyModel::phaseFromSeed()
{
    // Each unit meets the mains at its own phase.
    const double u = static_cast<double> (SplitMix64::finalise (seed ^ SplitMix64::kGolden) >> 11) * 0x1.0p-53;
    phase = kTwoPi * u;
    humSin = std::sin (phase);
    humCos = std::cos (phase);
}

void PowerSupplyModel::setRippleScale (double scale) { rippleScale = clampValue (scale, 0.5, 2.5); }

void PowerSupplyModel::advance()
{
    const double sum = signedSum;
    signedSum = 0.0;

    // load followers: faster when the draw rises than when it falls
    loadTotal += (total - loadTotal) * (std::abs (total) > loadTotal ? attack : release);
    loadLeft += (left - loadLeft) * (std::abs (left) > loadLeft ? attack : release);
    loadRight += (right - loadRight) * (std::abs (right) > loadRight ? attack : release);
    total = left = right = 0.0;

    // The reservoir recharges near the mains peaks and discharges into the load.
    if (rippleEnabled)
    {
        // A reservoir cannot give more than it holds: under an absurd load it empties
        // within the sample instead of swinging through zero and growing without bound.
        const double retained = std::max (1.0 - (3.0 * std::abs (loadTotal) + 1.0) * rippleLeak, 0.0);
        rippleState = retained * rippleState
                      + std::max (std::abs (humSin) - design.conductionThreshold, 0.0) * rippleCharge;
        rippleSmoothed += (rippleState - rippleSmoothed) * rippleSmoothCoefficient;
        ripple = (rippleState - rippleSmoothed) * design.rippleGain * rippleScale * design.rippleDepth;
    }
    else
    {
        ripple = 0.0;
    }

    // Sag through the source resistance; part of it recovers slowly.
    const double sagNow = std::abs (loadTotal) * design.sourceResistance;
    slowSag += (sagNow - slowSag) * slowCoefficient;
    const double sag = sagNow - slowSag * design.slowShare;

    // A channel that draws more pulls its side of the rails further.
    const double imbalance = (loadLeft - loadRight) * design.sourceResistance * kImbalanceShare;

    vPlus = design.positiveRail - sag + ripple;
    vPlusLeft = vPlus - imbalance;
    vPlusRight = vPlus + imbalance;

    if (design.singleRail)
    {
        vMinus = vMinusLeft = vMinusRight = 0.0;
    }
    else
    {
        vMinus = design.negativeRail + sag - ripple;
        vMinusRight = vMinus + imbalance;
        vMinusLeft = vMinus - imbalance;
    }

    coupling = sum * design.coupling;
    if (++sigmoidCounter >= sigmoidInterval)
        updateRailSigmoids();

    // Hum oscillator: a rotation, renormalised once per cycle against rounding drift.
    phase += increment;
    const double s = incrementSin * humCos + incrementCos * humSin;
    const double c = humCos * incrementCos - incrementSin * humSin;
    humSin = s;
    humCos = c;
    if (phase > kTwoPi)
    {
        phase -= kTwoPi;
        const double g = 1.5 - 0.5 * (humSin * humSin + humCos * humCos);
        humSin *= g;
        humCos *= g;
    }
}

double PowerSupplyModel::outputFactor() const
{
    double factor = 1.0;
    if (design.positiveRail != 0.0)
        factor += design.outputDepthPositive * (vPlus - design.positiveRail) / design.positiveRail;
    if (! design.singleRail && design.negativeRail != 0.0)
        factor += design.outputDepthNegative * (vMinus - design.negativeRail) / design.negativeRail;
    return factor;
}
} // namespace orvane::circuits
