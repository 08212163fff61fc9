/*
 * Models one transformer core sample by sample: the input, scaled by drive and rail, becomes a
 * field that a one-pole integrator turns into flux. A magnetisation model (Langevin anhysteretic
 * curve, pinning, coupling, eddy and excess losses, relaxation toward remanence when quiet) then
 * runs over substeps that interpolate the field linearly within the sample. finishSample turns
 * magnetisation back into a voltage through DC blocking, cubic and even-order colour, a
 * differentiator that undoes the integrator, low cuts, resonances and power-dependent loading.
 * Each sample runs beginSample, the substeps and finishSample in that order, and processPair runs
 * two cores' substeps in SIMD lanes.
 */
#include "TransformerCore.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SplitMix64.h"
#include "StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kTwoPi = 6.283185307179586;

    constexpr double kMinRate = 1000.0;
    constexpr double kLevelRate = 188.49555921538757;      // 30 Hz level follower
    constexpr double kSlowFieldRate = 1.9999999999761824;  // 0.5 s slow field
    constexpr double kDcRate = 3.141592653589793;          // 0.5 Hz DC blocker
    constexpr double kResidualRate = 157.07963267948966;   // 25 Hz residual follower
    constexpr double kEnvelopeAttackRate = 200.0;
    constexpr double kEnvelopeReleaseRate = 5.0;
    constexpr double kQuietFieldRatio = 1.0 / 2200.0;      // quiet below fieldScale / 2200
    constexpr double kMinHfHz = 5000.0;
    constexpr double kMaxHfFraction = 0.49;                 // of the stage rate

    constexpr double kRelaxationDepth = 4.0;    // relaxation speed per unit of ramp, 1/s
    constexpr double kSlowFieldWeight = 4.0;    // slow field share of the effective field
    constexpr double kReversibleShare = 0.85;   // magnetisation share of the induced signal
    constexpr double kFieldShare = 0.15;        // air-core share of the induced signal
    constexpr double kResidualShare = 0.923;    // anhysteretic share removed on the output role
    constexpr double kLevelScale = 16.0;
    constexpr double kMaxRate = 1e6;            // dM/dt limit
    constexpr double kMinDenominator = 1e-6;
    constexpr double kMinDrive = 0.01;
    constexpr double kMaxDrive = 4.0;

    // Below this |z| the Langevin series is exact to 1e-9; above it coth z - 1/z
    // cancels so much that the exponential's own error would show.
    constexpr double kSeriesLimit = 0.5;
    constexpr double kSaturatedLimit = 18.0;

    // Component tolerances: relative spread at amount 1 and the lowest sane value.
    constexpr double kSaturationSpread = 0.0015, kSaturationFloor = 0.1;
    constexpr double kShapeSpread = 0.0015, kShapeFloor = 0.05;
    constexpr double kPinningSpread = 0.002, kPinningFloor = 0.01;
    constexpr double kLfCornerSpread = 0.002, kLfCornerFloor = 0.5;
    constexpr double kHfRolloffSpread = 0.003, kHfRolloffFloor = 1000.0;
    constexpr double kOutputLevelSpread = 0.0015;
    constexpr double kEvenAmountSpread = 0.002;
    constexpr double kLevelCubicSpread = 0.003;

    constexpr std::uint64_t kRoleMix = 0xd1b54a32d192ed03ULL;
    constexpr std::uint64_t kChannelMix = 0xc4ceb9fe1a85ec53ULL;
} // namespace

// Loads the current model's nominal parameters and derives coefficients at the default rate; the
// running state is cleared by the first prepare, not here.
TransformerCore::TransformerCore()
{
    params = TransformerModelParams::forModel (model);
    updateCoefficients();
}

// This is the Taylor series of L(z) = coth z - 1/z, that is z/3 - z^3/45 + 2z^5/945 - z^7/4725 +
// 2z^9/93555 in Horner form, with its term-by-term derivative. For example, z = 0.3 gives L =
// 0.09941 and L' = 0.3274.
void TransformerCore::langevinSeries (double z, double& value, double& derivative) noexcept
{
    const double z2 = z * z;
    value = z * (1.0 / 3.0 - z2 * (1.0 / 45.0 - z2 * (2.0 / 945.0 - z2 * (1.0 / 4725.0 - z2 * (2.0 / 93555.0)))));
    derivative = 1.0 / 3.0 - z2 * (1.0 / 15.0 - z2 * (10.0 / 945.0 - z2 * (7.0 / 4725.0 - z2 * (18.0 / 93555.0))));
}

