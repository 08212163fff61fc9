/*
 * A high-pass copy of each channel feeds a detector. The Tube model derives a reduction from the
 * band power alone, while the DPX model limits the band and the reduction is read from the power
 * it removed. The smoothed reduction, combined with make-up and auto-gain and scaled by the
 * parallel amount, sets the gain of a high shelf at the crossover. That shelf filters the dry
 * full-band signal, and an enable ramp fades between dry and shelved. Switch changes wait as
 * pending values until the ramp's advance reports true. All control targets glide through one-pole
 * coefficients that prepare derives from the sample rate.
 */
#include "HFSoftClipper.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kPowerToDb = 4.342944819032518;  // 10 / ln 10
    constexpr double kDbToLog = 0.11512925464970229; // ln 10 / 20
} // namespace

//==============================================================================
void HFSoftClipper::Biquad::setHighPass (double hz, double q, double rate) noexcept
{
    // Coefficients are divided by a0, so process runs with an implied a0 of 1.
    const double w0 = kTwoPi * hz / rate;
    const double cosW = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = 0.5 * (1.0 + cosW) / a0;
    b1 = -(1.0 + cosW) / a0;
    b2 = b0;
    a1 = -2.0 * cosW / a0;
    a2 = (1.0 - alpha) / a0;
}

void HFSoftClipper::Biquad::setHighShelf (double hz, double q, double gainDb, double rate) noexcept
{
    // A = 10^(g/40), so the shelf's amplitude gain A² equals 10^(g/20). For +6 dB, A ≈ 1.413.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = kTwoPi * hz / rate;
    const double cosW = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * cosW + twoRootAAlpha;
    b0 = a * ((a + 1.0) + (a - 1.0) * cosW + twoRootAAlpha) / a0;
    b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW) / a0;
    b2 = a * ((a + 1.0) + (a - 1.0) * cosW - twoRootAAlpha) / a0;
    a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW) / a0;
    a2 = ((a + 1.0) - (a - 1.0) * cosW - twoRootAAlpha) / a0;
}

//==============================================================================
HFSoftClipper::TubeModel::TubeModel()
{
    curve.setThreshold (kThresholdDb);
    curve.setRatio (kRatio);
    curve.setKneeWidth (kKneeDb);
    curve.setSoft (true);
}

double HFSoftClipper::TubeModel::reduction (double bandPower, double m) const noexcept
{
    // a lower threshold drives the valve harder: the band level is lifted towards the fixed knee
    const double level = kPowerToDb * fastLog (std::max (bandPower * m, 1e-12)) - kThresholdShift * thresholdDb;
    return std::min (curve.process (level), kMaxReductionDb);
}

//==============================================================================
HFSoftClipper::DpxModel::DpxModel()
{
    curve.setRatio (kRatio);
    curve.setKneeWidth (kKneeDb);
    curve.setSoft (true);
    setThreshold (-6.0);
}

void HFSoftClipper::DpxModel::prepare (double rate) noexcept
{
    attack = onepole::timeCoefficient (kAttackMs, rate);
    release = onepole::timeCoefficient (kReleaseMs, rate);
    glide = onepole::rateCoefficient (kGlideRate, rate);
}

void HFSoftClipper::DpxModel::reset() noexcept
{
    followerLeft = followerRight = 0.0;
    reductionDb = 0.0;
}

void HFSoftClipper::DpxModel::setThreshold (double dB) noexcept
{
    // With the clipper's own -18 to 6 dB range, the curve threshold runs from -28 to -4 dB.
    curve.setThreshold (clampValue (dB + kThresholdOffsetDb, kMinThresholdDb, kMaxThresholdDb));
}

void HFSoftClipper::DpxModel::process (double& left, double& right) noexcept
{
    const double magnitudeLeft = std::abs (left);
    const double magnitudeRight = std::abs (right);
    // Peak follower: the attack coefficient applies while the magnitude rises, the release
    // coefficient while it falls.
    followerLeft += (magnitudeLeft - followerLeft) * (magnitudeLeft > followerLeft ? attack : release);
    followerRight += (magnitudeRight - followerRight) * (magnitudeRight > followerRight ? attack : release);

    // both sides follow the louder one so the stereo image does not wander
    const double level = std::max (levelDb (std::max (followerLeft, followerRight)), -80.0);
    const double target = curve.process (level);
    reductionDb += (target - reductionDb) * glide;

    const double gain = fastExp (-reductionDb * kDbToLog);
    // The even-order term is added after the gain, so it is not reduced with it.
    left = left * gain + kEvenOrder * left * left;
    right = right * gain + kEvenOrder * right * right;
}

