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
}

void CoreHysteresisModel::setNominalValue (double value) noexcept
{
    nominal = value > kMinNominalValue ? value : kMinNominalValue;
}

void CoreHysteresisModel::setSampleRate (double newRate) noexcept
{
    rate = newRate > kMinSampleRate ? newRate : kMinSampleRate;
}

void CoreHysteresisModel::reset() noexcept
{
    magnetisationM = 0.0;
    previousField = 0.0;
}

double CoreHysteresisModel::langevin (double x) noexcept
{
    if (std::abs (x) < kSeriesLimit)
    {
        const double x2 = x * x;
        return x * (1.0 / 3.0 - x2 * (1.0 / 45.0 - x2 * (2.0 / 945.0 - x2 * (1.0 / 4725.0))));
    }

    double coth;
    if (x > kCothSaturation)
        coth = 1.0;
    else if (x < -kCothSaturation)
        coth = -1.0;
    else
        coth = 1.0 / (1.0 - 2.0 / (fastExp (2.0 * x) + 1.0));

    return coth - 1.0 / x;
}

double CoreHysteresisModel::langevinDerivative (double x) noexcept
{
    if (std::abs (x) < kSeriesLimit)
    {
        const double x2 = x * x;
        return 1.0 / 3.0 - x2 * (1.0 / 15.0 - x2 * (2.0 / 189.0));
    }

    // 1/x^2 - 1/sinh^2(x)
    const double twiceSinh = fastExp (x) - fastExp (-x);
    return 1.0 / (x * x) - 4.0 / (twiceSinh * twiceSinh);
}

double CoreHysteresisModel::process (double input) noexcept
{
    const double Ms = params.saturation;
    const double a = params.shape;
    const double alpha = params.coupling;
    const double c = params.reversibility;

    const double H = input / std::max (params.fieldScale, 1e-6);
    const double He = H + alpha * magnetisationM; // effective field felt by the domains

    const double Man = Ms * langevin (He / a); // anhysteretic magnetisation
    const double dH = H - previousField;
    const double delta = H >= previousField ? 1.0 : -1.0;
    const double lag = Man - magnetisationM;

    // Loop width; kept away from zero so the irreversible slope stays finite.
    double den = delta * params.pinning - alpha * lag;
    if (std::abs (den) <= kMinLoopWidth)
        den = den < 0.0 ? -kMinLoopWidth : kMinLoopWidth;

    // Domain walls only move irreversibly towards the anhysteretic curve.
    const double irreversibleSlope = dH * lag > 0.0 ? lag / den : 0.0;
    const double reversibleSlope = (Ms / a) * langevinDerivative (He / a);
    const double slope = (1.0 - c) * irreversibleSlope + c * reversibleSlope;

    const double deltaM = clampValue (dH * slope, -kMaxStep, kMaxStep);
    magnetisationM = clampValue (magnetisationM + deltaM, -Ms, Ms);
    previousField = H;

    // The unmagnetised core's reversible slope is the reference permeability.
    const double initialSlope = std::max (c * Ms / (3.0 * a), 1e-9);
    return nominal * clampValue (slope / initialSlope, kMinRatio, kMaxRatio);
}
} // namespace orvane::circuits::eqcore