// Picks the evaluation by |z|: the series below 0.5, the asymptote above 18, and the closed form
// through one exponential in between. Every branch keeps L odd and L' even in z.
void TransformerCore::langevin (double z, double& value, double& derivative) noexcept
{
    const double magnitude = std::abs (z);
    if (magnitude < kSeriesLimit)
    {
        langevinSeries (z, value, derivative);
        return;
    }

    if (magnitude > kSaturatedLimit)
    {
        // tanh is +-1 here and 1/sinh^2 is below 1e-15
        const double inverseZ = 1.0 / z;
        value = (z > 0.0 ? 1.0 : -1.0) - inverseZ;
        derivative = inverseZ * inverseZ;
        return;
    }

    // coth z = (e^2z + 1) / (e^2z - 1) and 1/sinh^2 z = 4 e^2z / (e^2z - 1)^2;
    // one division serves both reciprocals
    const double e = fastExp (z);
    const double e2 = e * e;
    const double difference = e2 - 1.0;
    // inverseProduct is 1 / (z (e^2z - 1)), and multiplying it back gives 1/z and 1/(e^2z - 1).
    // For z = 1: e^2z = 7.389, value = 8.389 / 6.389 - 1 = 0.3130, and derivative = 1 - 29.56 /
    // 40.82 = 0.2759.
    const double inverseProduct = 1.0 / (z * difference);
    const double inverseZ = difference * inverseProduct;
    const double inverseDifference = z * inverseProduct;
    value = (e2 + 1.0) * inverseDifference - inverseZ;
    derivative = inverseZ * inverseZ - 4.0 * e2 * inverseDifference * inverseDifference;
}

// The rate is held at 1 kHz or above and substeps at 1 or more. State is cleared only on the first
// call, so a later rate or substep change keeps the magnetisation and filter memories.
void TransformerCore::prepare (double rate, int steps)
{
    sampleRate = std::max (rate, kMinRate);
    substeps = std::max (steps, 1);
    updateCoefficients();
    if (! prepared)
    {
        prepared = true;
        reset();
    }
}

void TransformerCore::reset()
{
    level = slowField = envelope = flux = 0.0;
    previousField = 0.0;
    m = lastField = mDot = relaxation = 0.0;
    direction = 1.0;
    residual = dc = previousU = 0.0;
    lowCut1 = lowCut2 = hfState = 0.0;
    fastPower = slowPower = 0.0;
    lfResonance.clear();
    hfResonance.clear();
}

// Taking the nominal parameters discards any earlier applyTolerance spread until it is applied
// again; the running state is cleared too.
void TransformerCore::loadModel (int modelIndex)
{
    model = modelIndex;
    params = TransformerModelParams::forModel (model);
    updateCoefficients();
    reset();
}

