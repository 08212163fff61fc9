/*
 * Runs a stereo pair of TransformerCore objects as one stage. Each sample it glides the drive and
 * passes the role-scaled value to both cores, optionally reads the supply's rails, and scales the
 * cores' output by the model gain. It then crossfades that with a dry path using the EnableRamp
 * and reports the current drawn. Model and termination changes wait in Deferred choices until
 * ramp.advance() signals the switch. At that point the cores reload the model first, then
 * tolerance, then circuit factors.
 */
#include "TransformerModel.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kDefaultRate = 48000.0;
    constexpr int kDefaultSubsteps = 4;
    constexpr double kMinRate = 1000.0;

    constexpr double kDriveSmoothingRate = 33.333333333333336;  // 30 ms
    constexpr double kDryHighpassRate = 31.41592653589793;      // 5 Hz
    constexpr double kInputDriveScale = 1.14;
    constexpr double kOutputDriveScale = 0.88;

    // Rail ratios are clamped to 0.9..1.05 of nominal, and takeRails halves the deviation with
    // kRailSensitivity, so a core's rail factor stays within 0.95..1.025.
    constexpr double kMinRailRatio = 0.9;
    constexpr double kMaxRailRatio = 1.05;

    // supply current: idle draw plus a share proportional to the driven signal
    constexpr double kLoadPerSignal = 0.02;
    constexpr double kIdleLoad = 0.01;

    // The role picks which constant reaches each core's applyTolerance with the unit seed and
    // channel, so a role change re-derives the tolerances.
    constexpr std::uint64_t kInputSeedConstant = 29009;
    constexpr std::uint64_t kOutputSeedConstant = 39770;

    struct CircuitFactors
    {
        double lf, hf;
    };

    // how the input circuit's source impedance shapes the transformer's LF bump and HF corner
    constexpr CircuitFactors circuitFactors (int circuit) noexcept
    {
        // Any index outside 0..2 leaves both the LF and HF scale at 1.
        switch (circuit)
        {
            case 0: return { 0.8, 0.46 };  // SLL
            case 1: return { 0.92, 0.5 };  // Nevy
            case 2: return { 1.0, 0.4 };   // Amok
            default: return { 1.0, 1.0 };
        }
    }

    constexpr double terminationFactorFor (int termination) noexcept
    {
        // Only the LF scale takes this factor: 1.4 for termination 1, 0.6 for 2, and 1 for 0 or
        // anything else.
        return termination == 1 ? 1.4 : (termination == 2 ? 0.6 : 1.0);  // "150", "OPEN", "600"
    }
} // namespace

int TransformerModel::substepsFor (int oversamplingIndex) noexcept
{
    // The loop's character settles once the hysteresis steps at about 200 kHz: more
    // sub-steps at a high oversampled rate cost time and change nothing measurable.
    return oversamplingIndex >= 4 ? 1 : 2;
}

double TransformerModel::modelOutputGain (int model) noexcept
{
    switch (model)
    {
        case 0: return 1.479;
        case 1: return 1.349;
        case 2: return 1.318;
        case 3: return 1.023;
        default: return 1.0;
    }
}

TransformerModel::TransformerModel()
{
    // The cores get default rate and sub-steps here so they have coefficients before the first
    // prepare.
    modelGain = modelOutputGain (modelChoice.current);
    for (auto& c : cores)
        c.prepare (kDefaultRate, kDefaultSubsteps);
    updateRateCoefficients();
}

void TransformerModel::updateRateCoefficients()
{
    driveCoef = onepole::rateCoefficient (kDriveSmoothingRate, sampleRate);
    dryHighpassCoef = onepole::rateCoefficient (kDryHighpassRate, sampleRate);
    ramp.prepare (sampleRate);
}

void TransformerModel::setRole (int newRole)
{
    // An unchanged role returns early so tolerances are not re-derived every call.
    newRole = clampValue (newRole, 0, 1);
    if (newRole == role)
        return;
    role = newRole;
    for (auto& c : cores)
        c.setOutputRole (role == 1);
    // Tolerances are re-applied only once setTolerance has supplied a seed.
    if (toleranceSet)
        applyToleranceToCores();
}

