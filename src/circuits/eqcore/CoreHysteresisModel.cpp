/*
 * Steps a Jiles–Atherton-style magnetic hysteresis model once per sample and turns its slope dM/dH
 * into a value scaled from a nominal value. process treats the input as a field. It takes the
 * anhysteretic magnetisation from the Langevin function of the effective field, blends the
 * irreversible and reversible slopes, and advances the magnetisation. processPair repeats that
 * arithmetic for two cores in two SIMD lanes, and processSeveral walks an array in pairs and
 * finishes any odd core with process. setCoreType, setNominalValue and reset each invalidate the
 * cached idle output.
 */
#include "CoreHysteresisModel.h"

#include "../FastMath.h"
#include "../StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits::eqcore
{
namespace
{
    // Below this |x| the closed forms cancel badly; their Taylor series take over.
    constexpr double kSeriesLimit = 0.05;
    // Beyond this |x| coth(x) is 1 to double precision.
    constexpr double kCothSaturation = 18.0;
    // Smallest magnitude allowed for the irreversible slope's denominator, so that lag / den stays
    // finite.
    constexpr double kMinLoopWidth = 1e-6;
    // Largest change of magnetisation allowed in one sample.
    constexpr double kMaxStep = 0.5;
    // The output stays between 0.05 and 5 times the nominal value.
    constexpr double kMinRatio = 0.05;
    constexpr double kMaxRatio = 5.0;
} // namespace

void CoreHysteresisModel::setCoreType (int coreType) noexcept
{
    // Any core type outside the table uses type 0; the reciprocals below let process multiply
    // instead of divide.
    params = kCoreTypes[(coreType >= 0 && coreType < kNumCoreTypes) ? coreType : 0];
    inverseFieldScale = 1.0 / std::max (params.fieldScale, 1e-6);
    inverseShape = 1.0 / params.shape;
    // Ms / a times L'(x) is the derivative of Ms·L(He / a) with respect to He, which is the
    // reversible slope.
    reversibleScale = params.saturation / params.shape;
    // slope of the unmagnetised core, c * Ms * L'(0) / a
    inverseInitialSlope = 1.0 / std::max (params.reversibility * params.saturation / (3.0 * params.shape), 1e-9);
    // The coefficients have changed, so a cached idle output no longer matches them.
    idleValueKnown = false;
}

void CoreHysteresisModel::setNominalValue (double value) noexcept
{
    nominal = value > kMinNominalValue ? value : kMinNominalValue;
    idleValueKnown = false;
}

void CoreHysteresisModel::setSampleRate (double newRate) noexcept
{
    rate = newRate > kMinSampleRate ? newRate : kMinSampleRate;
}

void CoreHysteresisModel::reset() noexcept
{
    // Clearing both the magnetisation and the previous field puts the core back on its
    // unmagnetised curve.
    magnetisationM = 0.0;
    previousField = 0.0;
    idleValueKnown = false;
}

// Both closed forms are written over one division each; the divider is the slow part
// of a core step.
double CoreHysteresisModel::langevin (double x) noexcept
{
    if (std::abs (x) < kSeriesLimit)
    {
        const double x2 = x * x;
        // Odd series of L(x) = x/3 - x³/45 + 2x⁵/945 - x⁷/4725, evaluated in Horner form.
        return x * (1.0 / 3.0 - x2 * (1.0 / 45.0 - x2 * (2.0 / 945.0 - x2 * (1.0 / 4725.0))));
    }
    if (x > kCothSaturation)
        return 1.0 - 1.0 / x;
    if (x < -kCothSaturation)
        return -1.0 - 1.0 / x;

    // coth(x) - 1/x with coth(x) = 1 / tanh(x) = (e^2x + 1) / (e^2x - 1)
    const double e = fastExp (2.0 * x);
    // (e + 1) / (e - 1) - 1/x, brought over the common denominator x(e - 1).
    return (x * (e + 1.0) - (e - 1.0)) / (x * (e - 1.0));
}

double CoreHysteresisModel::langevinDerivative (double x) noexcept
{
    if (std::abs (x) < kSeriesLimit)
    {
        const double x2 = x * x;
        // Even series of L'(x) = 1/3 - x²/15 + 2x⁴/189.
        return 1.0 / 3.0 - x2 * (1.0 / 15.0 - x2 * (2.0 / 189.0));
    }
    // 1/sinh^2 is below 1e-12 of 1/x^2 out here (and x^2 may overflow)
    if (std::abs (x) > kCothSaturation)
        return 1.0 / (x * x);

    // 1/x^2 - 1/sinh^2(x) with 2 sinh(x) = e^x - e^-x
    const double twiceSinh = fastExp (x) - fastExp (-x);
    const double s2 = twiceSinh * twiceSinh;
    const double x2 = x * x;
    // 1/x² - 4/s2, brought over the common denominator x²·s2.
    return (s2 - 4.0 * x2) / (x2 * s2);
}

double CoreHysteresisModel::process (double input) noexcept
{
    // No field now nor before: no change of field, so no step of the magnetisation.
    const bool idle = input == 0.0 && previousField == 0.0;
    // The first idle call still computes a value; it stores that value and sets idleValueKnown, so
    // later idle calls return it without touching the state.
    if (idle && idleValueKnown)
        return idleValue;

    const double Ms = params.saturation;
    const double alpha = params.coupling;
    const double c = params.reversibility;

    const double H = input * inverseFieldScale;
    const double He = H + alpha * magnetisationM; // effective field felt by the domains
    const double x = He * inverseShape;

    const double Man = Ms * langevin (x); // anhysteretic magnetisation
    const double dH = H - previousField;
    // A field that does not change counts as rising; dH is then 0, so the magnetisation does not
    // move.
    const double delta = H >= previousField ? 1.0 : -1.0;
    const double lag = Man - magnetisationM;

    // Loop width; kept away from zero so the irreversible slope stays finite.
    double den = delta * params.pinning - alpha * lag;
    if (std::abs (den) <= kMinLoopWidth)
        den = den < 0.0 ? -kMinLoopWidth : kMinLoopWidth;

    // Domain walls only move irreversibly towards the anhysteretic curve.
    const double irreversibleSlope = dH * lag > 0.0 ? lag / den : 0.0;
    const double reversibleSlope = reversibleScale * langevinDerivative (x);
    const double slope = (1.0 - c) * irreversibleSlope + c * reversibleSlope;

    const double deltaM = clampValue (dH * slope, -kMaxStep, kMaxStep);
    magnetisationM = clampValue (magnetisationM + deltaM, -Ms, Ms);
    previousField = H;

    // The unmagnetised core's reversible slope is the reference permeability.
    const double value = nominal * clampValue (slope * inverseInitialSlope, kMinRatio, kMaxRatio);
    idleValue = value;
    // Only an idle call leaves the cache valid, so any call that moves the field clears it.
    idleValueKnown = idle;
    return value;
}

namespace
{
    using lanes::Mask;
    using lanes::Pair;

    // CoreHysteresisModel::langevin and langevinDerivative of each lane, each region
    // computed only where a lane is in it.
    Pair langevin2 (const Pair& x) noexcept
    {
        const Pair one (1.0);
        const Mask series = xsimd::abs (x) < Pair (kSeriesLimit);
        const Mask high = x > Pair (kCothSaturation);
        const Mask low = x < Pair (-kCothSaturation);
        // The three masks split the lanes. A formula is evaluated only if some lane needs it, and
        // any lane it does not belong to is replaced by the selects that follow.
        const Mask middle = ! (series || high || low);
        Pair result (0.0);
        if (lanes::any (middle))
        {
            const Pair e = lanes::exp (Pair (2.0) * x);
            // Lanes that belong in other regions may give 0/0 or overflow here; the later selects
            // overwrite them.
            result = (x * (e + one) - (e - one)) / (x * (e - one));
        }
        if (lanes::any (series))
        {
            const Pair x2 = x * x;
            result = lanes::select (series, x * (Pair (1.0 / 3.0) - x2 * (Pair (1.0 / 45.0) - x2 * (Pair (2.0 / 945.0) - x2 * Pair (1.0 / 4725.0)))), result);
        }
        if (lanes::any (high || low))
        {
            const Pair inverse = one / x;
            // The saturated lanes are selected last, so they override whatever the middle formula
            // produced for them.
            result = lanes::select (high, one - inverse, lanes::select (low, Pair (-1.0) - inverse, result));
        }
        return result;
    }

    Pair langevinDerivative2 (const Pair& x) noexcept
    {
        const Pair magnitude = xsimd::abs (x);
        const Mask series = magnitude < Pair (kSeriesLimit);
        const Mask saturated = magnitude > Pair (kCothSaturation);
        const Mask middle = ! (series || saturated);
        const Pair x2 = x * x;
        Pair result (0.0);
        if (lanes::any (middle))
        {
            const Pair twiceSinh = lanes::exp (x) - lanes::exp (-x);
            const Pair s2 = twiceSinh * twiceSinh;
            result = (s2 - Pair (4.0) * x2) / (x2 * s2);
        }
        if (lanes::any (series))
            result = lanes::select (series, Pair (1.0 / 3.0) - x2 * (Pair (1.0 / 15.0) - x2 * Pair (2.0 / 189.0)), result);
        if (lanes::any (saturated))
            result = lanes::select (saturated, Pair (1.0) / x2, result);
        return result;
    }
} // namespace

void CoreHysteresisModel::processPair (CoreHysteresisModel& a, CoreHysteresisModel& b, double inputA, double inputB,
                                       double& valueA, double& valueB) noexcept
{
    const bool idleA = inputA == 0.0 && a.previousField == 0.0;
    const bool idleB = inputB == 0.0 && b.previousField == 0.0;
    // The pair path has no early return for a single lane, so if either core would take its cached
    // idle value, both cores go through process.
    if ((idleA && a.idleValueKnown) || (idleB && b.idleValueKnown))
    {
        valueA = a.process (inputA);
        valueB = b.process (inputB);
        return;
    }

    const auto both = [&] (double x, double y) { return lanes::pair (x, y); };
    const Pair ms = both (a.params.saturation, b.params.saturation);
    const Pair alpha = both (a.params.coupling, b.params.coupling);
    const Pair c = both (a.params.reversibility, b.params.reversibility);
    const Pair pinning = both (a.params.pinning, b.params.pinning);
    const Pair m = both (a.magnetisationM, b.magnetisationM);
    const Pair previous = both (a.previousField, b.previousField);

    const Pair h = both (inputA, inputB) * both (a.inverseFieldScale, b.inverseFieldScale);
    const Pair he = h + alpha * m;
    const Pair x = he * both (a.inverseShape, b.inverseShape);

    const Pair man = ms * langevin2 (x);
    const Pair dH = h - previous;
    const Pair delta = lanes::select (h >= previous, Pair (1.0), Pair (-1.0));
    const Pair lag = man - m;

    Pair den = delta * pinning - alpha * lag;
    // Same floor on the loop width as in process, applied to each lane separately.
    den = lanes::select (xsimd::abs (den) <= Pair (kMinLoopWidth), lanes::select (den < Pair (0.0), Pair (-kMinLoopWidth), Pair (kMinLoopWidth)), den);

    const Pair irreversibleSlope = lanes::select (dH * lag > Pair (0.0), lag / den, Pair (0.0));
    const Pair reversibleSlope = both (a.reversibleScale, b.reversibleScale) * langevinDerivative2 (x);
    const Pair slope = (Pair (1.0) - c) * irreversibleSlope + c * reversibleSlope;

    const Pair deltaM = lanes::clamp (dH * slope, Pair (-kMaxStep), Pair (kMaxStep));
    const Pair nextM = lanes::clamp (m + deltaM, -ms, ms);
    const Pair value = both (a.nominal, b.nominal) * lanes::clamp (slope * both (a.inverseInitialSlope, b.inverseInitialSlope), Pair (kMinRatio), Pair (kMaxRatio));

    // State is written back only after both lanes are fully computed.
    lanes::split (nextM, a.magnetisationM, b.magnetisationM);
    lanes::split (h, a.previousField, b.previousField);
    lanes::split (value, valueA, valueB);
    a.idleValue = valueA;
    b.idleValue = valueB;
    // Same caching rule as in process: each core's cache stays valid only if its own step was
    // idle.
    a.idleValueKnown = idleA;
    b.idleValueKnown = idleB;
}

void CoreHysteresisModel::processSeveral (CoreHysteresisModel* cores, const double* inputs, double* values, int count) noexcept
{
    int i = 0;
    // Example: count 5 runs pairs (0,1) and (2,3), then core 4 alone; a count of 0 or less
    // processes nothing.
    for (; i + 1 < count; i += 2)
        processPair (cores[i], cores[i + 1], inputs[i], inputs[i + 1], values[i], values[i + 1]);
    for (; i < count; ++i)
        values[i] = cores[i].process (inputs[i]);
}
} // namespace orvane::circuits::eqcore
