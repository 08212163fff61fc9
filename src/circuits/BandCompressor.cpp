/*
 * A band compressor that never passes audio through its engine. One side of a crossover is
 * filtered into a sidechain and run through the selected engine of a CompressorEngineSet only to
 * read the reduction. That reduction becomes a gliding band gain, written into a high or low shelf
 * at the crossover that filters the full signal. Model, knee, post-compressor and link changes are
 * requests that take effect when the ramp reports, and the output is blended between dry and
 * shelved by the ramp's value. An optional power supply lends a rail factor and receives load.
 * prepare must run before processSample.
 */
#include "BandCompressor.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
BandCompressor::BandCompressor (const Config& configuration) : config (configuration)
{
    // The sidechain copies passed to the engines are not read back after processing.
    engines.setAudioOutputUsed (false); // only the reductions steer the shelves
    // Setting values immediately at construction means no ramp is needed before the first block.
    model.setImmediately (CompressorEngineSet::sll);
    soft.setImmediately (true);
    postCompressor.setImmediately (false);
    link.setImmediately (true);
    hissLevel.setCurrentAndTarget (1.0);
    attackMs = config.defaultAttackMs;
    releaseMs = config.defaultReleaseMs;
    ratio = config.defaultRatio;
    controls.setThreshold (-6.0);
    controls.setCrossover (config.defaultCrossoverHz);
    controls.setMakeup (0.0);
    controls.setParallel (0.5);
    // Snapping makes the crossover start at its target instead of gliding there.
    controls.snapCrossover();
    prepare (48000.0);
}

void BandCompressor::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    engines.prepare (sampleRate);
    controls.prepare (sampleRate);
    ramp.prepare (sampleRate);
    bandGainCoefficient = onepole::rateCoefficient (kBandGainRate, sampleRate);

    // Everything the engines restored on preparation is sent again.
    retuneFilters (controls.crossover());
    sendAttack();
    engines.setRelease (releaseMs);
    engines.setRatio (ratio);
    engines.setSoft (soft.current);
    engines.setLink (link.current);
    // The hiss glide length is rounded up to whole samples at the new rate.
    hissLevel.setLength (static_cast<int> (std::ceil (EnableRamp::kNormalSeconds * sampleRate)));
    engines.setHissLevel (hissLevel.getCurrent());
    engines.setThreshold (controls.threshold());
    // Marking the threshold sent keeps the first processed sample from sending it again.
    controls.markThresholdSent();

    reset();
}

void BandCompressor::reset()
{
    // reset makes any waiting request take effect at once. The hiss jumps to its target, the mix
    // snaps, and all glide and reduction state returns to zero.
    engines.reset();
    sidechainLeft.reset();
    sidechainRight.reset();
    shelfLeft.reset();
    shelfRight.reset();
    applyPending();
    hissLevel.setCurrentAndTarget (hissLevel.getTarget());
    engines.setHissLevel (hissLevel.getCurrent());
    controls.snapMix();
    ramp.reset();
    bandGainLeft = bandGainRight = 0.0;
    // Written gains are zeroed before the retune at the end, because the shelves are rebuilt with
    // these gains.
    writtenGainLeft = writtenGainRight = 0.0;
    gainReduction = gainReductionLeft = gainReductionRight = 0.0;
    controls.clearReductionAverage();
    controls.snapCrossover();
    retuneFilters (controls.crossover()); // shelves back at 0 dB
}

void BandCompressor::setTolerance (std::uint64_t seed, double amount)
{
    engines.setTolerance (seed, config.toleranceConstant, amount);
}

void BandCompressor::setModel (int newModel)
{
    // The ramp is asked for a change only when the request reports one. The same applies to knee,
    // post-compressor and link below.
    if (model.request (CompressorEngineSet::clampModel (newModel)))
        ramp.requestChange();
}

void BandCompressor::setThreshold (double dB)
{
    controls.setThreshold (clampValue (dB, kThresholdMin, kThresholdMax));
}