// Always restarts from the nominal model, so repeated calls replace the spread rather than
// compound it. The stream is fixed by seed, role and channel, and values are drawn in the order
// below, so a seed always rebuilds the same unit. levelCubicAmount draws last and only when
// non-zero, so skipping it shifts no other draw.
void TransformerCore::applyTolerance (std::uint64_t unitSeed, std::uint64_t roleConstant, int channel, double amount)
{
    const auto nominal = TransformerModelParams::forModel (model);
    params = nominal;

    auto stream = SplitMix64::forStage (unitSeed, (roleConstant * kRoleMix) ^ (static_cast<std::uint64_t> (channel) * kChannelMix));
    // Scales a value by 1 + amount * u * spread with u in [-1, 1); for example, amount 1 and
    // spread 0.002 keep it within 0.2% of nominal.
    auto vary = [&] (double& value, double spread) { value *= 1.0 + amount * stream.bipolar() * spread; };

    vary (params.saturation, kSaturationSpread);
    vary (params.shape, kShapeSpread);
    vary (params.pinning, kPinningSpread);
    vary (params.lfCornerHz, kLfCornerSpread);
    vary (params.hfRolloffHz, kHfRolloffSpread);
    vary (params.outputLevel, kOutputLevelSpread);
    vary (params.evenAmount, kEvenAmountSpread);
    if (params.levelCubicAmount != 0.0)
        vary (params.levelCubicAmount, kLevelCubicSpread);

    // The floors keep a wide spread from collapsing the core; they never lift a
    // model's own design value (the L1544's pinning sits below the floor).
    auto floorAt = [] (double& value, double floor, double design) { value = std::max (value, std::min (floor, design)); };
    // The bound is the lower of the floor and the design value; for example, floor 0.01 with
    // design 0.004 allows values down to 0.004.
    floorAt (params.saturation, kSaturationFloor, nominal.saturation);
    floorAt (params.shape, kShapeFloor, nominal.shape);
    floorAt (params.pinning, kPinningFloor, nominal.pinning);
    floorAt (params.lfCornerHz, kLfCornerFloor, nominal.lfCornerHz);
    floorAt (params.hfRolloffHz, kHfRolloffFloor, nominal.hfRolloffHz);

    updateCoefficients();
}

void TransformerCore::setOutputRole (bool isOutput)
{
    outputRole = isOutput;
    kDc = onepole::rateCoefficient (kDcRate, sampleRate);
}

// Clamped to 0.1..4, and changes below 1e-6 are ignored. The scale moves the LF resonance gain
// relative to 1; for example, gain 2 at scale 0.5 becomes 1.5.
void TransformerCore::setCircuitLfScale (double scale)
{
    scale = clampValue (scale, 0.1, 4.0);
    if (std::abs (scale - circuitLfScale) < 1e-6)
        return;
    circuitLfScale = scale;
    updateLfResonance();
}

void TransformerCore::setCircuitHfScale (double scale)
{
    scale = clampValue (scale, 0.25, 4.0);
    if (std::abs (scale - circuitHfScale) < 1e-6)
        return;
    circuitHfScale = scale;
    updateHfRolloff();
}

void TransformerCore::setRailFactor (double factor)
{
    factor = clampValue (factor, 0.5, 2.0);
    if (factor == rail)
        return;
    rail = factor;
    fieldPerInput = params.fieldScale / rail;
}

// Drive is clamped to 0..4 and, above 1, grows by an extra 1.5 (x - 1)^2: x = 2 gives 3.5, and x =
// 3 reaches the cap of 4. The field uses at least 0.01, so a zero drive still passes signal, and
// finishSample divides by that same value.
void TransformerCore::setDrive (double x)
{
    x = clampValue (x, 0.0, kMaxDrive);
    // above unity the drive grows faster: the core is pushed into saturation
    const double shaped = x <= 1.0 ? x : std::min (x + 1.5 * (x - 1.0) * (x - 1.0), kMaxDrive);
    if (shaped == drive)
        return;
    drive = shaped;
    limitedDrive = std::max (drive, kMinDrive);
    inverseDrive = 1.0 / limitedDrive;
}

// Each factor is held within 0.9..1.1 and stored in the order saturation, pinning, shape,
// reversibility, which are the indices updateHysteresisConstants reads.
void TransformerCore::setAgeing (double saturation, double pinning, double shape, double reversibility)
{
    const double values[4] { clampValue (saturation, 0.9, 1.1), clampValue (pinning, 0.9, 1.1),
                             clampValue (shape, 0.9, 1.1), clampValue (reversibility, 0.9, 1.1) };
    if (std::equal (values, values + 4, ageing))
        return;
    std::copy (values, values + 4, ageing);
    updateHysteresisConstants();
}

// A peaking biquad with A = sqrt(gain); every coefficient is already divided by a0 = 1 + alpha /
// A, and b1 equals a1. Gain is linear, so gain 1 makes b equal a and the response flat.
void TransformerCore::Biquad::setPeaking (double hz, double q, double gain, double rate) noexcept
{
    const double a = std::sqrt (gain);
    const double w = kTwoPi * hz / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double norm = 1.0 / (1.0 + alpha / a);
    b0 = (1.0 + alpha * a) * norm;
    b1 = a1 = -2.0 * std::cos (w) * norm;
    b2 = (1.0 - alpha * a) * norm;
    a2 = (1.0 - alpha / a) * norm;
}

