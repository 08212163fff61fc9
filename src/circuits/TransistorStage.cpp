#include "TransistorStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SplitMix64.h"

#include <algorithm>
#include <cmath>

#include "FastMathSse2.h"

namespace orvane::circuits
{
namespace
{
    constexpr double kLog10e = 0.4342944819032518;
    constexpr double kHighpassHz = 20.0;
    constexpr double kMaxExponent = 40.0;      // keeps the junction law finite
    constexpr double kLogShortcutExponent = 20.0;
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

void TransistorStage::setSolveLimits (double toleranceVolts, int steps)
{
    solveTolerance = std::max (toleranceVolts, 0.0);
    maxSteps = std::max (steps, 1);
}

void TransistorStage::setDrive (double newDrive) { drive = clampValue (newDrive, 0.0, 2.0); }

void TransistorStage::setTemperature (double offsetVolts)
{
    const double offset = clampValue (offsetVolts, -0.04, 0.04);
    temperatureFactor = fastExp (-offset / design.thermalVoltage);
    updateLogScale();
}

void TransistorStage::updateLogScale() { logScale = std::log (is * temperatureFactor * 1000.0); }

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

    inverseVt = 1.0 / design.thermalVoltage;
    inverseBeta = 1.0 / beta;
    inverseHighSpan = 1.0 / (2.0 - logQuiescentMa);
    inverseLowSpan = 1.0 / (logQuiescentMa + 2.0);
    inverseStartSlope = 1.0 / (quiescentAmps * design.emitterResistor * inverseVt + 1.0);
    updateLogScale();
}

inline double TransistorStage::currentAt (double vbe) const noexcept
{
    double droop;
    return currentAt (vbe, droop);
}

inline double TransistorStage::currentAt (double vbe, double& droop) const noexcept
{
    droop = 0.0;
    if (vbe <= 0.0)
        return 0.0;

    const double exponent = std::min (vbe * inverseVt, kMaxExponent);
    const double current = is * (fastExp (exponent) - 1.0) * temperatureFactor;

    // Current gain peaks near the quiescent current and droops away from it. Its log10
    // of the current in mA is, once the junction conducts well (e^x - 1 is e^x to
    // 1e-9), the log of Is T 1000 plus the exponent: no logarithm per Newton step.
    const double d = exponent >= kLogShortcutExponent ? (logScale + exponent) * kLog10e
                                                      : fastLog (std::max (current * 1000.0, 1e-6)) * kLog10e;
    const double e = logQuiescentMa;
    double gain, position, gainSlope;
    if (d > e)
    {
        position = (d - e) * inverseHighSpan;
        gainSlope = (kHighCurrentBeta - beta) * inverseHighSpan;
        gain = beta + (kHighCurrentBeta - beta) * clampValue (position, 0.0, 1.0);
    }
    else
    {
        position = (d + 2.0) * inverseLowSpan;
        gainSlope = (beta - kLowCurrentBeta) * inverseLowSpan;
        gain = kLowCurrentBeta + (beta - kLowCurrentBeta) * clampValue (position, 0.0, 1.0);
    }

    // The droop's share of the current's slope, times Vt: d gain / d log10 Ic, and
    // d log10 Ic / d Vbe is log10 e / Vt once the junction conducts.
    if (position > 0.0 && position < 1.0)
        droop = current * gainSlope * kLog10e * inverseBeta;
    return current * gain * inverseBeta;
}

double TransistorStage::collectorCurrent (double vbe) const { return currentAt (vbe); }

double TransistorStage::collectorCurrent (double vbe, double& droop) const { return currentAt (vbe, droop); }

// The base is driven to Vbe0 + u above the quiescent emitter voltage; the solve finds
// Ic(Vbe)·Re + Vbe = Iq·Re + Vbe0 + u (degeneration through Re). Sets the target and
// the first guess of Vbe.
inline void TransistorStage::prepareSolve (double x, double& vbe, double& target) const noexcept
{
    const double quiescentDrop = design.quiescentCurrentMa * 0.001 * design.emitterResistor;

    const double u = drive * design.inputScale * x;
    target = quiescentDrop + vbe0 + u;
    vbe = u * inverseStartSlope + vbe0;
}

// The same, returning the current at the first guess and its droop term.
inline double TransistorStage::startSolve (double x, double& vbe, double& target, double& droop) const noexcept
{
    prepareSolve (x, vbe, target);
    return currentAt (vbe, droop);
}

// One Newton step; true once the step fell below the tolerance. The slope takes in
// the current gain's droop, so the solve converges quadratically.
inline bool TransistorStage::newtonStep (double& vbe, double& ic, double& droop, double target) const noexcept
{
    const double vt = design.thermalVoltage;
    const double re = design.emitterResistor;
    const double stepLimit = 4.0 * vt;

    const double drop = ic * re;
    const double residual = drop + vbe - target;
    const double h = clampValue (residual / ((ic + droop) * re * inverseVt + 1.0), -stepLimit, stepLimit);
    vbe -= h;
    ic = currentAt (vbe, droop);
    return std::abs (h) < solveTolerance;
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
    double vbe, target, droop;
    double ic = startSolve (x, vbe, target, droop);
    for (int step = 0; step < maxSteps; ++step)
        if (newtonStep (vbe, ic, droop, target))
            break;
    return finishSolve (ic);
}

void TransistorStage::processPair (TransistorStage& first, TransistorStage& second, double& x1, double& x2)
{
    double vbe1, target1, vbe2, target2, droop1, droop2;
    double ic1 = first.startSolve (x1, vbe1, target1, droop1);
    double ic2 = second.startSolve (x2, vbe2, target2, droop2);
    bool done1 = false, done2 = false;
    const int steps = std::max (first.maxSteps, second.maxSteps);
    for (int step = 0; step < steps && ! (done1 && done2); ++step)
    {
        if (! done1)
            done1 = first.newtonStep (vbe1, ic1, droop1, target1);
        if (! done2)
            done2 = second.newtonStep (vbe2, ic2, droop2, target2);
    }
    x1 = first.finishSolve (ic1);
    x2 = second.finishSolve (ic2);
}
#if defined(__SSE2__)
namespace
{
    // The device maths on two lanes at once, operation for operation as the scalar code
    // does it, so each lane gives the scalar result bit for bit. Two lanes share the
    // divider, which limits this solve.
    using sse2::select;