void BandCompressor::setCrossover (double hz)
{
    controls.setCrossover (clampValue (hz, config.minCrossoverHz, config.maxCrossoverHz));
}

void BandCompressor::setAttack (double ms)
{
    const double limited = clampValue (ms, kAttackMin, kAttackMax);
    // The equality test skips sending unchanged values to the engines on repeated calls.
    if (limited != attackMs)
    {
        attackMs = limited;
        sendAttack();
    }
}

void BandCompressor::setRelease (double ms)
{
    const double limited = clampValue (ms, kReleaseMin, kReleaseMax);
    if (limited != releaseMs)
    {
        releaseMs = limited;
        engines.setRelease (releaseMs);
    }
}

void BandCompressor::setRatio (double newRatio)
{
    const double limited = clampValue (newRatio, kRatioMin, kRatioMax);
    if (limited != ratio)
    {
        ratio = limited;
        engines.setRatio (ratio);
    }
}

void BandCompressor::setMakeup (double dB) { controls.setMakeup (clampValue (dB, kMakeupMin, kMakeupMax)); }
void BandCompressor::setParallel (double amount) { controls.setParallel (clampValue (amount, 0.0, 1.0)); }

void BandCompressor::setSoft (bool on)
{
    if (soft.request (on))
        ramp.requestChange();
}

void BandCompressor::setPostCompressor (bool on)
{
    if (postCompressor.request (on))
        ramp.requestChange();
}

void BandCompressor::setLink (bool on)
{
    if (link.request (on))
        ramp.requestChange();
}

void BandCompressor::setNoise (bool on)
{
    // Only the target changes here. processSample glides the hiss level and sends each step.
    hissLevel.setTarget (on ? 1.0 : 0.0);
}

// With attackFollowsKnee, the attack is scaled by the soft or hard factor and clamped to
// kAttackMin–kMappedAttackMax. This reads soft.current, so a pending knee change is not counted
// until applyPending sends the attack again.
void BandCompressor::sendAttack()
{
    double engineAttack = attackMs;
    if (config.attackFollowsKnee)
        engineAttack = clampValue (attackMs * (soft.current ? kSoftAttackScale : kHardAttackScale), kAttackMin, kMappedAttackMax);
    engines.setAttack (engineAttack);
}

// The engine's corner is half the crossover, capped by the config limit. For example, 6000 Hz
// gives 3000 Hz unless the cap is lower.
double BandCompressor::engineCorner (double crossoverHz) const
{
    return std::min (0.5 * crossoverHz, config.cornerLimitHz);
}

void BandCompressor::retuneFilters (double crossoverHz)
{
    sidechainLeft.setup (config.highBand, crossoverHz, sampleRate);
    sidechainRight.setup (config.highBand, crossoverHz, sampleRate);
    // The shelf frequency is held within 10 Hz and 0.45 of the rate, which is 21600 Hz at 48 kHz.
    // The shelves keep their currently written gain.
    const double shelfHz = clampValue (crossoverHz, 10.0, 0.45 * sampleRate);
    const int shelfType = config.highBand ? ShelfFilter::highShelf : ShelfFilter::lowShelf;
    shelfLeft.setup (shelfType, shelfHz, writtenGainLeft, kShelfQ, sampleRate);
    shelfRight.setup (shelfType, shelfHz, writtenGainRight, kShelfQ, sampleRate);
    engines.setSidechainCorner (engineCorner (crossoverHz));
}

// The model and post-compressor only switch here, since the model is read on every sample. A knee
// change is sent with its attack, and a link change is sent on.
void BandCompressor::applyPending()
{
    model.apply();
    if (soft.apply())
    {
        engines.setSoft (soft.current);
        sendAttack(); // the attack mapping may depend on the knee
    }
    postCompressor.apply();
    if (link.apply())
        engines.setLink (link.current);
}

