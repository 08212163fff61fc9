/*
 * Per-sample compressor engine that detects from both the input and its own previous output: each
 * is high-passed, and a weighted sum drives a cell per channel. The cell's rectified state becomes
 * a level for the gain computer; a release hold and a one-pole smoother then give the reduction in
 * dB. shape bends the negative half-wave, applies the reduction and adds level-dependent hiss. The
 * shaped output is stored and feeds the feedback detector on the next sample.
 */
#include "ManeyCompressorEngine.h"

#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kDbToNeper = 0.11512925464970229;
    constexpr std::uint64_t kDefaultNoiseSeed = 0x3c6ef372fe94f82bULL;
} // namespace

ManeyCompressorEngine::ManeyCompressorEngine()
{
    noiseLeft.seed (kDefaultNoiseSeed);
    // The complement seeds the right channel so the two noises differ until setTolerance reseeds
    // both.
    noiseRight.seed (~kDefaultNoiseSeed);
    noiseLeft.setBlend (kNoiseBlend);
    noiseRight.setBlend (kNoiseBlend);
    prepare (48000.0);
}

void ManeyCompressorEngine::prepare (double rate)
{
    const double newRate = std::max (rate, 1000.0);
    const double oldRate = sampleRate;
    sampleRate = newRate;

    for (auto* hp : { &inputLeft, &inputRight, &feedbackLeft, &feedbackRight })
        hp->prepare (sampleRate);
    cellLeft.prepare (sampleRate);
    cellRight.prepare (sampleRate);
    holdLeft.prepare (sampleRate);
    holdRight.prepare (sampleRate);

    // Each prepare overwrites the computer's threshold, ratio and knee, so values set earlier must
    // be sent again afterwards.
    computer.setThreshold (-6.0);
    computer.setRatio (kRatioAfterPrepare);
    computer.setSoft (true);
    computer.setKneeWidth (kPrepareKneeDb);
    smoothing = onepole::rateCoefficient (kSmoothingRate, sampleRate);

    if (! prepared)
    {
        prepared = true;
        reset();
    }
    else
    {
        // Later preparations keep the running state and scale the hold counters by the rate ratio,
        // for example 2.0 from 48 kHz to 96 kHz.
        holdLeft.rescaleCounter (newRate / oldRate);
        holdRight.rescaleCounter (newRate / oldRate);
    }
}

void ManeyCompressorEngine::reset()
{
    for (auto* hp : { &inputLeft, &inputRight, &feedbackLeft, &feedbackRight })
        hp->reset();
    cellLeft.reset();
    cellRight.reset();
    holdLeft.reset();
    holdRight.reset();
    smoothedLeft = smoothedRight = 0.0;
    reduction = reductionLeft = reductionRight = 0.0;
    previousLeft = previousRight = 0.0;
    lastDriveLeft = 0.0;
}

void ManeyCompressorEngine::setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount)
{
    auto left = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 0);
    auto right = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 1);
    // Both channels derive from the same seed and constant, told apart by stage index 0 and 1; the
    // asymmetry is drawn once from the left generator and shared by both channels.
    asymmetryScale = 1.0 + left.bipolar() * amount * kAsymmetryTolerance;
    cellLeft.setTolerance (left, amount);
    cellRight.setTolerance (right, amount);
    noiseLeft.seed (left.next());
    noiseRight.seed (right.next());
    noiseLeft.setBlend (kNoiseBlend);
    noiseRight.setBlend (kNoiseBlend);
}

// The threshold is limited to -60..+12 dB before it reaches the computer.
void ManeyCompressorEngine::setThreshold (double dB) { computer.setThreshold (clampValue (dB, -60.0, 12.0)); }
void ManeyCompressorEngine::setRatio (double ratio) { computer.setRatio (ratio); }
void ManeyCompressorEngine::setAttack (double ms) { attackMs = clampValue (ms, kMinAttackMs, kMaxAttackMs); }

void ManeyCompressorEngine::setRelease (double ms)
{
    releaseMs = clampValue (ms, kMinReleaseMs, kMaxReleaseMs);
    holdLeft.setReleaseMs (releaseMs);
    holdRight.setReleaseMs (releaseMs);
}

void ManeyCompressorEngine::setSidechainCorner (double hz)
{
    for (auto* hp : { &inputLeft, &inputRight, &feedbackLeft, &feedbackRight })
        hp->setCorner (hz);
}

void ManeyCompressorEngine::setSoft (bool on) { computer.setKneeWidth (on ? kSoftKneeDb : kHardKneeDb); }

void ManeyCompressorEngine::setAge (double newHissScale, double, double, double)
{
    // Only the hiss scale is used here; a negative value gives no hiss.
    hissScale = std::max (newHissScale, 0.0);
}

double ManeyCompressorEngine::reductionFromCell (double cellState, ReleaseHold& hold) noexcept
{
    const double level = GainComputer::levelOf (std::abs (cellState * kCellToLevel));
    return hold.process (computer.process (level));
}

double ManeyCompressorEngine::shape (double x, double g, double noise) const noexcept
{
    // Only the negative half-wave is bent (|x|·x - x² is zero for x >= 0).
    const double bend = railFactor * asymmetryScale * (clampValue (0.1 * g, 0.0, 1.5) * 0.016999999999999998 + 0.005);
    double y = x + (std::abs (x) * x - x * x) * bend;
    // The reduction is applied as gain: 6 dB gives about ×0.50.
    y *= fastExp (-g * kDbToNeper);
    if (hissLevel > 0.0)
        y += noise * (std::sqrt (std::min (2.0 * std::abs (y), 1.0)) * kHissRise + kHissFloor) * hissScale * hissLevel;
    return y;
}

double ManeyCompressorEngine::process (double& left, double& right)
{
    const double ffLeft = inputLeft.process (left);
    const double ffRight = inputRight.process (right);
    // The feedback detector sees the output of the previous sample, one sample behind the
    // feed-forward path.
    const double fbLeft = feedbackLeft.process (previousLeft);
    const double fbRight = feedbackRight.process (previousRight);

    if (linked)
    {
        // Linked mode takes the larger channel of each path and runs only the left cell and left
        // hold; the right reduction copies the left.
        lastDriveLeft = kFeedbackWeight * std::max (fbLeft, fbRight) + kFeedForwardWeight * std::max (ffLeft, ffRight);
        const double g = reductionFromCell (cellLeft.process (lastDriveLeft, attackMs, releaseMs), holdLeft);
        smoothedLeft += (g - smoothedLeft) * smoothing;
        smoothedRight = smoothedLeft;
    }
    else
    {
        lastDriveLeft = kFeedForwardWeight * ffLeft + kFeedbackWeight * fbLeft;
        const double driveRight = kFeedForwardWeight * ffRight + kFeedbackWeight * fbRight;
        const double gLeft = reductionFromCell (cellLeft.process (lastDriveLeft, attackMs, releaseMs), holdLeft);
        const double gRight = reductionFromCell (cellRight.process (driveRight, attackMs, releaseMs), holdRight);
        smoothedLeft += (gLeft - smoothedLeft) * smoothing;
        smoothedRight += (gRight - smoothedRight) * smoothing;
    }
    reductionLeft = smoothedLeft;
    reductionRight = smoothedRight;
    reduction = std::max (reductionLeft, reductionRight);

    const double nLeft = noiseLeft.next();
    const double nRight = noiseRight.next();
    left = shape (left, reductionLeft, nLeft);
    right = shape (right, reductionRight, nRight);
    // Kept for the feedback detector on the next call.
    previousLeft = left;
    previousRight = right;
    return reduction;
}
} // namespace orvane::circuits