    // Per-lane device constants of a pair of devices.
    struct PairConstants
    {
        __m128d is, temperature, beta, logQuiescent, inverseVt, re, stepLimit, logScale;
        __m128d inverseHighSpan, inverseLowSpan, inverseBeta; // 1 / (2 - e), 1 / (e + 2), 1 / beta
    };

    // TransistorStage::collectorCurrent of each lane's device, and the droop term of
    // its slope.
    inline __m128d currentAt2 (const TransistorStage& first, const TransistorStage& second, const PairConstants& k, __m128d vbe, __m128d& droop) noexcept
    {
        // A NaN base voltage takes the scalar path, where it stays NaN the same way.
        if (_mm_movemask_pd (_mm_cmpunord_pd (vbe, vbe)) != 0)
        {
            alignas (16) double lanes[2];
            _mm_store_pd (lanes, vbe);
            double droops[2];
            const double currents[2] = { first.collectorCurrent (lanes[0], droops[0]), second.collectorCurrent (lanes[1], droops[1]) };
            droop = _mm_set_pd (droops[1], droops[0]);
            return _mm_set_pd (currents[1], currents[0]);
        }

        // Lanes at or below zero conduct nothing; what is computed for them is dropped.
        const __m128d conducting = _mm_cmpgt_pd (vbe, _mm_setzero_pd());
        const __m128d exponent = _mm_min_pd (_mm_set1_pd (kMaxExponent), _mm_mul_pd (vbe, k.inverseVt));
        const __m128d safeExponent = _mm_and_pd (conducting, exponent);
        const __m128d current = _mm_mul_pd (_mm_mul_pd (k.is, _mm_sub_pd (sse2::exp (safeExponent), _mm_set1_pd (1.0))), k.temperature);

        // the logarithm only for a lane that is not well into conduction
        const __m128d shortcut = _mm_cmpge_pd (exponent, _mm_set1_pd (kLogShortcutExponent));
        __m128d d = _mm_mul_pd (_mm_add_pd (k.logScale, exponent), _mm_set1_pd (kLog10e));
        if (_mm_movemask_pd (shortcut) != 3)
        {
            const __m128d exact = _mm_mul_pd (sse2::log (_mm_max_pd (_mm_set1_pd (1e-6), _mm_mul_pd (current, _mm_set1_pd (1000.0)))), _mm_set1_pd (kLog10e));
            d = select (shortcut, d, exact);
        }
        const __m128d high = _mm_cmpgt_pd (d, k.logQuiescent);
        const __m128d numerator = select (high, _mm_sub_pd (d, k.logQuiescent), _mm_add_pd (d, _mm_set1_pd (2.0)));
        const __m128d inverseSpan = select (high, k.inverseHighSpan, k.inverseLowSpan);
        const __m128d unclamped = _mm_mul_pd (numerator, inverseSpan);
        const __m128d position = sse2::clamp (unclamped, 0.0, 1.0);
        const __m128d highGain = _mm_add_pd (k.beta, _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (kHighCurrentBeta), k.beta), position));
        const __m128d lowGain = _mm_add_pd (_mm_set1_pd (kLowCurrentBeta), _mm_mul_pd (_mm_sub_pd (k.beta, _mm_set1_pd (kLowCurrentBeta)), position));
        const __m128d gain = select (high, highGain, lowGain);