void TransformerModel::prepare (double rate, int steps)
{
    // Rates under 1000 Hz become 1000 and sub-steps under 1 become 1, matching the cores' own
    // bounds.
    sampleRate = std::max (rate, kMinRate);
    substeps = std::max (steps, 1);
    for (auto& c : cores)
        c.prepare (sampleRate, substeps);
    updateRateCoefficients();
    // Does nothing until an input circuit has been set.
    applyInputCircuitFactors();

    // Only the first prepare clears state, so later rate changes keep the signal running.
    if (! prepared)
    {
        prepared = true;
        reset();
    }
}

void TransformerModel::reset()
{
    // Queued model or termination changes are applied before the cores are cleared, so no swap is
    // left waiting on the ramp.
    applyPendingChanges();
    for (auto& c : cores)
        c.reset();
    // The drive jumps straight to its target instead of gliding.
    driveSmoothed = driveTarget;
    ramp.reset();
    dryHighpassL = dryHighpassR = 0.0;
    lastLoadValue = lastLoadDifferenceValue = 0.0;
}

void TransformerModel::setTolerance (std::uint64_t newSeed, double amount)
{
    // Replacing NaN with zero also lets the repeat check below work, since NaN never compares
    // equal to itself.
    if (! std::isfinite (amount))
        amount = 0.0;
    if (toleranceSet && newSeed == seed && amount == toleranceAmount)
        return;
    seed = newSeed;
    toleranceAmount = amount;
    toleranceSet = true;
    applyToleranceToCores();
}

void TransformerModel::applyToleranceToCores()
{
    const auto constant = role == 1 ? kOutputSeedConstant : kInputSeedConstant;
    for (int channel = 0; channel < 2; ++channel)
        cores[channel].applyTolerance (seed, constant, channel, toleranceAmount);
}

void TransformerModel::setModel (int newModel)
{
    // The cores load the model only when ramp.advance() later reports the switch point in
    // processSample.
    if (modelChoice.request (newModel))
        ramp.requestChange();
}

void TransformerModel::setDrive (double percent)
{
    // NaN keeps the old target; other values clamp to 0..200 percent, so 150 gives a target of
    // 1.5.
    if (std::isnan (percent))
        return;
    driveTarget = clampValue (percent, 0.0, 200.0) * 0.01;
}

void TransformerModel::setInputCircuit (int circuit)
{
    inputCircuit = circuit;
    circuitKnown = true;
    applyInputCircuitFactors();
}

void TransformerModel::setEnabled (bool enabled) { ramp.setEnabled (enabled); }

void TransformerModel::setTermination (int newTermination)
{
    newTermination = clampValue (newTermination, 0, 2);
    // Before any circuit is known, a termination change applies immediately.
    if (! circuitKnown)
    {
        // nothing audible depends on it yet: no fade, no filter update
        terminationChoice.setImmediately (newTermination);
        terminationFactorValue = terminationFactorFor (newTermination);
        return;
    }
    if (terminationChoice.request (newTermination))
        ramp.requestChange();
}

void TransformerModel::applyInputCircuitFactors()
{
    if (! circuitKnown)
        return;
    const auto factors = circuitFactors (inputCircuit);
    for (auto& c : cores)
    {
        // Example: circuit 0 with termination 1 gives an LF scale of 0.8 · 1.4 = 1.12 and an HF
        // scale of 0.46.
        c.setCircuitLfScale (factors.lf * terminationFactorValue);
        c.setCircuitHfScale (factors.hf);
    }
}

void TransformerModel::applyPendingChanges()
{
    if (modelChoice.hasPending)
    {
        // loadModel restores the nominal set and clears state, so tolerance and circuit scales
        // must be re-applied after it, in this order.
        modelChoice.apply();
        modelGain = modelOutputGain (modelChoice.current);
        for (auto& c : cores)
            c.loadModel (modelChoice.current);
        if (toleranceSet)
            applyToleranceToCores();
        applyInputCircuitFactors();
    }

    if (terminationChoice.hasPending)
    {
        terminationChoice.apply();
        terminationFactorValue = terminationFactorFor (terminationChoice.current);
        applyInputCircuitFactors();
    }
}

