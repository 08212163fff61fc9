/*
 * A stereo compressor engine that reports gain reduction in dB and can also apply it. Each channel
 * passes a sidechain highpass into two RMS detectors, one fast and one slow, and one peak
 * detector. The blended RMS level drives a soft-knee gain computer. The peak drives a hard limiter
 * curve set above the threshold. The larger reduction is smoothed per channel and returned. When
 * audio output is used, the reduction also sets two gain cells that turn down the lightly bent
 * signal. prepare restores default detector times, threshold, ratio and knee, so an owner has to
 * send its settings again afterwards.
 */
#include "AmokCompressorEngine.h"

#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
// The limiter curve's ratio, hardness and zero knee are set only here; afterwards only
// setThreshold moves it. Preparing at 48 kHz makes the engine usable before a host rate is known.
AmokCompressorEngine::AmokCompressorEngine()
{
    limiterCurve.setRatio (kLimiterRatio);
    limiterCurve.setSoft (false);
    limiterCurve.setKneeWidth (0.0);
    prepare (48000.0);
}

void AmokCompressorEngine::prepare (double rate)
{
    // The 1000 Hz floor keeps coefficients finite when given a zero or negative rate.
    sampleRate = std::max (rate, 1000.0);
    for (auto* hp : { &highpassLeft, &highpassRight })
        hp->prepare (sampleRate);

    // All four RMS detectors share the 100 ms window and 10 ms attack. Only their releases differ:
    // 150 ms fast and 540 ms slow.
    for (auto* d : { &fastLeft, &fastRight, &slowLeft, &slowRight })
    {
        d->prepare (sampleRate);
        d->setRms (true);
        d->setRmsWindow (kRmsWindowMs);
        d->setAttack (kDefaultAttackMs);
    }
    fastLeft.setRelease (kDefaultFastReleaseMs);
    fastRight.setRelease (kDefaultFastReleaseMs);
    slowLeft.setRelease (kDefaultSlowReleaseMs);
    slowRight.setRelease (kDefaultSlowReleaseMs);
    // The peak detectors keep their own fixed times. setAttack and setRelease never reach them.
    for (auto* d : { &limitLeft, &limitRight })
    {
        d->prepare (sampleRate);
        d->setRms (false);
        d->setAttack (kLimiterAttackMs);
        d->setRelease (kLimiterReleaseMs);
    }
    cellLeft.prepare (sampleRate);
    cellRight.prepare (sampleRate);

    // A threshold of −6 dB also places the limiter at 0 dB.
    setThreshold (-6.0);
    computer.setRatio (kRatioAfterPrepare);
    computer.setSoft (true);
    computer.setKneeWidth (kSoftKneeDb);
    // Smoothing follows the stored attackMs, which prepare leaves as it was, even though the
    // detectors just got the default attack.
    updateSmoothing();

    reset();
}

void AmokCompressorEngine::reset()
{
    highpassLeft.reset();
    highpassRight.reset();
    for (auto* d : { &fastLeft, &fastRight, &slowLeft, &slowRight, &limitLeft, &limitRight })
        d->reset();
    cellLeft.reset();
    cellRight.reset();
    // Starting from 0 dB reduction means the first processed sample is not turned down by old
    // state.
    smoothedLeft = smoothedRight = 0.0;
    reduction = reductionLeft = reductionRight = 0.0;
}

// The two cells get separate streams from one seed, told apart by channel index 0 and 1. The
// stream also depends on the owner's constant plus this engine's constant.
void AmokCompressorEngine::setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount)
{
    auto left = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 0);
    auto right = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 1);
    cellLeft.setTolerance (left, amount);
    cellRight.setTolerance (right, amount);
}

// The limiter threshold is clamped again after the offset. For example, −6 dB puts the limiter at
// 0 dB, while 10 dB gives 16, which is held at 12.
void AmokCompressorEngine::setThreshold (double dB)
{
    const double threshold = clampValue (dB, -60.0, 12.0);
    computer.setThreshold (threshold);
    limiterCurve.setThreshold (clampValue (threshold + kLimiterOffsetDb, -60.0, 12.0));
}

// The ratio is passed on without clamping here.
void AmokCompressorEngine::setRatio (double ratio) { computer.setRatio (ratio); }

// Detectors get 1.4 times the clamped attack, so 10 ms becomes 14 ms. The output smoothing is then
// recomputed from the new value.
void AmokCompressorEngine::setAttack (double ms)
{
    attackMs = clampValue (ms, kMinAttackMs, kMaxAttackMs);
    const double detectorMs = std::max (kDetectorAttackScale * attackMs, 0.05);
    for (auto* d : { &fastLeft, &fastRight, &slowLeft, &slowRight })
        d->setAttack (detectorMs);
    updateSmoothing();
}