void TransformerCore::updateHfRolloff()
{
    double hz = std::max (circuitHfScale * params.hfRolloffHz, kMinHfHz);
    // The cap is applied last, so it wins over the floor: at an 8 kHz rate the corner is 3920 Hz
    // even though the floor is 5 kHz.
    hz = std::min (hz, kMaxHfFraction * sampleRate);
    kHf = onepole::cornerCoefficient (hz, sampleRate);
}

void TransformerCore::updateLfResonance()
{
    const double hz = std::max (params.lfResonanceHz, 1.0);
    const double q = std::max (params.lfResonanceQ, 0.1);
    const double gain = std::max (1.0 + (params.lfResonanceGain - 1.0) * circuitLfScale, 1e-6);
    lfResonance.setPeaking (hz, q, gain, sampleRate);
}

// Folds the ageing factors into the constants hysteresisStep reads, pre-dividing by the shape a so
// the step multiplies instead of divides. reversibilityScale raises the reversible share and
// lowers pinningK by the same factor.
void TransformerCore::updateHysteresisConstants()
{
    ms = params.saturation * ageing[0];
    const double a = params.shape * ageing[2];
    inverseShape = 1.0 / a;
    msOverShape = ms * inverseShape;
    reversible = params.reversibilityScale * params.reversibility * ageing[3];
    pinningK = params.pinning / params.reversibilityScale * ageing[1];
    remanenceLevel = params.remanence * ms;
    couplingOverShape = params.coupling * inverseShape;
    excessOverShape = params.excessLoss * inverseShape;
    eddyOverShape = params.eddyLoss * inverseShape;
}

void TransformerCore::updateCoefficients()
{
    const double r = sampleRate;
    // stepRate and stepTime describe one substep: 48 kHz with 4 substeps gives 192000 per second
    // and about 5.2 microseconds.
    stepRate = r * substeps;
    stepTime = 1.0 / stepRate;
    inverseSubsteps = 1.0 / substeps;

    kInt = onepole::cornerCoefficient (params.lfCornerHz, r);
    kFast = onepole::cornerCoefficient (std::max (params.fastPowerHz, 0.1), r);
    kSlow = onepole::cornerCoefficient (std::max (params.slowPowerHz, 0.001), r);
    updateHfRolloff();

    // unity gain of the flux integrator at 20 Hz
    const double ratio = 20.0 / std::max (params.lfCornerHz, 0.5);
    // A one-pole low-pass has magnitude about 1 / sqrt(1 + (f / fc)^2) at f, so this gain brings
    // 20 Hz back to about 1; for example, a 10 Hz corner gives sqrt(5) = 2.236.
    integratorGain = std::sqrt (ratio * ratio + 1.0);
    // Since flux follows flux += (field - flux) k, the field is (flux - (1 - k) previous) / k.
    // finishSample forms that difference and applies this scale, which also removes
    // integratorGain.
    differentiatorScale = 1.0 / (kInt * integratorGain);

    kLevel = onepole::rateCoefficient (kLevelRate, r);
    kSlowField = onepole::rateCoefficient (kSlowFieldRate, r);
    kDc = onepole::rateCoefficient (kDcRate, r);
    kResid = onepole::rateCoefficient (kResidualRate, r);
    kEnvAttack = onepole::rateCoefficient (kEnvelopeAttackRate, r);
    kEnvRelease = onepole::rateCoefficient (kEnvelopeReleaseRate, r);

    quietThreshold = params.fieldScale * kQuietFieldRatio;
    fieldPerInput = params.fieldScale / rail;

    updateLfResonance();
    double hfHz = std::min (std::max (params.hfResonanceHz, kMinHfHz), kMaxHfFraction * r);
    hfResonance.setPeaking (hfHz, std::max (params.hfResonanceQ, 0.1), std::max (params.hfResonanceGain, 1e-6), r);

    outGain = params.outputTrim * params.outputScale;
    evenGain = params.evenScale / params.outputTrim;

    // the reversibility scale lowers the small-signal permeability; this restores the level
    gainNorm = 1.0;
    if (3.0 * params.shape > 0.0)
    {
        // chi is the reversible small-signal susceptibility weighted by the 0.85 magnetisation
        // share, set against the 0.15 air-core share. For example, chi 1 with reversibilityScale
        // 0.5 gives gainNorm = 1.15 / 0.65 = 1.77.
        const double chi = 0.85 * params.reversibility * params.saturation / (3.0 * params.shape);
        const double denominator = 0.15 + params.reversibilityScale * chi;
        if (denominator > 1e-9)
            gainNorm = (0.15 + chi) / denominator;
    }

    updateHysteresisConstants();
}