//==============================================================================
HFSoftClipper::HFSoftClipper()
{
    // setImmediately leaves nothing pending for the first fade, and prepare(48000) makes the
    // object usable before the host prepares it.
    model.setImmediately (tube);
    soft.setImmediately (true);
    postCompressor.setImmediately (false);
    link.setImmediately (true);
    prepare (48000.0);
}

void HFSoftClipper::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    ramp.prepare (sampleRate);
    dpxModel.prepare (sampleRate);

    // Every coefficient depends on the rate, so all of them are rebuilt here before reset.
    kMakeup = onepole::rateCoefficient (kMakeupRate, sampleRate);
    kCrossover = onepole::rateCoefficient (kCrossoverRate, sampleRate);
    kThreshold = onepole::rateCoefficient (kThresholdRate, sampleRate);
    kPower = onepole::rateCoefficient (kPowerRate, sampleRate);
    kAttack = onepole::rateCoefficient (kAttackRate, sampleRate);
    kRelease = onepole::rateCoefficient (kReleaseRate, sampleRate);
    kShelf = onepole::rateCoefficient (kShelfRate, sampleRate);
    kSlow = onepole::rateCoefficient (kSlowAverageRate, sampleRate);

    // The threshold snaps to its target only here. reset leaves thresholdSmoothed where it is.
    thresholdSmoothed = thresholdTarget;
    passThresholdToModels();
    reset();
}

void HFSoftClipper::reset()
{
    dpxModel.reset();
    bandLeft.clear();
    bandRight.clear();
    shelfLeft.clear();
    shelfRight.clear();

    // These controls snap to their targets, so no glide follows a reset.
    crossoverSmoothed = crossoverTarget;
    makeupSmoothed = makeupTarget;
    parallelSmoothed = parallelTarget;

    // Pending switch positions are taken at once instead of waiting for a fade.
    applyPending();
    ramp.reset();

    bandPowerLeft = bandPowerRight = 0.0;
    clipPowerLeft = clipPowerRight = 0.0;
    gainReduction = gainReductionLeft = gainReductionRight = 0.0;
    slowAverage = 0.0;
    shelfTargetLeft = shelfTargetRight = 0.0;
    shelfAppliedLeft = shelfAppliedRight = 0.0;
    // Runs after the shelf gains are zeroed, so both shelves are rebuilt flat at the current
    // crossover.
    retuneFilters();
}

void HFSoftClipper::setTolerance (std::uint64_t, double)
{
    // the detector has no parts whose spread would be audible
}

void HFSoftClipper::setModel (int newModel)
{
    // Values at or below 0 select tube and all others dpx. A fade is requested only when request
    // returns true.
    if (model.request (newModel <= tube ? tube : dpx))
        ramp.requestChange();
}

void HFSoftClipper::setThreshold (double dB)
{
    thresholdTarget = clampValue (dB, kMinThresholdDb, kMaxThresholdDb);
}

void HFSoftClipper::setCrossover (double hz)
{
    crossoverTarget = clampValue (hz, kMinCrossoverHz, kMaxCrossoverHz);
}

void HFSoftClipper::setMakeup (double dB)
{
    makeupTarget = clampValue (dB, -kMaxMakeupDb, kMaxMakeupDb);
}

void HFSoftClipper::setParallel (double amount)
{
    parallelTarget = clampValue (amount, 0.0, 1.0);
}

void HFSoftClipper::setSoft (bool on)
{
    // Both clipper curves are always soft; the switch is kept for the state and the
    // panel but changes no sound, so it needs no fade.
    soft.setImmediately (on);
}

void HFSoftClipper::setPostCompressor (bool on)
{
    if (postCompressor.request (on))
        ramp.requestChange();
}