        const __m128d gainSlope = select (high, _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (kHighCurrentBeta), k.beta), k.inverseHighSpan),
                                          _mm_mul_pd (_mm_sub_pd (k.beta, _mm_set1_pd (kLowCurrentBeta)), k.inverseLowSpan));
        const __m128d inside = _mm_and_pd (_mm_cmpgt_pd (unclamped, _mm_setzero_pd()), _mm_cmplt_pd (unclamped, _mm_set1_pd (1.0)));
        droop = _mm_and_pd (_mm_and_pd (conducting, inside),
                            _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (current, gainSlope), _mm_set1_pd (kLog10e)), k.inverseBeta));
        return _mm_and_pd (conducting, _mm_mul_pd (_mm_mul_pd (current, gain), k.inverseBeta));
    }
} // namespace

void TransistorStage::processPairBatch (TransistorStage& first, TransistorStage& second, double* x1, double* x2, const double* drives, int count)
{
    count = clampValue (count, 0, kMaxBatch);

    PairConstants k;
    k.is = _mm_set_pd (second.is, first.is);
    k.temperature = _mm_set_pd (second.temperatureFactor, first.temperatureFactor);
    k.beta = _mm_set_pd (second.beta, first.beta);
    k.logQuiescent = _mm_set_pd (second.logQuiescentMa, first.logQuiescentMa);
    k.inverseVt = _mm_set_pd (second.inverseVt, first.inverseVt);
    k.logScale = _mm_set_pd (second.logScale, first.logScale);
    k.re = _mm_set_pd (second.design.emitterResistor, first.design.emitterResistor);
    k.stepLimit = _mm_mul_pd (_mm_set1_pd (4.0), _mm_set_pd (second.design.thermalVoltage, first.design.thermalVoltage));
    k.inverseHighSpan = _mm_set_pd (second.inverseHighSpan, first.inverseHighSpan);
    k.inverseLowSpan = _mm_set_pd (second.inverseLowSpan, first.inverseLowSpan);
    k.inverseBeta = _mm_set_pd (second.inverseBeta, first.inverseBeta);

    // lane 0: the first device, lane 1: the second; one vector per sample
    __m128d vbe[kMaxBatch], ic[kMaxBatch], droop[kMaxBatch], target[kMaxBatch];
    int open[kMaxBatch]; // lanes still iterating, as a movemask
    for (int j = 0; j < count; ++j)
    {
        double vbe1, target1, vbe2, target2;
        first.setDrive (drives[j]);
        first.prepareSolve (x1[j], vbe1, target1);
        second.setDrive (drives[j]);
        second.prepareSolve (x2[j], vbe2, target2);
        vbe[j] = _mm_set_pd (vbe2, vbe1);
        target[j] = _mm_set_pd (target2, target1);
        ic[j] = currentAt2 (first, second, k, vbe[j], droop[j]);
        open[j] = 3;
    }

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d tolerance = _mm_set_pd (second.solveTolerance, first.solveTolerance);
    const int steps = std::max (first.maxSteps, second.maxSteps);
    for (int step = 0; step < steps; ++step)
    {
        bool any = false;
        for (int j = 0; j < count; ++j)
        {
            if (open[j] == 0)
                continue;
            any = true;

            const __m128d drop = _mm_mul_pd (ic[j], k.re);
            const __m128d residual = _mm_sub_pd (_mm_add_pd (drop, vbe[j]), target[j]);
            const __m128d slope = _mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_add_pd (ic[j], droop[j]), k.re), k.inverseVt), one);
            const __m128d ratio = _mm_div_pd (residual, slope);
            const __m128d h = _mm_max_pd (_mm_sub_pd (_mm_setzero_pd(), k.stepLimit), _mm_min_pd (k.stepLimit, ratio));
            const __m128d nextVbe = _mm_sub_pd (vbe[j], h);
            __m128d nextDroop;
            const __m128d nextIc = currentAt2 (first, second, k, nextVbe, nextDroop);

            // lanes that had converged keep their values
            const __m128d moving = _mm_castsi128_pd (_mm_set_epi64x ((open[j] & 2) != 0 ? -1 : 0, (open[j] & 1) != 0 ? -1 : 0));
            vbe[j] = select (moving, nextVbe, vbe[j]);
            ic[j] = select (moving, nextIc, ic[j]);
            droop[j] = select (moving, nextDroop, droop[j]);
            open[j] &= ~_mm_movemask_pd (_mm_cmplt_pd (sse2::abs (h), tolerance));
        }
        if (! any)
            break;
    }

    for (int j = 0; j < count; ++j)
    {
        alignas (16) double currents[2];
        _mm_store_pd (currents, ic[j]);
        x1[j] = first.finishSolve (currents[0]);
        x2[j] = second.finishSolve (currents[1]);
    }
}
#else
void TransistorStage::processPairBatch (TransistorStage& first, TransistorStage& second, double* x1, double* x2, const double* drives, int count)
{
    count = clampValue (count, 0, kMaxBatch);
    for (int j = 0; j < count; ++j)
    {
        first.setDrive (drives[j]);
        second.setDrive (drives[j]);
        processPair (first, second, x1[j], x2[j]);
    }
}
#endif
} // namespace orvane::circuits