void TransformerCore::hysteresisStep (double field, bool quiet)
{
    const double deltaField = field - lastField;
    // While the field is still, direction keeps its previous sign, so pinning keeps opposing the
    // last travel.
    if (std::abs (deltaField) > 1e-20)
        direction = deltaField > 0.0 ? 1.0 : -1.0;

    // eddy currents oppose the change in proportion to dM/dt, excess losses to its root
    const double excess = mDot > 0.0 ? std::sqrt (mDot) : (mDot < 0.0 ? -std::sqrt (-mDot) : 0.0);

    // The step is a chain of dependent operations from one sub-step's magnetisation to
    // the next, and its length sets the speed: the effective field is formed already
    // divided by the shape a, and the Langevin value enters as a fraction N / D so
    // that the irreversible slope gap / (k delta - alpha gap) needs one division,
    // gapN / (k delta D - alpha gapN) with gap = gapN / D, and the reversible slope's
    // division runs beside it instead of before it.
    const double z = (field + stepBias) * inverseShape + couplingOverShape * m
                     - (excessOverShape * excess + eddyOverShape * mDot);

    // Each branch yields L(z) as numerator / denominator, along with the anhysteretic slope Ms/a
    // L'(z).
    double numerator, denominator, anhystereticSlope;
    const double magnitude = std::abs (z);
    if (magnitude < kSeriesLimit)
    {
        double l, dl;
        langevinSeries (z, l, dl);
        numerator = l;
        denominator = 1.0;
        anhystereticSlope = msOverShape * dl;
    }
    else if (magnitude > kSaturatedLimit)
    {
        // (+-1) - 1/z; its slope 1/z^2 (1/sinh^2 z is below 1e-15 here)
        numerator = (z > 0.0 ? z : -z) - 1.0;
        denominator = z;
        anhystereticSlope = msOverShape / (z * z);
    }
    else
    {
        // coth z - 1/z = ((e^2z + 1) z - (e^2z - 1)) / (z (e^2z - 1)) and its slope
        // 1/z^2 - 4 e^2z / (e^2z - 1)^2 = ((e^2z - 1)^2 - 4 e^2z z^2) / (z (e^2z - 1))^2
        const double e = fastExp (z);
        const double e2 = e * e;
        const double difference = e2 - 1.0;
        numerator = (e2 + 1.0) * z - difference;
        denominator = z * difference;
        anhystereticSlope = msOverShape * (difference * difference - 4.0 * e2 * (z * z)) / (denominator * denominator);
    }

    // gap = Ms L - m = gapN / D; the loop width k delta - alpha gap = widthN / D
    const double gapN = ms * numerator - m * denominator;
    double widthN = pinningK * direction * denominator - params.coupling * gapN;
    // When |width| is at most 1e-6, it becomes 1e-6 with width's own sign, written back in the
    // D-scaled form, so gapN / widthN stays bounded when the pinning and coupling terms cancel.
    if (std::abs (widthN) <= kMinDenominator * std::abs (denominator))
        widthN = (widthN * denominator < 0.0 ? -kMinDenominator : kMinDenominator) * denominator;

    // domain walls only move irreversibly toward the anhysteretic curve
    const double irreversible = gapN * denominator * deltaField > 0.0 ? gapN / widthN : 0.0;

    // dM/dt is dH/dt times a slope that blends the irreversible and anhysteretic parts by
    // reversible; it is clamped to +-1e6 per second before being integrated over one substep.
    mDot = clampValue ((deltaField * stepRate) * (irreversible * (1.0 - reversible) + reversible * anhystereticSlope),
                       -kMaxRate, kMaxRate);
    m += mDot * stepTime;

    if (quiet)
    {
        // without signal the domains slowly settle on the remanent magnetisation
        if (std::abs (m) > 1e-12)
        {
            // relaxation moves toward 1 by stepTime of the remainder per substep, reaching about 1
            // - e^-1 = 0.63 after a second of quiet. m's distance to remanence then shrinks at 4 *
            // relaxation per second, about 2.5 per second at that point.
            relaxation += (1.0 - relaxation) * stepTime;
            const double remanent = m > 0.0 ? remanenceLevel : -remanenceLevel;
            m = std::max (1.0 - kRelaxationDepth * relaxation * stepTime, 0.0) * (m - remanent) + remanent;
        }
    }
    else
    {
        // Any signal restarts the ramp, so relaxation builds up only over unbroken quiet.
        relaxation = 0.0;
    }

    m = clampValue (m, -ms, ms);
    lastField = field;
}