void TransformerModel::takeRails()
{
    if (supply == nullptr)
        return;
    const double nominal = supply->nominalPositiveRail();
    // A non-positive nominal leaves the rail factors as they were. Example: a left rail at 0.95 of
    // nominal gives a factor of 1 + (0.95 − 1) · 0.5 = 0.975.
    if (nominal > 0.0)
    {
        if (nominal != railNominal)
        {
            railNominal = nominal;
            inverseNominal = 1.0 / nominal;
        }
        const double ratioL = clampValue (supply->positiveRailLeft() * inverseNominal, kMinRailRatio, kMaxRailRatio);
        const double ratioR = clampValue (supply->positiveRailRight() * inverseNominal, kMinRailRatio, kMaxRailRatio);
        cores[0].setRailFactor (1.0 + (ratioL - 1.0) * kRailSensitivity);
        cores[1].setRailFactor (1.0 + (ratioR - 1.0) * kRailSensitivity);
    }
}

void TransformerModel::processSample (double& left, double& right)
{
    const double inL = left;
    const double inR = right;

    // A one-pole glide towards the target at the 30 ms rate.
    driveSmoothed += (driveTarget - driveSmoothed) * driveCoef;
    const double coreDrive = driveSmoothed * (role == 0 ? kInputDriveScale : kOutputDriveScale);
    // appliedCoreDrive starts at −1, which no clamped drive reaches, so the first sample always
    // sets the cores' drive.
    if (coreDrive != appliedCoreDrive)
    {
        // the glide settles on its target: the cores' drive terms then stay as they are
        appliedCoreDrive = coreDrive;
        cores[0].setDrive (coreDrive);
        cores[1].setDrive (coreDrive);
    }

    // With deferred reporting, the caller calls takeRails itself.
    if (! deferredLoadReport)
        takeRails();

    double wetL = inL;
    double wetR = inR;
    TransformerCore::processPair (cores[0], cores[1], wetL, wetR);
    wetL *= modelGain;
    wetR *= modelGain;

    // Pending changes apply after this sample's wet value is computed, so the new model is heard
    // from the next sample.
    if (ramp.advance())
        applyPendingChanges();

    double dryL = inL;
    double dryR = inR;
    if (role == 1)
    {
        // the output side is always transformer-coupled: even the bypass loses DC
        dryHighpassL += (inL - dryHighpassL) * dryHighpassCoef;
        dryHighpassR += (inR - dryHighpassR) * dryHighpassCoef;
        dryL = inL - dryHighpassL;
        dryR = inR - dryHighpassR;
    }

    const double wet = ramp.value();
    // Linear crossfade: wet 0 is fully dry and wet 1 fully transformer.
    left = dryL * (1.0 - wet) + wet * wetL;
    right = dryR * (1.0 - wet) + wet * wetR;

    if (wet > 0.0)
    {
        // The load is computed from the input, not the wet output. Example: wet 1, drive 1 and
        // both inputs at 0.5 give 1 · 0.02 + 0.01 = 0.03. The difference term uses the signed sum,
        // so opposite-phase channels cancel.
        lastLoadValue = wet * (driveSmoothed * (std::abs (inL) + std::abs (inR)) * kLoadPerSignal + kIdleLoad);
        lastLoadDifferenceValue = wet * kLoadPerSignal * driveSmoothed * (inL + inR);
        if (! deferredLoadReport && supply != nullptr)
            supply->addLoad (lastLoadValue, lastLoadDifferenceValue);
    }
    else
    {
        // A fully dry stage draws nothing, not even the idle load.
        lastLoadValue = lastLoadDifferenceValue = 0.0;
    }
}
} // namespace orvane::circuits