void BandCompressor::processSample (double& left, double& right)
{
    // The glides advance first each sample, so retuned filters, a new threshold and pending
    // changes already apply to this sample.
    controls.advanceMix();
    if (controls.advanceCrossover())
        retuneFilters (controls.crossover());
    if (controls.advanceThreshold())
        engines.setThreshold (controls.threshold());
    if (ramp.advance())
        applyPending();
    if (hissLevel.isRamping())
        engines.setHissLevel (hissLevel.next());

    const double inLeft = left, inRight = right;
    const double wet = ramp.value();

    // The engine hears only the band; its own audio output is not used.
    const int active = model.current;
    // The model named maney gets its own level into the sidechain.
    const double level = active == CompressorEngineSet::maney ? config.maneyEngineLevel : config.engineLevel;
    double sideLeft = sidechainLeft.process (inLeft) * level;
    double sideRight = sidechainRight.process (inRight) * level;
    const double g = engines.process (active, CompressorControls::railFactor (supply, kRailDepth), sideLeft, sideRight);
    gainReductionLeft = engines.gainReductionLeftDb (active);
    gainReductionRight = engines.gainReductionRightDb (active);
    gainReduction = g;

    // The running reduction average becomes the automatic makeup only when autoGain is set.
    const double average = controls.trackReduction (g);
    const double autoMakeup = autoGain ? average : 0.0;
    const double makeup = controls.makeup();
    const double parallel = controls.parallel();

    // The band gain glides (10 ms); the shelves are retuned only on audible moves.
    if (link.current)
    {
        // Target band gain = (auto makeup + makeup − reduction) · parallel. For example, 6 dB
        // reduction, 2 dB makeup and parallel 0.5 give −2 dB, which the band gain approaches a
        // little each sample.
        bandGainLeft += ((autoMakeup + makeup - g) * parallel - bandGainLeft) * bandGainCoefficient;
        bandGainRight = bandGainLeft;
    }
    else
    {
        bandGainLeft += ((autoMakeup + makeup - gainReductionLeft) * parallel - bandGainLeft) * bandGainCoefficient;
        bandGainRight += ((autoMakeup + makeup - gainReductionRight) * parallel - bandGainRight) * bandGainCoefficient;
    }
    const double limitedLeft = clampValue (bandGainLeft, -ShelfFilter::kMaxGainDb, ShelfFilter::kMaxGainDb);
    const double limitedRight = clampValue (bandGainRight, -ShelfFilter::kMaxGainDb, ShelfFilter::kMaxGainDb);
    // Shelves are recomputed only when the clamped gain has moved more than kShelfStepDb from the
    // last written value, which keeps coefficient updates rare.
    if (std::abs (limitedLeft - writtenGainLeft) > kShelfStepDb)
    {
        writtenGainLeft = limitedLeft;
        shelfLeft.setGain (writtenGainLeft);
    }
    if (std::abs (limitedRight - writtenGainRight) > kShelfStepDb)
    {
        writtenGainRight = limitedRight;
        shelfRight.setGain (writtenGainRight);
    }

    // The shelves filter the raw input, not the sidechain, and the wet value blends them with the
    // dry input.
    const double shelvedLeft = shelfLeft.process (inLeft);
    const double shelvedRight = shelfRight.process (inRight);
    left = (1.0 - wet) * inLeft + wet * shelvedLeft;
    right = (1.0 - wet) * inRight + wet * shelvedRight;

    // Load goes to the supply only when one is set and wet is above zero. It grows with both
    // reductions, an idle amount and the input level, all scaled by wet. The second argument
    // carries the signed input sum.
    if (supply != nullptr && wet > 0.0)
    {
        const double load = wet * ((std::abs (gainReductionLeft) + std::abs (gainReductionRight)) * config.loadPerReductionDb
                                   + config.loadIdle + (std::abs (inLeft) + std::abs (inRight)) * config.loadPerLevel);
        supply->addLoad (load, wet * config.loadPerLevel * (inLeft + inRight));
    }
}
} // namespace orvane::circuits
