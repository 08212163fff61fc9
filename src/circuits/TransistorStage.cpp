#include "TransistorStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SplitMix64.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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
// Ic(Vbe)·Re + Vbe = Iq·Re + Vbe0 + u (degeneration through Re). Sets the target and
// the first guess of Vbe.
inline void TransistorStage::prepareSolve (double x, double& vbe, double& target) const noexcept
{
    const double vt = design.thermalVoltage;
    const double re = design.emitterResistor;
    const double quiescentDrop = design.quiescentCurrentMa * 0.001 * re;

    const double u = drive * design.inputScale * x;
    target = quiescentDrop + vbe0 + u;
    vbe = u / (quiescentDrop / vt + 1.0) + vbe0;
}

// The same, returning the current at the first guess.
inline double TransistorStage::startSolve (double x, double& vbe, double& target) const noexcept
{
    prepareSolve (x, vbe, target);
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
#if defined(__SSE2__)
namespace
{
    // The device maths on two lanes at once, operation for operation as the scalar code
    // does it (IEEE operations round the same in either form), so each lane gives the
    // scalar result bit for bit. Two lanes share the divider, which limits this solve.
    //
    // std::min (x, c) is (c < x) ? c : x, which is minpd (c, x); std::max (x, c) is
    // (x < c) ? c : x, which is maxpd (c, x); clampValue (v, lo, hi) with lo <= hi is
    // maxpd (lo, minpd (hi, v)).
    inline __m128d select (__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask, ifTrue), _mm_andnot_pd (mask, ifFalse));
    }

    inline __m128d clamp2 (__m128d v, double lo, double hi) noexcept
    {
        return _mm_max_pd (_mm_set1_pd (lo), _mm_min_pd (_mm_set1_pd (hi), v));
    }

    inline __m128d abs2 (__m128d v) noexcept
    {
        return _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)));
    }

    // fastExp for arguments inside its polynomial range (|x| < 700).
    inline __m128d exp2Lanes (__m128d x) noexcept
    {
        const __m128d shift = _mm_set1_pd (6755399441055744.0);
        const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)), shift);
        const __m128d n = _mm_sub_pd (shifted, shift);
        const __m128d r = _mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (0.6931471805599453)));
        __m128d p = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (r, _mm_set1_pd (1.0 / 120.0)));
        p = _mm_add_pd (_mm_set1_pd (1.0 / 6.0), _mm_mul_pd (r, p));
        p = _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (r, p));
        p = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, p));
        p = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r, p));
        // n as an integer is the difference of the shifted bit patterns
        const __m128i integer = _mm_sub_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (shift));
        return _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (p), _mm_slli_epi64 (integer, 52)));
    }

    // fastLog for positive normal arguments.
    inline __m128d log2Lanes (__m128d x) noexcept
    {
        const __m128i bits = _mm_castpd_si128 (x);
        const __m128i biased = _mm_srli_epi64 (bits, 52); // the sign bit is clear
        const __m128d exponent = _mm_sub_pd (_mm_cvtepi32_pd (_mm_shuffle_epi32 (biased, _MM_SHUFFLE (3, 1, 2, 0))), _mm_set1_pd (1023.0));
        const __m128i mantissa = _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffLL)),
                                               _mm_set1_epi64x (0x3ff0000000000000LL));
        __m128d m = _mm_castsi128_pd (mantissa);
        const __m128d upper = _mm_cmpge_pd (m, _mm_set1_pd (1.4142135623730951));
        m = select (upper, _mm_mul_pd (m, _mm_set1_pd (0.5)), m);
        const __m128d e = _mm_add_pd (exponent, _mm_and_pd (upper, _mm_set1_pd (1.0)));

        const __m128d one = _mm_set1_pd (1.0);
        const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
        const __m128d s2 = _mm_mul_pd (s, s);
        __m128d series = _mm_add_pd (_mm_set1_pd (1.0 / 9.0), _mm_mul_pd (s2, _mm_set1_pd (1.0 / 11.0)));
        series = _mm_add_pd (_mm_set1_pd (1.0 / 7.0), _mm_mul_pd (s2, series));
        series = _mm_add_pd (_mm_set1_pd (1.0 / 5.0), _mm_mul_pd (s2, series));
        series = _mm_add_pd (_mm_set1_pd (1.0 / 3.0), _mm_mul_pd (s2, series));
        series = _mm_add_pd (one, _mm_mul_pd (s2, series));
        return _mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), s), series), _mm_mul_pd (e, _mm_set1_pd (0.6931471805599453)));
    }

    // Per-lane device constants of a pair of devices.
    struct PairConstants
    {
        __m128d is, temperature, beta, logQuiescent, vt, re, stepLimit;
        __m128d highSpan, lowSpan; // 2 - e and e + 2
    };

    // TransistorStage::collectorCurrent of each lane's device.
    inline __m128d currentAt2 (const TransistorStage& first, const TransistorStage& second, const PairConstants& k, __m128d vbe) noexcept
    {
        // A NaN base voltage takes the scalar path, where it stays NaN the same way.
        if (_mm_movemask_pd (_mm_cmpunord_pd (vbe, vbe)) != 0)
        {
            alignas (16) double lanes[2];
            _mm_store_pd (lanes, vbe);
            return _mm_set_pd (second.collectorCurrent (lanes[1]), first.collectorCurrent (lanes[0]));
        }

        // Lanes at or below zero conduct nothing; what is computed for them is dropped.
        const __m128d conducting = _mm_cmpgt_pd (vbe, _mm_setzero_pd());
        const __m128d exponent = _mm_min_pd (_mm_set1_pd (kMaxExponent), _mm_div_pd (vbe, k.vt));
        const __m128d safeExponent = _mm_and_pd (conducting, exponent);
        const __m128d current = _mm_mul_pd (_mm_mul_pd (k.is, _mm_sub_pd (exp2Lanes (safeExponent), _mm_set1_pd (1.0))), k.temperature);

        const __m128d d = _mm_mul_pd (log2Lanes (_mm_max_pd (_mm_set1_pd (1e-6), _mm_mul_pd (current, _mm_set1_pd (1000.0)))), _mm_set1_pd (kLog10e));
        const __m128d high = _mm_cmpgt_pd (d, k.logQuiescent);
        const __m128d numerator = select (high, _mm_sub_pd (d, k.logQuiescent), _mm_add_pd (d, _mm_set1_pd (2.0)));
        const __m128d denominator = select (high, k.highSpan, k.lowSpan);
        const __m128d position = clamp2 (_mm_div_pd (numerator, denominator), 0.0, 1.0);
        const __m128d highGain = _mm_add_pd (k.beta, _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (kHighCurrentBeta), k.beta), position));
        const __m128d lowGain = _mm_add_pd (_mm_set1_pd (kLowCurrentBeta), _mm_mul_pd (_mm_sub_pd (k.beta, _mm_set1_pd (kLowCurrentBeta)), position));
        const __m128d gain = select (high, highGain, lowGain);

        return _mm_and_pd (conducting, _mm_div_pd (_mm_mul_pd (current, gain), k.beta));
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
    k.vt = _mm_set_pd (second.design.thermalVoltage, first.design.thermalVoltage);
    k.re = _mm_set_pd (second.design.emitterResistor, first.design.emitterResistor);
    k.stepLimit = _mm_mul_pd (_mm_set1_pd (4.0), k.vt);
    k.highSpan = _mm_sub_pd (_mm_set1_pd (2.0), k.logQuiescent);
    k.lowSpan = _mm_add_pd (k.logQuiescent, _mm_set1_pd (2.0));

    // lane 0: the first device, lane 1: the second; one vector per sample
    __m128d vbe[kMaxBatch], ic[kMaxBatch], target[kMaxBatch];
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
        ic[j] = currentAt2 (first, second, k, vbe[j]);
        open[j] = 3;
    }

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d tolerance = _mm_set1_pd (kNewtonTolerance);
    for (int step = 0; step < kMaxNewtonSteps; ++step)
    {
        bool any = false;
        for (int j = 0; j < count; ++j)
        {
            if (open[j] == 0)
                continue;
            any = true;

            const __m128d drop = _mm_mul_pd (ic[j], k.re);
            const __m128d residual = _mm_sub_pd (_mm_add_pd (drop, vbe[j]), target[j]);
            const __m128d slope = _mm_add_pd (_mm_div_pd (drop, k.vt), one);
            const __m128d ratio = _mm_div_pd (residual, slope);
            const __m128d h = _mm_max_pd (_mm_sub_pd (_mm_setzero_pd(), k.stepLimit), _mm_min_pd (k.stepLimit, ratio));
            const __m128d nextVbe = _mm_sub_pd (vbe[j], h);
            const __m128d nextIc = currentAt2 (first, second, k, nextVbe);

            // lanes that had converged keep their values
            const __m128d moving = _mm_castsi128_pd (_mm_set_epi64x ((open[j] & 2) != 0 ? -1 : 0, (open[j] & 1) != 0 ? -1 : 0));
            vbe[j] = select (moving, nextVbe, vbe[j]);
            ic[j] = select (moving, nextIc, ic[j]);
            open[j] &= ~_mm_movemask_pd (_mm_cmplt_pd (abs2 (h), tolerance));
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