void TransformerCore::beginSample (double x)
{
    const double field = fieldPerInput * limitedDrive * x;

    level += (x - level) * kLevel;
    // level follows x itself rather than its magnitude, through a 30 Hz one-pole. sampleLevel = 16
    // level^2 scales the cubic and even-order terms later; for example, level 0.25 gives 1.
    sampleLevel = kLevelScale * level * level;

    slowField += (field - slowField) * kSlowField;

    const double magnitude = std::abs (field);
    // The envelope releases 40 times more slowly than it attacks, so quiet begins only after the
    // field has decayed for a while.
    envelope += (magnitude - envelope) * (magnitude > envelope ? kEnvAttack : kEnvRelease);

    // the primary integrates the applied voltage into flux
    flux += (field - flux) * kInt;
    integratedField = integratorGain * flux;

    quietNow = quietThreshold > envelope;
    // fieldSpan and stepBias stay fixed for the whole sample; the substeps move linearly from
    // previousField, which the last finishSample set, to this integrated field.
    fieldSpan = integratedField - previousField;
    stepBias = fieldBias + kSlowFieldWeight * slowField;
}

void TransformerCore::substep (int i)
{
    // Substep i of N sits at i/N of the span, so i = N lands, to rounding, on this sample's
    // integrated field.
    hysteresisStep (previousField + (i * inverseSubsteps) * fieldSpan, quietNow);
}

double TransformerCore::processSample (double x)
{
    beginSample (x);
    for (int i = 1; i <= substeps; ++i)
        substep (i);
    return finishSample();
}

void TransformerCore::processPair (TransformerCore& left, TransformerCore& right, double& l, double& r)
{
    // The lanes share one substep loop, so unequal substep counts fall back to two scalar calls.
    if (left.substeps != right.substeps)
    {
        l = left.processSample (l);
        r = right.processSample (r);
        return;
    }

    left.beginSample (l);
    right.beginSample (r);
    hysteresisPair (left, right);
    l = left.finishSample();
    r = right.finishSample();
}

