/*
 * Runs a stereo peak compressor: each channel is high-passed, peak-detected and turned into a
 * reduction in dB by one shared gain computer. The reduction then passes a soft ceiling, a
 * release-floor hold and a short one-pole smoother before it scales the audio. The gain stage then
 * saturates more as the reduction grows and adds level-dependent hiss. Call prepare before the
 * setters, because prepare overwrites the threshold, ratio, knee and detector times.
 */
#include "NevyCompressorEngine.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SoftCeiling.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    // ln(10)/20, so exp(-g * kDbToNeper) equals 10^(-g/20); for g = 6 dB the gain is about 0.501.
    constexpr double kDbToNeper = 0.11512925464970229;
    constexpr std::uint64_t kDefaultNoiseSeed = 0xbb67ae8584caa73bULL;
} // namespace

NevyCompressorEngine::NevyCompressorEngine()
{
    noiseLeft.seed (kDefaultNoiseSeed);
    // The complemented seed keeps the right channel's hiss from repeating the left's.
    noiseRight.seed (~kDefaultNoiseSeed);
    noiseLeft.setBlend (kNoiseBlend);
    noiseRight.setBlend (kNoiseBlend);
    // Prepare's first call also runs reset, so the engine is usable straight after construction.
    prepare (48000.0);
}

void NevyCompressorEngine::prepare (double rate)
{
    // Rates below 1 kHz are raised to 1 kHz.
    const double newRate = std::max (rate, 1000.0);
    const double oldRate = sampleRate;
    sampleRate = newRate;

    for (auto* hp : { &highpassLeft, &highpassRight })
        hp->prepare (sampleRate);
    for (auto* d : { &detectorLeft, &detectorRight })
    {
        d->prepare (sampleRate);
        d->setRms (false);
        d->setAttack (kDefaultDetectorAttackMs);
        d->setRelease (kDefaultDetectorReleaseMs);
    }
    holdLeft.prepare (sampleRate);
    holdRight.prepare (sampleRate);

    computer.setThreshold (-6.0);
    computer.setRatio (kRatioAfterPrepare);
    computer.setSoft (true);
    computer.setKneeWidth (kSoftKneeDb);
    updateSmoothing();

    if (! prepared)
    {
        prepared = true;
        reset();
    }
    else
    {
        // Keep a running release floor where it is in time.
        holdLeft.rescaleCounter (newRate / oldRate);
        // A rate change from 48 kHz to 96 kHz passes 2.0, so a hold counter's sample count
        // doubles.
        holdRight.rescaleCounter (newRate / oldRate);
    }
}

void NevyCompressorEngine::reset()
{
    highpassLeft.reset();
    highpassRight.reset();
    detectorLeft.reset();
    detectorRight.reset();
    holdLeft.reset();
    holdRight.reset();
    smoothedLeft = smoothedRight = 0.0;
    reduction = reductionLeft = reductionRight = 0.0;
}

void NevyCompressorEngine::setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount)
{
    // Both streams come from the same seed and owner constant, so one unit always gets the same
    // tolerances; the right stream only seeds the right noise source.
    auto left = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 0);
    auto right = SplitMix64::forStage (seed, ownerConstant + kToleranceConstant, 1);
    const double r1 = left.bipolar();
    const double r2 = left.bipolar();
    // The two bipolar draws are taken in a fixed order: r1 sets the saturation spread and r2 the
    // asymmetry.
    saturationScale = 1.0 + r1 * amount * kSaturationTolerance;
    asymmetry = r2 * amount * kAsymmetryTolerance;
    noiseLeft.seed (left.next());
    noiseRight.seed (right.next());
    noiseLeft.setBlend (kNoiseBlend);
    noiseRight.setBlend (kNoiseBlend);
}

void NevyCompressorEngine::setThreshold (double dB) { computer.setThreshold (clampValue (dB, -60.0, 12.0)); }
void NevyCompressorEngine::setRatio (double ratio) { computer.setRatio (ratio); }

void NevyCompressorEngine::setAttack (double ms)
{
    attackMs = clampValue (ms, kMinAttackMs, kMaxAttackMs);
    // The detector gets 0.633 of the attack; for 10 ms that is 6.33 ms, with a 0.05 ms floor.
    const double detectorMs = std::max (kDetectorAttackScale * attackMs, 0.05);
    detectorLeft.setAttack (detectorMs);
    detectorRight.setAttack (detectorMs);
    updateSmoothing();
}