// The fast release is half and the slow release is 1.8 times the clamped value. For example, 200
// ms gives 100 ms and 360 ms.
void AmokCompressorEngine::setRelease (double ms)
{
    releaseMs = clampValue (ms, kMinReleaseMs, kMaxReleaseMs);
    const double fastMs = std::max (kFastReleaseScale * releaseMs, 5.0);
    const double slowMs = std::max (kSlowReleaseScale * releaseMs, 5.0);
    fastLeft.setRelease (fastMs);
    fastRight.setRelease (fastMs);
    slowLeft.setRelease (slowMs);
    slowRight.setRelease (slowMs);
}

void AmokCompressorEngine::setSidechainCorner (double hz)
{
    highpassLeft.setCorner (hz);
    highpassRight.setCorner (hz);
}

// Switching soft off narrows the knee to 3 dB rather than making it fully hard.
void AmokCompressorEngine::setSoft (bool on) { computer.setKneeWidth (on ? kSoftKneeDb : kHardKneeDb); }

void AmokCompressorEngine::setHiss (bool on)
{
    cellLeft.setHissEnabled (on);
    cellRight.setHissEnabled (on);
}

void AmokCompressorEngine::setHissLevel (double level)
{
    cellLeft.setHissLevel (level);
    cellRight.setHissLevel (level);
}

void AmokCompressorEngine::setAge (double hissScale, double offset, double evenOrder, double wobbleDepth)
{
    sagOffset = offset;
    cellLeft.setAge (hissScale, evenOrder, wobbleDepth);
    cellRight.setAge (hissScale, evenOrder, wobbleDepth);
}

void AmokCompressorEngine::updateSmoothing()
{
    smoothing = onepole::timeCoefficient (clampValue (0.25 * attackMs, 0.1, 0.8), sampleRate);
}

// The compressor reads the blended level and the limiter reads the peak. With the limiter on,
// whichever asks for more reduction is used.
double AmokCompressorEngine::choose (double level, double peak) const noexcept
{
    const double compressed = computer.process (GainComputer::levelOf (level));
    if (! limiter)
        return compressed;
    const double limited = limiterCurve.process (GainComputer::levelOf (peak));
    return limited > compressed ? limited : compressed;
}

double AmokCompressorEngine::colour (double x, double g) const noexcept
{
    if (g < 0.1)
        return x;
    // Level-dependent even and odd bending ahead of the cell, deeper with more reduction.
    const double d = clampValue (0.1 * g, 0.0, 1.5);
    const double d2 = d * d;
    return x + std::abs (x) * x * d2 * (railFactor * 0.006) - d2 * (railFactor * 0.0017) * x * x * x;
}

double AmokCompressorEngine::process (double& left, double& right)
{
    // The highpassed signal feeds only the detectors. The audio path below uses the unfiltered
    // left and right.
    const double dLeft = highpassLeft.process (left);
    const double dRight = highpassRight.process (right);
    const double fL = fastLeft.process (dLeft), fR = fastRight.process (dRight);
    const double sL = slowLeft.process (dLeft), sR = slowRight.process (dRight);
    const double pL = limitLeft.process (dLeft), pR = limitRight.process (dRight);

    // The linked level uses the louder channel's detectors. The 0.6/0.4 blend is never allowed
    // below the fast level: fast 0.5 and slow 0.2 give 0.32, so 0.5 is used and transients pass
    // through.
    if (linked)
    {
        const double fast = std::max (fL, fR);
        const double level = std::max (kSlowWeight * std::max (sL, sR) + kFastWeight * fast, fast);
        const double g = choose (level, std::max (pL, pR));
        smoothedLeft += (g - smoothedLeft) * smoothing;
        // Copying left to right gives both cells the same reduction.
        smoothedRight = smoothedLeft;
    }
    else
    {
        // Each channel builds its own level and takes its own peak, so the channels can compress
        // differently.
        const double levelLeft = std::max (kFastWeight * fL + kSlowWeight * sL, fL);
        const double levelRight = std::max (kSlowWeight * sR + kFastWeight * fR, fR);
        smoothedLeft += (choose (levelLeft, pL) - smoothedLeft) * smoothing;
        smoothedRight += (choose (levelRight, pR) - smoothedRight) * smoothing;
    }
    reductionLeft = smoothedLeft;
    reductionRight = smoothedRight;
    reduction = std::max (reductionLeft, reductionRight);

    // Returning here leaves left and right unchanged and skips the gain cells entirely.
    if (! audioOutputUsed)
        return reduction;

    // Sag is the rail factor's excess over 1, limited to 0–0.2, plus the age offset, with the
    // total held within 0–0.32. For example, rail 1.1 and offset 0.05 give 0.15.
    const double sag = clampValue (clampValue (railFactor - 1.0, 0.0, 0.2) + sagOffset, 0.0, 0.32);
    cellLeft.setRailSag (sag);
    cellRight.setRailSag (sag);
    cellLeft.setGain (-reductionLeft);
    cellRight.setGain (-reductionRight);
    // Each channel is bent by its own reduction before its cell applies the negated reduction as
    // gain.
    left = cellLeft.process (colour (left, reductionLeft));
    right = cellRight.process (colour (right, reductionRight));
    return reduction;
}
} // namespace orvane::circuits
