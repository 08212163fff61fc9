/*
 * Wraps the compressor engines in a per-sample bus stage: setters clamp values and forward them to
 * the engines or to the smoothed controls, while switches that change the sound (model, soft, link
 * and, on Amok, the limiter) are requested and applied only when the enable ramp reports the point
 * to switch. processSample advances the smoothed controls and the fade, runs the selected engine
 * at a raised level unless the threshold bypasses it, and restores gain if asked. It then blends
 * dry, compressed and faded paths and reports a load to the supply. The constructor prepares at 48
 * kHz, so a stage is usable before the host prepares it.
 */
#include "MainCompressor.h"

#include "FastMath.h"
#include "PowerSupplyModel.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    // Turns dB into natural-log units, so fastExp (dB * kDbToNeper) is 10^(dB/20); for example 6
    // dB gives exp (0.69), about 2.0.
    constexpr double kDbToNeper = 0.11512925464970229;
}

// Defaults are set without any fade; the closing prepare is the first one, so it also runs
// resetState.
MainCompressor::MainCompressor()
{
    model.setImmediately (CompressorEngineSet::sll);
    soft.setImmediately (true);
    link.setImmediately (true);
    hissLevel.setCurrentAndTarget (1.0);
    limiter.setImmediately (true);
    controls.setThreshold (-6.0);
    controls.setCrossover (120.0);
    controls.setMakeup (1.0); // linear: 0 dB
    controls.setParallel (0.5);
    controls.snapCrossover();
    prepare (48000.0);
}

void MainCompressor::prepare (double rate)
{
    // A zero or negative rate is treated as 1000 Hz.
    sampleRate = std::max (rate, 1000.0);
    engines.prepare (sampleRate);
    controls.prepare (sampleRate);
    ramp.prepare (sampleRate);

    // Everything the engines restored on preparation is sent again.
    engines.setSidechainCorner (controls.crossover());
    engines.setAttack (attackMs);
    engines.setRelease (releaseMs);
    engines.setRatio (ratio);
    engines.setSoft (soft.current);
    engines.setLink (link.current);
    // The hiss fade lasts EnableRamp::kNormalSeconds at the new rate, rounded up to whole samples.
    hissLevel.setLength (static_cast<int> (std::ceil (EnableRamp::kNormalSeconds * sampleRate)));
    engines.setHissLevel (hissLevel.getCurrent());
    engines.setLimiter (limiter.current);
    engines.setThreshold (controls.threshold());
    controls.markThresholdSent();

    // A new rate keeps the running state (and any fade in progress); only the first
    // preparation starts from rest.
    if (! preparedOnce)
    {
        preparedOnce = true;
        resetState();
    }
}

void MainCompressor::reset()
{
    resetState();
}

void MainCompressor::resetState()
{
    engines.reset();
    // Pending switches take effect at once here instead of waiting for the fade, and the hiss
    // level jumps to its target.
    applyPending();
    hissLevel.setCurrentAndTarget (hissLevel.getTarget());
    engines.setHissLevel (hissLevel.getCurrent());
    controls.snapMix();
    ramp.reset();
    gainReduction = gainReductionLeft = gainReductionRight = 0.0;
    controls.clearReductionAverage();
    // The crossover jumps to its target and is resent, so the sidechain corner does not glide
    // after a reset.
    controls.snapCrossover();
    engines.setSidechainCorner (controls.crossover());
}

void MainCompressor::setTolerance (std::uint64_t seed, double amount)
{
    engines.setTolerance (seed, kToleranceConstant, amount);
}

void MainCompressor::setModel (int newModel)
{
    // Only a real change starts the fade; the new model becomes current in applyPending once the
    // ramp reports its switch point.
    if (model.request (CompressorEngineSet::clampModel (newModel)))
        ramp.requestChange();
}

void MainCompressor::setThreshold (double dB) { controls.setThreshold (clampValue (dB, kThresholdMin, kThresholdMax)); }
void MainCompressor::setCrossover (double hz) { controls.setCrossover (clampValue (hz, kCrossoverMin, kCrossoverMax)); }

void MainCompressor::setAttack (double ms)
{
    const double limited = clampValue (ms, kAttackMin, kAttackMax);
    // Equal values are not forwarded again to the engines.
    if (limited != attackMs)
    {
        attackMs = limited;
        engines.setAttack (attackMs);
    }
}

void MainCompressor::setRelease (double ms)
{
    const double limited = clampValue (ms, kReleaseMin, kReleaseMax);
    if (limited != releaseMs)
    {
        releaseMs = limited;
        engines.setRelease (releaseMs);
    }
}

void MainCompressor::setRatio (double newRatio)
{
    const double limited = clampValue (newRatio, kRatioMin, kRatioMax);
    if (limited != ratio)
    {
        ratio = limited;
        engines.setRatio (ratio);
    }
}