void NevyCompressorEngine::setRelease (double ms)
{
    releaseMs = clampValue (ms, kMinReleaseMs, kMaxReleaseMs);
    // The detector releases at 0.4 of the release time (at least 5 ms), while the hold gets the
    // full time.
    const double detectorMs = std::max (kDetectorReleaseScale * releaseMs, 5.0);
    detectorLeft.setRelease (detectorMs);
    detectorRight.setRelease (detectorMs);
    holdLeft.setReleaseMs (releaseMs);
    holdRight.setReleaseMs (releaseMs);
}

void NevyCompressorEngine::setSidechainCorner (double hz)
{
    highpassLeft.setCorner (hz);
    highpassRight.setCorner (hz);
}

void NevyCompressorEngine::setSoft (bool on) { computer.setKneeWidth (on ? kSoftKneeDb : kHardKneeDb); }

void NevyCompressorEngine::setAge (double newHissScale, double, double, double)
{
    hissScale = std::max (newHissScale, 0.0);
}

void NevyCompressorEngine::updateSmoothing()
{
    // With a 10 ms attack, 3 ms is clamped to 1.5 ms; with a 1 ms attack the smoother uses 0.3 ms.
    smoothing = onepole::timeCoefficient (clampValue (0.3 * attackMs, 0.1, 1.5), sampleRate);
}

double NevyCompressorEngine::shape (double x, double g, double noise) const noexcept
{
    double y = x * fastExp (-g * kDbToNeper);

    // The gain element saturates harder the more it is pulled down.
    if (g >= 0.05)
    {
        // For g = 10 dB with unit rail and tolerance, c = 1.0 * 0.2 = 0.2, so y moves a fifth of
        // the way toward the tanh curve; from 15 dB up, c stays at 0.3.
        const double c = clampValue (0.1 * g, 0.0, 1.5) * railFactor * saturationScale * 0.2;
        if (c >= 1e-7)
        {
            // The two half-waves use different tanh slopes, which makes the saturation asymmetric.
            const double e = y >= 0.0 ? 1.0 + asymmetry : 1.0 - asymmetry;
            y -= (y - fastTanh (e * y) / e) * c;
        }
    }

    if (hissLevel > 0.0)
        y += noise * (std::sqrt (std::min (2.0 * std::abs (y), 1.0)) * kHissRise + kHissFloor) * hissScale * hissLevel;
    return y;
}

double NevyCompressorEngine::process (double& left, double& right)
{
    const double envLeft = detectorLeft.process (highpassLeft.process (left));
    const double envRight = detectorRight.process (highpassRight.process (right));

    if (linked)
    {
        // Linked mode takes the louder envelope and uses holdLeft only, so both channels get one
        // reduction.
        double g = computer.process (GainComputer::levelOf (std::max (envLeft, envRight)));
        g = holdLeft.process (SoftCeiling::apply (g));
        smoothedLeft += (g - smoothedLeft) * smoothing;
        smoothedRight = smoothedLeft;
    }
    else
    {
        // The shared computer is called twice in a row, once for each channel.
        const double gLeft = holdLeft.process (SoftCeiling::apply (computer.process (GainComputer::levelOf (envLeft))));
        const double gRight = holdRight.process (SoftCeiling::apply (computer.process (GainComputer::levelOf (envRight))));
        smoothedLeft += (gLeft - smoothedLeft) * smoothing;
        smoothedRight += (gRight - smoothedRight) * smoothing;
    }
    reductionLeft = smoothedLeft;
    reductionRight = smoothedRight;
    reduction = std::max (reductionLeft, reductionRight);

    // In this mode the audio is left untouched and the noise generators do not advance.
    if (! audioOutputUsed)
        return reduction;

    // The generators run every sample, hiss or not, so the sequence never restarts.
    const double nLeft = noiseLeft.next();
    const double nRight = noiseRight.next();
    left = shape (left, reductionLeft, nLeft);
    right = shape (right, reductionRight, nRight);
    return reduction;
}
} // namespace orvane::circuits
