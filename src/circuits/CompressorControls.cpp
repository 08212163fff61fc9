/*
 * Turns the control smoothing rates into per-sample one-pole coefficients for the current rate,
 * and computes the supply-rail factor the engines receive.
 */
#include "CompressorControls.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"

#include <algorithm>

namespace orvane::circuits
{
void CompressorControls::prepare (double sampleRate)
{
    const double rate = std::max (sampleRate, 1000.0);
    thresholdCoefficient = onepole::rateCoefficient (kThresholdRate, rate);
    crossoverCoefficient = onepole::rateCoefficient (kCrossoverRate, rate);
    mixCoefficient = onepole::rateCoefficient (kMixRate, rate);
    autoCoefficient = onepole::rateCoefficient (kAutoGainRate, rate);
}

double CompressorControls::railFactor (const PowerSupplyModel* supply, double depth) noexcept
{
    if (supply == nullptr)
        return 1.0;
    const double nominal = supply->nominalPositiveRail();
    // The negated test also sends NaN to 1, as well as zero and negative nominal rails.
    if (! (nominal > 0.0))
        return 1.0;
    // fastTanh (24.99999999999998 * (V+ / V+ nominal - 1)), which the supply keeps
    return 1.0 - depth * supply->railSigmoid().tanh;
}
} // namespace orvane::circuits