void TransformerCore::hysteresisPair (TransformerCore& left, TransformerCore& right) noexcept
{
    // hysteresisStep on both channels at once, operation for operation, so each lane
    // gives the scalar result bit for bit.
    using lanes::Pair;
    using lanes::Mask;
    const auto both = [&] (double TransformerCore::*member) { return lanes::pair (left.*member, right.*member); };

    const Pair inverseShape = both (&TransformerCore::inverseShape);
    const Pair couplingOverShape = both (&TransformerCore::couplingOverShape);
    const Pair excessOverShape = both (&TransformerCore::excessOverShape);
    const Pair eddyOverShape = both (&TransformerCore::eddyOverShape);
    const Pair msOverShape = both (&TransformerCore::msOverShape);
    const Pair ms = both (&TransformerCore::ms);
    const Pair pinningK = both (&TransformerCore::pinningK);
    const Pair coupling = lanes::pair (left.params.coupling, right.params.coupling);
    const Pair reversible = both (&TransformerCore::reversible);
    const Pair remanence = both (&TransformerCore::remanenceLevel);
    const Pair stepRate = both (&TransformerCore::stepRate);
    const Pair stepTime = both (&TransformerCore::stepTime);
    const Pair stepBias = both (&TransformerCore::stepBias);
    const Pair previousField = both (&TransformerCore::previousField);
    const Pair fieldSpan = both (&TransformerCore::fieldSpan);
    const Mask quiet = Mask (lanes::pair (left.quietNow ? 1.0 : 0.0, right.quietNow ? 1.0 : 0.0) != Pair (0.0));

    Pair m = both (&TransformerCore::m);
    Pair lastField = both (&TransformerCore::lastField);
    Pair direction = both (&TransformerCore::direction);
    Pair mDot = both (&TransformerCore::mDot);
    Pair relaxation = both (&TransformerCore::relaxation);

    const Pair zero (0.0), one (1.0);
    // left's substeps and inverseSubsteps serve both lanes; processPair calls this only when the
    // two counts match.
    for (int i = 1; i <= left.substeps; ++i)
    {
        const Pair field = previousField + Pair (i * left.inverseSubsteps) * fieldSpan;
        const Pair deltaField = field - lastField;
        direction = lanes::select (xsimd::abs (deltaField) > Pair (1e-20), lanes::select (deltaField > zero, one, Pair (-1.0)), direction);

        const Pair root = xsimd::sqrt (xsimd::abs (mDot));
        const Pair excess = lanes::bySign (mDot, root, -root, zero);

        const Pair z = (field + stepBias) * inverseShape + couplingOverShape * m - (excessOverShape * excess + eddyOverShape * mDot);

        const Pair magnitude = xsimd::abs (z);
        const Mask series = magnitude < Pair (kSeriesLimit);
        const Mask saturated = magnitude > Pair (kSaturatedLimit);
        const Mask middle = ! (series || saturated);

        // Every lane's defaults are replaced. The middle branch writes both lanes unmasked, then
        // the series and saturated selects overwrite their own lanes, so exp results outside its
        // valid range never remain. Branches that no lane needs are skipped.
        Pair numerator (0.0), denominator (1.0), slope (0.0);
        if (lanes::any (middle))
        {
            const Pair e = lanes::exp (z);
            const Pair e2 = e * e;
            const Pair difference = e2 - one;
            numerator = (e2 + one) * z - difference;
            denominator = z * difference;
            slope = msOverShape * (difference * difference - Pair (4.0) * e2 * (z * z)) / (denominator * denominator);
        }
        if (lanes::any (series))
        {
            const Pair z2 = z * z;
            const Pair value = z * (Pair (1.0 / 3.0) - z2 * (Pair (1.0 / 45.0) - z2 * (Pair (2.0 / 945.0) - z2 * (Pair (1.0 / 4725.0) - z2 * Pair (2.0 / 93555.0)))));
            const Pair derivative = Pair (1.0 / 3.0) - z2 * (Pair (1.0 / 15.0) - z2 * (Pair (10.0 / 945.0) - z2 * (Pair (7.0 / 4725.0) - z2 * Pair (18.0 / 93555.0))));
            numerator = lanes::select (series, value, numerator);
            denominator = lanes::select (series, one, denominator);
            slope = lanes::select (series, msOverShape * derivative, slope);
        }
        if (lanes::any (saturated))
        {
            numerator = lanes::select (saturated, magnitude - one, numerator);
            denominator = lanes::select (saturated, z, denominator);
            slope = lanes::select (saturated, msOverShape / (z * z), slope);
        }

        const Pair gapN = ms * numerator - m * denominator;
        Pair widthN = pinningK * direction * denominator - coupling * gapN;
        const Mask narrow = xsimd::abs (widthN) <= Pair (kMinDenominator) * xsimd::abs (denominator);
        if (lanes::any (narrow))
        {
            const Pair floorN = lanes::select (widthN * denominator < zero, Pair (-kMinDenominator), Pair (kMinDenominator)) * denominator;
            widthN = lanes::select (narrow, floorN, widthN);
        }

        const Pair irreversible = lanes::select (gapN * denominator * deltaField > zero, gapN / widthN, zero);

        mDot = lanes::clamp ((deltaField * stepRate) * (irreversible * (one - reversible) + reversible * slope), Pair (-kMaxRate), Pair (kMaxRate));
        m = m + mDot * stepTime;

        if (lanes::any (quiet))
        {
            // This gives the same three outcomes as the scalar step: a quiet lane with |m| above
            // 1e-12 settles and ramps relaxation, a quiet lane below that keeps relaxation, and a
            // signal lane resets it to 0.
            const Mask settling = quiet && xsimd::abs (m) > Pair (1e-12);
            const Pair relaxed = relaxation + (one - relaxation) * stepTime;
            const Pair remanent = lanes::select (m > zero, remanence, -remanence);
            const Pair settled = lanes::max (one - Pair (kRelaxationDepth) * relaxed * stepTime, zero) * (m - remanent) + remanent;
            m = lanes::select (settling, settled, m);
            relaxation = lanes::select (settling, relaxed, lanes::select (quiet, relaxation, zero));
        }
        else
        {
            relaxation = zero;
        }

        m = lanes::clamp (m, -ms, ms);
        lastField = field;
    }

    // Only the five running members are written back; the constants read above stay as they were.
    lanes::split (m, left.m, right.m);
    lanes::split (lastField, left.lastField, right.lastField);
    lanes::split (direction, left.direction, right.direction);
    lanes::split (mDot, left.mDot, right.mDot);
    lanes::split (relaxation, left.relaxation, right.relaxation);
}

