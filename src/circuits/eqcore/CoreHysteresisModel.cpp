#include "CoreHysteresisModel.h"

#include "../FastMath.h"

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
    constexpr double kMinLoopWidth = 1e-6;
    constexpr double kMaxStep = 0.5;
    constexpr double kMinRatio = 0.05;
    constexpr double kMaxRatio = 5.0;
} // namespace

void CoreHysteresisModel::setCoreType (int coreType) noexcept
{
    params = kCoreTypes[(coreType >= 0 && coreType < kNumCoreTypes) ? coreType : 0];
    inverseFieldScale = 1.0 / std::max (params.fieldScale, 1e-6);
    inverseShape = 1.0 / params.shape;
    reversibleScale = params.saturation / params.shape;
    // slope of the unmagnetised core, c * Ms * L'(0) / a
    inverseInitialSlope = 1.0 / std::max (params.reversibility * params.saturation / (3.0 * params.shape), 1e-9);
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
        return x * (1.0 / 3.0 - x2 * (1.0 / 45.0 - x2 * (2.0 / 945.0 - x2 * (1.0 / 4725.0))));
    }
    if (x > kCothSaturation)
        return 1.0 - 1.0 / x;
    if (x < -kCothSaturation)
        return -1.0 - 1.0 / x;

    // coth(x) - 1/x with coth(x) = 1 / tanh(x) = (e^2x + 1) / (e^2x - 1)
    const double e = fastExp (2.0 * x);
    return (x * (e + 1.0) - (e - 1.0)) / (x * (e - 1.0));
}

double CoreHysteresisModel::langevinDerivative (double x) noexcept
{
    if (std::abs (x) < kSeriesLimit)
    {
        const double x2 = x * x;
        return 1.0 / 3.0 - x2 * (1.0 / 15.0 - x2 * (2.0 / 189.0));
    }
    // 1/sinh^2 is below 1e-12 of 1/x^2 out here (and x^2 may overflow)
    if (std::abs (x) > kCothSaturation)
        return 1.0 / (x * x);

    // 1/x^2 - 1/sinh^2(x) with 2 sinh(x) = e^x - e^-x
    const double twiceSinh = fastExp (x) - fastExp (-x);
    const double s2 = twiceSinh * twiceSinh;
    const double x2 = x * x;
    return (s2 - 4.0 * x2) / (x2 * s2);
}

double CoreHysteresisModel::process (double input) noexcept
{
    // No field now nor before: no change of field, so no step of the magnetisation.
    const bool idle = input == 0.0 && previousField == 0.0;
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
    idleValueKnown = idle;
    return value;
}

void CoreHysteresisModel::processSeveral (CoreHysteresisModel* cores, const double* inputs, double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = cores[i].process (inputs[i]);
}
} // namespace orvane::circuits::eqcore