void HFSoftClipper::setLink (bool on)
{
    if (link.request (on))
        ramp.requestChange();
}

void HFSoftClipper::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void HFSoftClipper::setAutoGain (bool on) { autoGain = on; }

//==============================================================================
void HFSoftClipper::retuneFilters() noexcept
{
    // At 44.1 kHz with a 20 kHz crossover, the high-pass stays at 20 kHz (limit 21609 Hz) but the
    // shelf moves to 19845 Hz.
    const double bandHz = clampValue (crossoverSmoothed, 5.0, 0.49 * sampleRate);
    const double shelfHz = clampValue (crossoverSmoothed, 10.0, 0.45 * sampleRate);
    bandLeft.setHighPass (bandHz, kBandQ, sampleRate);
    bandRight.setHighPass (bandHz, kBandQ, sampleRate);
    shelfLeft.setHighShelf (shelfHz, kShelfQ, clampValue (shelfAppliedLeft, -kMaxShelfDb, kMaxShelfDb), sampleRate);
    shelfRight.setHighShelf (shelfHz, kShelfQ, clampValue (shelfAppliedRight, -kMaxShelfDb, kMaxShelfDb), sampleRate);
    crossoverApplied = crossoverSmoothed;
}

void HFSoftClipper::applyPending() noexcept
{
    // a limiter state left over from the last time the DPX model ran would pump the band on return
    if (model.apply() && model.current == dpx)
        dpxModel.reset();
    soft.apply();
    postCompressor.apply();
    link.apply();
}

void HFSoftClipper::passThresholdToModels() noexcept
{
    thresholdPassed = thresholdSmoothed;
    tubeModel.setThreshold (thresholdPassed);
    dpxModel.setThreshold (thresholdPassed);
}

double HFSoftClipper::supplyFactor() const noexcept
{
    // With no supply, or a non-positive nominal rail, the band level is left unchanged.
    if (supply == nullptr || supply->nominalPositiveRail() <= 0.0)
        return 1.0;

    // a sagging rail gives the band a little more level into the clipper, a high one a little less
    // g = (V+ / V+ nominal - 1) * 24.99999999999998 and e^(2 g), kept by the supply
    const auto& rail = supply->railSigmoid();
    const double g = rail.deviation;
    // Outside ±18 the factor is pinned to its limits. At g = 0 the exponential is 1 and the factor
    // is 0.95 + 0.1/2 = 1.0.
    if (g > 18.0)
        return 0.95;
    if (g < -18.0)
        return 1.05;
    return 0.95 + 0.10000000000000009 / (rail.exponential + 1.0);
}

double HFSoftClipper::smoothReduction (double current, double target) const noexcept
{
    // A rising reduction follows the 1 ms attack and a falling one the 400 ms release.
    return current + (target - current) * (target > current ? kAttack : kRelease);
}

