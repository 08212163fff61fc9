#include "WidthStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"
#include "SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kPi = 3.141592653589793;
    constexpr std::uint64_t kStreamConstant = 0x3c6ef372fe94f82bULL;

    constexpr double kGlidePerSecond = 200.0;      // 5 ms for every control
    constexpr double kDerivedThresholdPercent = 0.1;
    constexpr double kMonoSumThresholdHz = 1.0;
    constexpr double kBellThresholdDb = 0.002;
    constexpr double kBellActiveDb = 0.001;
    constexpr double kMaxCornerRatio = 0.45;       // of the sample rate
    constexpr double kDcTrackerHz = 8.0;
    constexpr double kAutoGainPerSecond = 2.0;
    constexpr double kHoldSeconds = 0.003;
    constexpr double kColourThreshold = 1e-4;
    constexpr double kSettled = 1e-9;              // a glide this close to its target lands on it

    // Colour element: a single-ended gain stage whose current follows a 1.4-power law
    // of its drive (space-charge law softened by the load line).
    constexpr double kDriveScale = 86.9;                     // drive to grid-equivalent voltage
    constexpr double kDriveOffset = 9.84251968503937;        // cut-off point
    constexpr double kCurrentScale = 0.0004393673110720562;
    constexpr double kCurrentNormal = 1.4695437681284802;    // K0
    constexpr double kLawExponent = 1.4;
    constexpr double kSlopeScale = 121.66;                   // 1.4 x 86.9
    constexpr double kDriveGain = 0.032;
    constexpr double kMinSlope = 1e-12;

    // Supply: the element's gain sags or rises with the rail, within +-10 %.
    constexpr double kRailSensitivity = 24.99999999999998;
    constexpr double kRailLimit = 18.0;
    constexpr double kFactorLow = 0.8999999999999999;
    constexpr double kFactorSpan = 0.10000000000000009;

    // Load the element draws: a quiescent part and one following the side level.
    constexpr double kSignalLoad = 0.03;
    constexpr double kQuiescentLoad = 0.04;

    // Automatic gain corrects only outside a dead band and by at most +-1.5 dB.
    constexpr double kEnvelopeFloor = 1e-7;
    constexpr double kDeadBandLow = 0.9661;
    constexpr double kDeadBandHigh = 1.0351;
    constexpr double kMinCorrection = 0.8414;
    constexpr double kMaxCorrection = 1.1885;

    // Moves value towards target by one glide step; lands on it once close enough, so
    // the control's final value is used exactly rather than approached forever.
    inline void glide (double& value, double target, double coefficient) noexcept
    {
        value += (target - value) * coefficient;
        if (std::abs (target - value) < kSettled)
            value = target;
    }
} // namespace

double WidthStage::elementCurrent (double u) noexcept
{
    const double x = u * kDriveScale + kDriveOffset;
    return x > 0.0 ? fastExp (kLawExponent * fastLog (x)) * kCurrentScale * kCurrentNormal : 0.0;
}

double WidthStage::elementSlope (double u) noexcept
{
    const double x = u * kDriveScale + kDriveOffset;
    return x > 0.0 ? fastExp ((kLawExponent - 1.0) * fastLog (x)) * kSlopeScale * kCurrentScale * kCurrentNormal : 0.0;
}

void WidthStage::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    glideCoef = onepole::rateCoefficient (kGlidePerSecond, sampleRate);
    dcCoef = onepole::cornerCoefficient (kDcTrackerHz, sampleRate);
    autoGainCoef = onepole::rateCoefficient (kAutoGainPerSecond, sampleRate);
    noiseLevel = kNoiseLevelAt48k * std::sqrt (sampleRate / 48000.0);
    holdSamples = static_cast<int> (std::ceil (kHoldSeconds * sampleRate));
    ramp.prepare (sampleRate);

    quiescent = elementCurrent (bias);
    smallSignalSlope = elementSlope (bias);
    noise.setBlend (kPinkShare);

    widthTarget = clampValue (widthTarget, -kMaxPercent, kMaxPercent);
    spaceTarget = clampValue (spaceTarget, -kMaxPercent, kMaxPercent);
    monoSumTarget = clampValue (monoSumTarget, kMinMonoSumHz, kMaxMonoSumHz);

    reset();
}