void MainCompressor::setMakeup (double dB)
{
    // Make-up is kept as linear gain: +6 dB is stored as about 2.0, -12 dB as about 0.25.
    controls.setMakeup (dbToGain (clampValue (dB, kMakeupMin, kMakeupMax)));
}

void MainCompressor::setParallel (double amount) { controls.setParallel (clampValue (amount, 0.0, 1.0)); }

void MainCompressor::setSoft (bool on)
{
    if (soft.request (on))
        ramp.requestChange();
}

void MainCompressor::setLink (bool on)
{
    if (link.request (on))
        ramp.requestChange();
}

void MainCompressor::setNoise (bool on)
{
    hissLevel.setTarget (on ? 1.0 : 0.0);
}

void MainCompressor::setLimiter (bool on)
{
    // Only the Amok engine limits: switch it behind the fade only while it is audible.
    if (model.current == CompressorEngineSet::amok)
    {
        if (limiter.request (on))
            ramp.requestChange();
    }
    else if (on != limiter.current || limiter.hasPending)
    {
        limiter.setImmediately (on);
        engines.setLimiter (on);
    }
}

void MainCompressor::setEnabled (bool enabled) { ramp.setEnabled (enabled); }

void MainCompressor::applyPending()
{
    // The model needs no engine call: processSample reads model.current on every sample.
    model.apply();
    if (soft.apply())
        engines.setSoft (soft.current);
    if (link.apply())
        engines.setLink (link.current);
    if (limiter.apply())
        engines.setLimiter (limiter.current);
}

void MainCompressor::processSample (double& left, double& right)
{
    controls.advanceMix();
    if (controls.advanceCrossover())
        engines.setSidechainCorner (controls.crossover());
    if (controls.advanceThreshold())
        engines.setThreshold (controls.threshold());
    // Pending switches are applied before this sample reads model.current, so the change lands
    // exactly where the ramp reports its switch point.
    if (ramp.advance())
        applyPending();
    if (hissLevel.isRamping())
        engines.setHissLevel (hissLevel.next());

    const double inLeft = left, inRight = right;
    double wetLeft = inLeft, wetRight = inRight;

    // The target threshold is tested, not the smoothed one, so the engine drops out as soon as the
    // threshold is set to 5.9 dB or more; it is not called, and the meters and reduction average
    // read zero.
    if (controls.thresholdTargetValue() >= kEngineOffThresholdDb)
    {
        gainReduction = gainReductionLeft = gainReductionRight = 0.0;
        controls.clearReductionAverage();
    }
    else
    {
        const int active = model.current;
        // The +7 dB lift is divided out after the engine, so only the engine's own gain change
        // remains.
        wetLeft *= kEngineLevel;
        wetRight *= kEngineLevel;
        const double g = engines.process (active, CompressorControls::railFactor (supply, kRailDepth), wetLeft, wetRight);
        wetLeft /= kEngineLevel;
        wetRight /= kEngineLevel;
        gainReduction = g;
        gainReductionLeft = engines.gainReductionLeftDb (active);
        gainReductionRight = engines.gainReductionRightDb (active);
        controls.trackReduction (g);
    }

    if (autoGain)
    {
        // The averaged reduction in dB comes back as gain: an average of 3 dB gives about ×1.41.
        const double restore = fastExp (controls.reductionAverage() * kDbToNeper);
        wetLeft *= restore;
        wetRight *= restore;
    }

    const double wet = ramp.value();
    const double parallel = controls.parallel();
    const double makeup = controls.makeup();
    // At wet = 1, parallel = 0.5 and make-up = 1 the output is half compressed and half dry; at
    // wet = 0 it is the dry input, so the fade and the parallel mix act separately.
    left = wet * (parallel * makeup * wetLeft + (1.0 - parallel) * inLeft) + (1.0 - wet) * inLeft;
    right = wet * (parallel * makeup * wetRight + (1.0 - parallel) * inRight) + (1.0 - wet) * inRight;

    if (supply != nullptr && wet > 0.0)
    {
        // Each channel's load is 0.01·|input| + 0.025·|reduction dB| + 0.005, scaled by the fade:
        // an input of 0.5 with 4 dB reduction at full wet gives 0.11; the signed part follows the
        // input alone.
        supply->addLoad (wet * (0.01 * std::abs (inLeft) + 0.025 * std::abs (gainReductionLeft) + 0.005),
                         wet * (0.01 * std::abs (inRight) + 0.025 * std::abs (gainReductionRight) + 0.005),
                         wet * 0.01 * inLeft,
                         wet * 0.01 * inRight);
    }
}
} // namespace orvane::circuits