void HFSoftClipper::processSample (double& left, double& right)
{
    // control glides
    makeupSmoothed += (makeupTarget - makeupSmoothed) * kMakeup;
    // The parallel amount shares the 30 ms make-up coefficient.
    parallelSmoothed += (parallelTarget - parallelSmoothed) * kMakeup;

    crossoverSmoothed += (crossoverTarget - crossoverSmoothed) * kCrossover;
    // Filters are retuned only after a 1 Hz drift, which limits coefficient rebuilds during a
    // glide.
    if (std::abs (crossoverSmoothed - crossoverApplied) >= kCrossoverStepHz)
        retuneFilters();

    thresholdSmoothed += (thresholdTarget - thresholdSmoothed) * kThreshold;
    if (std::abs (thresholdSmoothed - thresholdPassed) >= kThresholdStepDb)
        passThresholdToModels();

    if (ramp.advance())
        applyPending();

    const double dryLeft = left;
    const double dryRight = right;

    // the band the clipper would work on
    const double bandL = bandLeft.process (dryLeft) * kBandGain;
    const double bandR = bandRight.process (dryRight) * kBandGain;

    double clippedL = bandL;
    double clippedR = bandR;
    // Only DPX alters the band. For tube the clipped signal equals the band, because its reduction
    // comes from power alone.
    if (model.current == dpx)
    {
        const double factor = supplyFactor();
        clippedL *= factor;
        clippedR *= factor;
        dpxModel.process (clippedL, clippedR);
    }

    bandPowerLeft += (bandL * bandL - bandPowerLeft) * kPower;
    bandPowerRight += (bandR * bandR - bandPowerRight) * kPower;
    clipPowerLeft += (clippedL * clippedL - clipPowerLeft) * kPower;
    clipPowerRight += (clippedR * clippedR - clipPowerRight) * kPower;

    // how much the model took out of the band
    const auto curve = [this] (double bandPower, double clipPower, double m) noexcept
    {
        if (model.current == tube)
            return tubeModel.reduction (bandPower, m);
        if (bandPower > 1e-6 && clipPower > 0.0 && bandPower > clipPower)
            return kPowerToDb * fastLog (bandPower / clipPower);
        return 0.0;
    };

    // Uses the target, not the smoothed threshold, so turning the clipper off zeroes the reduction
    // at once.
    if (thresholdTarget >= kOffThresholdDb)
    {
        gainReduction = gainReductionLeft = gainReductionRight = 0.0;
    }
    else if (link.current)
    {
        // Linked mode uses the summed power with m = 1. Unlinked mode doubles each channel with m
        // = 2, so one channel compares like two equal ones.
        gainReduction = smoothReduction (gainReduction, curve (bandPowerLeft + bandPowerRight, clipPowerLeft + clipPowerRight, 1.0));
        gainReductionLeft = gainReductionRight = gainReduction;
    }
    else
    {
        gainReductionLeft = smoothReduction (gainReductionLeft, curve (bandPowerLeft, clipPowerLeft, 2.0));
        gainReductionRight = smoothReduction (gainReductionRight, curve (bandPowerRight, clipPowerRight, 2.0));
        gainReduction = std::max (gainReductionLeft, gainReductionRight);
    }

    // over seconds, the automatic gain gives back what the clipper takes on average
    slowAverage += (std::abs (gainReduction) - slowAverage) * kSlow;
    const double compensation = autoGain ? slowAverage : 0.0;

    // With make-up 0, no compensation, a 6 dB reduction and parallel 0.5, the target is -3 dB,
    // reached through a 10 ms glide.
    shelfTargetLeft += ((makeupSmoothed + compensation - gainReductionLeft) * parallelSmoothed - shelfTargetLeft) * kShelf;
    shelfTargetRight += ((makeupSmoothed + compensation - gainReductionRight) * parallelSmoothed - shelfTargetRight) * kShelf;

    const double shelfHz = clampValue (crossoverApplied, 10.0, 0.45 * sampleRate);
    // Coefficients are rebuilt only after a change above 0.05 dB. The filter history is kept, so
    // the change does not clear its state.
    if (std::abs (shelfTargetLeft - shelfAppliedLeft) > kShelfStepDb)
    {
        shelfAppliedLeft = shelfTargetLeft;
        shelfLeft.setHighShelf (shelfHz, kShelfQ, clampValue (shelfAppliedLeft, -kMaxShelfDb, kMaxShelfDb), sampleRate);
    }
    if (std::abs (shelfTargetRight - shelfAppliedRight) > kShelfStepDb)
    {
        shelfAppliedRight = shelfTargetRight;
        shelfRight.setHighShelf (shelfHz, kShelfQ, clampValue (shelfAppliedRight, -kMaxShelfDb, kMaxShelfDb), sampleRate);
    }

    // the shelves work on the dry full-band signal, never on the clipped band
    const double mix = ramp.value();
    left = ramp.mix (dryLeft, shelfLeft.process (dryLeft));
    right = ramp.mix (dryRight, shelfRight.process (dryRight));

    // With 3 dB of reduction on each side and full mix, the load is 6·0.0075 + 0.005 = 0.05. A
    // fully faded-out clipper adds none.
    if (supply != nullptr && mix > 0.0)
        supply->addLoad (((std::abs (gainReductionLeft) + std::abs (gainReductionRight)) * kLoadPerDb + kIdleLoad) * mix);
}
} // namespace orvane::circuits