void WidthStage::reset()
{
    width = widthTarget;
    space = spaceTarget;
    updateDerivedTargets();
    sideGain = sideGainTarget;
    colour = colourTarget;
    spaceGainDb = spaceGainTarget;

    monoSum = monoSumTarget;
    updateMonoSumCoefficient();

    updateBell();
    bellZ1 = bellZ2 = 0.0;
    monoSumState = 0.0;
    dcState = 0.0;
    inputEnvelope = outputEnvelope = 0.0;
    autoGainGain = 1.0;
    ramp.reset();
}

void WidthStage::setTolerance (std::uint64_t seed, double amount)
{
    const double a = clampValue (amount, 0.0, 1.0);
    auto stream = SplitMix64::forStage (seed, kStreamConstant);
    const double u1 = stream.uniform();
    const double u2 = stream.uniform();
    bias = kNominalBias + a * (0.04 * u1 - 0.02);
    driveTrim = 1.0 + a * (0.1 * u2 - 0.05);
    quiescent = elementCurrent (bias);
    smallSignalSlope = elementSlope (bias);

    noise.seed (stream.next()); // also clears the pink filter
    noise.setBlend (kPinkShare);
}

void WidthStage::setWidth (double percent) { widthTarget = clampValue (percent, -kMaxPercent, kMaxPercent); }
void WidthStage::setSpace (double percent) { spaceTarget = clampValue (percent, -kMaxPercent, kMaxPercent); }
void WidthStage::setMonoSum (double hz) { monoSumTarget = clampValue (hz, kMinMonoSumHz, kMaxMonoSumHz); }

void WidthStage::setNoise (bool on)
{
    if (on != noiseOn)
        ramp.holdDry (holdSamples); // a short dip hides the hiss stepping in or out
    noiseOn = on;
}

void WidthStage::setNoiseGain (double gain) { noiseGain = clampValue (gain, 0.0, kMaxNoiseGain); }
void WidthStage::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void WidthStage::setAutoGain (bool on) { autoGain = on; }

void WidthStage::updateDerivedTargets() noexcept
{
    widthUsed = width;
    spaceUsed = space;

    double w = clampValue (width * 0.01, -1.0, 1.0);
    double s = clampValue (space * 0.01, -1.0, 1.0);
    if (w > 0.0 && s > 0.0 && w * s > kMaxWidthSpaceProduct)
    {
        const double scale = std::sqrt (kMaxWidthSpaceProduct / (w * s));
        w *= scale;
        s *= scale;
    }

    sideGainTarget = 1.0 + w;
    colourTarget = std::abs (w);
    spaceGainTarget = kSpaceRangeDb * s;
}

void WidthStage::updateMonoSumCoefficient() noexcept
{
    monoSumUsed = monoSum;
    monoSumCoef = onepole::cornerCoefficient (std::min (monoSum, kMaxCornerRatio * sampleRate), sampleRate);
}

void WidthStage::updateBell() noexcept
{
    bellGainUsed = spaceGainDb;
    const bool wasActive = bellActive;
    bellActive = std::abs (spaceGainDb) >= kBellActiveDb;
    if (! bellActive)
    {
        // near 0 dB the states carry almost nothing; starting clean later is inaudible
        if (wasActive)
            bellZ1 = bellZ2 = 0.0;
        return;
    }

    // Kept below Nyquist so that very low processing rates give a stable filter.
    const double hz = std::min (kSpaceBellHz, kMaxCornerRatio * sampleRate);
    const double w = 2.0 * kPi * hz / sampleRate;
    const double alpha = std::sin (w) / (2.0 * kSpaceBellQ);
    const double cosW = std::cos (w);
    const double a = std::pow (10.0, spaceGainDb / 40.0);
    const double a0 = 1.0 + alpha / a;
    bellB0 = (1.0 + alpha * a) / a0;
    bellB1 = -2.0 * cosW / a0;
    bellB2 = (1.0 - alpha * a) / a0;
    bellA1 = bellB1;
    bellA2 = (1.0 - alpha / a) / a0;
}