double TransformerCore::finishSample()
{
    const double integrated = integratedField;
    const double lvl = sampleLevel;
    previousField = integrated;

    double y = m;
    if (outputRole)
    {
        // the output winding sees the hysteresis residue, not the full anhysteretic swing
        double l, dl;
        langevin (integrated * inverseShape, l, dl);
        // On the output role, a 25 Hz follower tracks m minus 92.3% of the anhysteretic
        // magnetisation at the integrated field, and only what m holds beyond that follower passes
        // on.
        residual += ((m - kResidualShare * ms * l) - residual) * kResid;
        y = m - residual;
    }

    // A 0.5 Hz one-pole is subtracted from y to remove its slow offset.
    dc += (y - dc) * kDc;
    const double e = y - dc;

    const double u = (e * e * e * (params.levelCubicAmount * lvl + params.cubicAmount) + kReversibleShare * e
                      + kFieldShare * integrated)
                     * outGain;

    // the secondary differentiates the flux back into a voltage
    const double v = (u - (1.0 - kInt) * previousU) * differentiatorScale;
    previousU = u;

    const double t = v * evenGain;
    // t * (t * evenAmount) is an even-order term whose sign does not follow v, raised by (1 +
    // sampleLevel).
    const double w = v + (1.0 + lvl) * outGain * t * (t * params.evenAmount);

    // the output stays level while the drive pushes the core harder
    const double normalised = w * inverseDrive;

    // These are two cascaded first-order high-passes at the LF corner, each taking its input minus
    // its own low-pass.
    lowCut1 += (normalised - lowCut1) * kInt;
    const double m1 = normalised - lowCut1;
    lowCut2 += (m1 - lowCut2) * kInt;
    const double m2 = m1 - lowCut2;

    const double lf = lfResonance.process (m2);
    hfState += (lf - hfState) * kHf;
    const double f = hfResonance.process (hfState);

    // heavy programme heats the windings and pulls the level down slightly
    const double power = f * f;
    fastPower += (power - fastPower) * kFast;
    slowPower += (power - slowPower) * kSlow;
    // loading falls as the fast and slow output power rise and never drops below 0. For example,
    // depth 0.1 with fastPower 0.5, weight 1 and slowPower 0.5 gives 0.9.
    const double loading = std::max (1.0 - params.loadingDepth * (fastPower + params.slowPowerWeight * slowPower), 0.0);

    return loading * params.outputLevel * f * gainNorm;
}
} // namespace orvane::circuits
