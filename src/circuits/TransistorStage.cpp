#include "TransistorStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kLog10e = 0.4342944819032518;
    constexpr double kHighpassHz = 20.0;
    constexpr double kMaxExponent = 40.0;      // keeps the junction law finite
    constexpr double kNewtonTolerance = 1e-6;  // volts
    constexpr double kOutputLimit = 2.0;
    constexpr double kMinBeta = 10.0;
    constexpr double kMinSaturationCurrent = 1e-20;
    constexpr double kHighCurrentBeta = 300.0; // beta falls towards this at 100 mA
    constexpr double kLowCurrentBeta = 200.0;  // and towards this at 10 uA
} // namespace

TransistorStage::TransistorStage()
{
    updateQuiescentPoint();
    prepare (sampleRate);
}

void TransistorStage::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    highpassCoefficient = std::exp (-onepole::kTwoPi * kHighpassHz / sampleRate);
}

void TransistorStage::reset()
{
    highpassState = 0.0;
    previousOutput = 0.0;
}

void TransistorStage::setDrive (double newDrive) { drive = clampValue (newDrive, 0.0, 2.0); }

void TransistorStage::setTemperature (double offsetVolts)
{
    const double offset = clampValue (offsetVolts, -0.04, 0.04);
    temperatureFactor = fastExp (-offset / design.thermalVoltage);
}

void TransistorStage::setTolerance (std::uint64_t unitSeed, std::uint64_t streamA, std::uint64_t streamB, double amount)
{
    auto stream = SplitMix64::forDevice (unitSeed, streamA, streamB);
    const double uBeta = stream.uniform();
    const double uVbe = stream.uniform();
    const double uIs = stream.uniform();

    beta = design.currentGain * (1.0 + (2.0 * uBeta - 1.0) * amount * kBetaSpread);
    vbe0 = design.baseEmitterVoltage + (0.002 * uVbe - 0.001) * amount * kVbeSpread;
    is = design.saturationCurrent * (1.0 + (2.0 * uIs - 1.0) * amount * kIsSpread);

    beta = std::max (beta, kMinBeta);
    is = std::max (is, kMinSaturationCurrent);
    updateQuiescentPoint();
}

void TransistorStage::updateQuiescentPoint()
{
    const double quiescentAmps = design.quiescentCurrentMa * 0.001;
    vq = clampValue (design.supplyVoltage - quiescentAmps * design.collectorResistor,
                     design.saturationVoltage,
                     design.supplyVoltage);
    logQuiescentMa = std::log10 (design.quiescentCurrentMa);
}

inline double TransistorStage::currentAt (double vbe) const noexcept
{
    if (vbe <= 0.0)
        return 0.0;

    const double current = is * (fastExp (std::min (vbe / design.thermalVoltage, kMaxExponent)) - 1.0) * temperatureFactor;

    // Current gain peaks near the quiescent current and droops away from it.
    const double d = fastLog (std::max (current * 1000.0, 1e-6)) * kLog10e;
    const double e = logQuiescentMa;
    double gain;
    if (d > e)
        gain = beta + (kHighCurrentBeta - beta) * clampValue ((d - e) / (2.0 - e), 0.0, 1.0);
    else
        gain = kLowCurrentBeta + (beta - kLowCurrentBeta) * clampValue ((d + 2.0) / (e + 2.0), 0.0, 1.0);

    return current * gain / beta;
}

double TransistorStage::collectorCurrent (double vbe) const { return currentAt (vbe); }

// The base is driven to Vbe0 + u above the quiescent emitter voltage; the solve finds
// Ic(Vbe)·Re + Vbe = Iq·Re + Vbe0 + u (degeneration through Re). Returns the current
// at the first guess.
inline double TransistorStage::startSolve (double x, double& vbe, double& target) const noexcept
{
    const double vt = design.thermalVoltage;
    const double re = design.emitterResistor;
    const double quiescentDrop = design.quiescentCurrentMa * 0.001 * re;

    const double u = drive * design.inputScale * x;
    target = quiescentDrop + vbe0 + u;
    vbe = u / (quiescentDrop / vt + 1.0) + vbe0;
    return currentAt (vbe);
}

// One Newton step; true once the step fell below the tolerance.
inline bool TransistorStage::newtonStep (double& vbe, double& ic, double target) const noexcept
{
    const double vt = design.thermalVoltage;
    const double re = design.emitterResistor;
    const double stepLimit = 4.0 * vt;

    const double residual = ic * re + vbe - target;
    const double h = clampValue (residual / (ic * re / vt + 1.0), -stepLimit, stepLimit);
    vbe -= h;
    ic = currentAt (vbe);
    return std::abs (h) < kNewtonTolerance;
}

inline double TransistorStage::finishSolve (double ic) noexcept
{
    const double vc = clampValue (design.supplyVoltage - ic * design.collectorResistor,
                                  design.saturationVoltage,
                                  design.supplyVoltage);
    const double o = (vq - vc) / (design.collectorResistor * design.outputScale);

    // AC coupling: removes the static offset of the solved operating point.
    highpassState = highpassState * highpassCoefficient + (o - previousOutput);
    previousOutput = o;
    return clampValue (highpassState, -kOutputLimit, kOutputLimit);
}

double TransistorStage::processSample (double x)
{
    double vbe, target;
    double ic = startSolve (x, vbe, target);
    for (int step = 0; step < kMaxNewtonSteps; ++step)
        if (newtonStep (vbe, ic, target))
            break;
    return finishSolve (ic);
}

void TransistorStage::processPair (TransistorStage& first, TransistorStage& second, double& x1, double& x2)
{
    double vbe1, target1, vbe2, target2;
    double ic1 = first.startSolve (x1, vbe1, target1);
    double ic2 = second.startSolve (x2, vbe2, target2);
    bool done1 = false, done2 = false;
    for (int step = 0; step < kMaxNewtonSteps && ! (done1 && done2); ++step)
    {
        if (! done1)
            done1 = first.newtonStep (vbe1, ic1, target1);
        if (! done2)
            done2 = second.newtonStep (vbe2, ic2, target2);
    }
    x1 = first.finishSolve (ic1);
    x2 = second.finishSolve (ic2);
}
void TransistorStage::processPairBatch (TransistorStage& first, TransistorStage& second, double* x1, double* x2, const double* drives, int count)
{
    constexpr int kMaxChains = 2 * kMaxBatch;
    double vbe[kMaxChains], ic[kMaxChains], target[kMaxChains];
    bool done[kMaxChains];
    count = clampValue (count, 0, kMaxBatch);
    const int chains = 2 * count;

    for (int j = 0; j < count; ++j)
    {
        first.setDrive (drives[j]);
        ic[2 * j] = first.startSolve (x1[j], vbe[2 * j], target[2 * j]);
        second.setDrive (drives[j]);
        ic[2 * j + 1] = second.startSolve (x2[j], vbe[2 * j + 1], target[2 * j + 1]);
    }

    int open = chains;
    for (int c = 0; c < chains; ++c)
        done[c] = false;
    for (int step = 0; step < kMaxNewtonSteps && open > 0; ++step)
        for (int c = 0; c < chains; ++c)
            if (! done[c])
            {
                const auto& device = (c & 1) == 0 ? first : second;
                done[c] = device.newtonStep (vbe[c], ic[c], target[c]);
                open -= done[c] ? 1 : 0;
            }

    for (int j = 0; j < count; ++j)
    {
        x1[j] = first.finishSolve (ic[2 * j]);
        x2[j] = second.finishSolve (ic[2 * j + 1]);
    }
}
} // namespace orvane::circuits