double WidthStage::supplyFactor() const noexcept
{
    if (supply == nullptr || supply->nominalPositiveRail() <= 0.0)
        return 1.0;

    // g = (V+ / V+ nominal - 1) * kRailSensitivity and e^(2 g), kept by the supply
    static_assert (kRailSensitivity == PowerSupplyModel::kRailSigmoidSensitivity && kRailLimit == 18.0);
    const auto& rail = supply->railSigmoid();
    const double g = rail.deviation;
    if (g > kRailLimit)
        return kFactorLow;
    if (g < -kRailLimit)
        return 1.1;
    return kFactorLow + 2.0 * kFactorSpan / (rail.exponential + 1.0);
}

void WidthStage::processSample (double& left, double& right)
{
    const double dryL = left, dryR = right;

    glide (width, widthTarget, glideCoef);
    glide (space, spaceTarget, glideCoef);
    if (std::abs (width - widthUsed) >= kDerivedThresholdPercent || std::abs (space - spaceUsed) >= kDerivedThresholdPercent
        || (width == widthTarget && widthUsed != widthTarget) || (space == spaceTarget && spaceUsed != spaceTarget))
        updateDerivedTargets();

    const double mid = 0.5 * (dryL + dryR);
    double side = 0.5 * (dryL - dryR);

    glide (sideGain, sideGainTarget, glideCoef);
    glide (colour, colourTarget, glideCoef);
    glide (spaceGainDb, spaceGainTarget, glideCoef);
    glide (monoSum, monoSumTarget, glideCoef);
    if (std::abs (monoSum - monoSumUsed) >= kMonoSumThresholdHz || (monoSum == monoSumTarget && monoSumUsed != monoSumTarget))
        updateMonoSumCoefficient();

    if (std::abs (spaceGainDb - bellGainUsed) > kBellThresholdDb || (spaceGainDb == spaceGainTarget && bellGainUsed != spaceGainTarget))
        updateBell();

    // the bass of the side signal is removed, so the low end sums to mono
    monoSumState += (side - monoSumState) * monoSumCoef;
    side -= monoSumState;

    if (bellActive)
    {
        const double y = bellB0 * side + bellZ1;
        bellZ1 = bellB1 * side - bellA1 * y + bellZ2;
        bellZ2 = bellB2 * side - bellA2 * y;
        side = y;
    }

    if (colour > kColourThreshold)
    {
        // the element's output, referred back to its input by the small-signal gain
        const double g = driveTrim * kDriveGain * supplyFactor();
        const double gs = g * smallSignalSlope;
        double d = elementCurrent (g * side + bias) - quiescent;
        if (gs > kMinSlope)
            d /= gs;

        // hiss from the element, louder when it is driven harder; always drawn so the
        // sequence does not depend on the noise switch
        const double n = noise.next();
        if (noiseOn)
            d += (std::sqrt (std::min (2.0 * std::abs (d), 1.0)) * 0.5 + 1.0) * noiseLevel * n * noiseGain;

        // the coupling capacitor removes the shift of the operating point
        dcState += (d - dcState) * dcCoef;
        d -= dcState;

        const double mix = ramp.value();
        if (supply != nullptr && mix > 0.0)
            supply->addLoad ((std::abs (side) * kSignalLoad * colour + kQuiescentLoad * colour) * mix, kSignalLoad * colour * side * mix);

        side = colour * d + (1.0 - colour) * side;
    }

    double l = mid + side * sideGain;
    double r = mid - side * sideGain;

    const double k = autoGainCoef;
    inputEnvelope += (std::abs (dryL) + std::abs (dryR) - inputEnvelope) * k;
    outputEnvelope += (std::abs (l) + std::abs (r) - outputEnvelope) * k;
    double target = 1.0;
    if (autoGain && inputEnvelope > kEnvelopeFloor && outputEnvelope > kEnvelopeFloor)
    {
        const double ratio = inputEnvelope / outputEnvelope;
        if (ratio < kDeadBandLow || ratio > kDeadBandHigh)
            target = clampValue (ratio, kMinCorrection, kMaxCorrection);
    }
    autoGainGain += (target - autoGainGain) * k;
    l *= autoGainGain;
    r *= autoGainGain;

    ramp.advance();
    left = ramp.mix (dryL, l);
    right = ramp.mix (dryR, r);
}
} // namespace orvane::circuits
