/*
 * Runs the model-0 compressor one stereo sample at a time. Each side is high-passed and rectified,
 * shaped by the dead zone and peak-detected. The gain computer turns the envelopes into reductions
 * at the control rate, and a one-pole smooths them every sample before the gain cells apply them.
 * prepare restores the default threshold, ratio, knee and detector times and clears all state, so
 * settings have to be applied again after it.
 */
#include "SllCompressorEngine.h"

#include "ControlRate.h"
#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>

namespace orvane::circuits
{
SllCompressorEngine::SllCompressorEngine()
{
    // Preparing at 48 kHz here lets the engine run before the owner calls prepare.
    prepare (48000.0);
}

void SllCompressorEngine::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    for (auto* hp : { &highpassLeft, &highpassRight })
        hp->prepare (sampleRate);
    for (auto* d : { &detectorLeft, &detectorRight })
    {
        d->prepare (sampleRate);
        d->setRms (false);
        d->setAttack (kDefaultDetectorAttackMs);
        d->setRelease (kDefaultDetectorReleaseMs);
    }
    cellLeft.prepare (sampleRate);
    cellRight.prepare (sampleRate);
    // process runs the gain computer once every computerInterval samples.
    computerInterval = controlrate::intervalFor (sampleRate);

    computer.setThreshold (-6.0);
    computer.setRatio (kRatioAfterPrepare);
    computer.setSoft (true);
    computer.setKneeWidth (kSoftKneeDb);
    updateSmoothing();

    reset();
}

void SllCompressorEngine::reset()
{
    highpassLeft.reset();
    highpassRight.reset();
    detectorLeft.reset();
    detectorRight.reset();
    cellLeft.reset();
    cellRight.reset();
    smoothedLeft = smoothedRight = 0.0;
    targetLeft = targetRight = 0.0;
    computerCounter = 0;
    reduction = reductionLeft = reductionRight = 0.0;
}

void SllCompressorEngine::setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount)
{
    // Each cell is seeded from its own stream, stage index 0 for left and 1 for right, of the same
    // seed and offset owner constant.
    auto left = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 0);
    auto right = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 1);
    cellLeft.setTolerance (left, amount);
    cellRight.setTolerance (right, amount);
}

void SllCompressorEngine::setThreshold (double dB) { computer.setThreshold (clampValue (dB, -60.0, 12.0)); }
void SllCompressorEngine::setRatio (double ratio) { computer.setRatio (ratio); }

void SllCompressorEngine::setAttack (double ms)
{
    attackMs = clampValue (ms, kMinAttackMs, kMaxAttackMs);
    // For example, a 10 ms attack gives a 4.42 ms detector attack, while 0.1 ms gives 0.0442 ms,
    // which is raised to 0.05.
    const double detectorMs = std::max (kDetectorAttackScale * attackMs, 0.05);
    detectorLeft.setAttack (detectorMs);
    detectorRight.setAttack (detectorMs);
    updateSmoothing();
}

void SllCompressorEngine::setRelease (double ms)
{
    releaseMs = clampValue (ms, kMinReleaseMs, kMaxReleaseMs);
    // For example, 50 ms gives 12 ms and 2000 ms gives 480 ms.
    const double detectorMs = std::max (kDetectorReleaseScale * releaseMs, 5.0);
    detectorLeft.setRelease (detectorMs);
    detectorRight.setRelease (detectorMs);
}

void SllCompressorEngine::setSidechainCorner (double hz)
{
    highpassLeft.setCorner (hz);
    highpassRight.setCorner (hz);
}

// Only the knee width changes; the soft mode set in prepare stays on.
void SllCompressorEngine::setSoft (bool on) { computer.setKneeWidth (on ? kSoftKneeDb : kHardKneeDb); }

void SllCompressorEngine::setHiss (bool on)
{
    cellLeft.setHissEnabled (on);
    cellRight.setHissEnabled (on);
}

void SllCompressorEngine::setHissLevel (double level)
{
    cellLeft.setHissLevel (level);
    cellRight.setHissLevel (level);
}

void SllCompressorEngine::setAge (double hissScale, double offset, double evenOrder, double wobbleDepth)
{
    sagOffset = offset;
    cellLeft.setAge (hissScale, evenOrder, wobbleDepth);
    cellRight.setAge (hissScale, evenOrder, wobbleDepth);
}

void SllCompressorEngine::updateSmoothing()
{
    // The smoothing time is a quarter of the attack held to 0.05..1 ms, so a 10 ms attack gives 1
    // ms and 0.1 ms gives 0.05 ms.
    smoothing = onepole::timeCoefficient (clampValue (0.25 * attackMs, 0.05, 1.0), sampleRate);
}

double SllCompressorEngine::process (double& left, double& right)
{
    const double envLeft = detectorLeft.process (deadZone (highpassLeft.process (left)));
    const double envRight = detectorRight.process (deadZone (highpassRight.process (right)));

    // Pre-incrementing means an interval of 1 computes on every sample.
    const bool compute = ++computerCounter >= computerInterval;
    if (compute)
        computerCounter = 0;
    if (linked)
    {
        // The louder envelope sets one shared reduction. Right copies the smoothed left, so both
        // sides move identically and the image does not shift.
        if (compute)
            targetLeft = targetRight = computer.process (GainComputer::levelOf (std::max (envLeft, envRight)));
        smoothedLeft += (targetLeft - smoothedLeft) * smoothing;
        smoothedRight = smoothedLeft;
    }
    else
    {
        if (compute)
        {
            targetLeft = computer.process (GainComputer::levelOf (envLeft));
            targetRight = computer.process (GainComputer::levelOf (envRight));
        }
        smoothedLeft += (targetLeft - smoothedLeft) * smoothing;
        smoothedRight += (targetRight - smoothedRight) * smoothing;
    }
    reductionLeft = smoothedLeft;
    reductionRight = smoothedRight;
    reduction = std::max (reductionLeft, reductionRight);

    // Here the samples are left untouched and only the reduction is reported.
    if (! audioOutputUsed)
        return reduction;

    // A sagging rail (and age) makes the cell distort more.
    const double sag = clampValue (clampValue (railFactor - 1.0, 0.0, 0.2) + sagOffset, 0.0, 0.32);
    cellLeft.setRailSag (sag);
    cellRight.setRailSag (sag);
    // Reductions are positive dB, so they are negated into cell gains.
    cellLeft.setGain (-reductionLeft);
    cellRight.setGain (-reductionRight);
    left = cellLeft.process (left);
    right = cellRight.process (right);
    return reduction;
}
} // namespace orvane::circuits
