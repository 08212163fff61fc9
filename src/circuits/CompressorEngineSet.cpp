/*
 * Fans every setting out to the four engines through forEach, so each holds the same settings
 * whichever one is selected. Reduction queries are answered from the engine a model index picks.
 * Audio-output use is the one setting sent only to the SLL, Nevy and Amok engines.
 */
#include "CompressorEngineSet.h"

namespace orvane::circuits
{
void CompressorEngineSet::prepare (double rate)
{
    // Every engine is prepared, not just the selected one, so an engine switched in later already
    // runs at this rate.
    forEach ([rate] (auto& e) { e.prepare (rate); });
}

void CompressorEngineSet::reset()
{
    forEach ([] (auto& e) { e.reset(); });
}

// Each engine gets the same seed, owner constant and amount, copied into the lambda by value.
void CompressorEngineSet::setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount)
{
    forEach ([=] (auto& e) { e.setTolerance (seed, ownerConstant, amount); });
}

void CompressorEngineSet::setThreshold (double dB)
{
    forEach ([dB] (auto& e) { e.setThreshold (dB); });
}

void CompressorEngineSet::setRatio (double ratio)
{
    forEach ([ratio] (auto& e) { e.setRatio (ratio); });
}

void CompressorEngineSet::setAttack (double ms)
{
    forEach ([ms] (auto& e) { e.setAttack (ms); });
}

void CompressorEngineSet::setRelease (double ms)
{
    forEach ([ms] (auto& e) { e.setRelease (ms); });
}

void CompressorEngineSet::setSidechainCorner (double hz)
{
    forEach ([hz] (auto& e) { e.setSidechainCorner (hz); });
}

void CompressorEngineSet::setSoft (bool on)
{
    forEach ([on] (auto& e) { e.setSoft (on); });
}

void CompressorEngineSet::setLink (bool on)
{
    forEach ([on] (auto& e) { e.setLink (on); });
}

void CompressorEngineSet::setHiss (bool on)
{
    forEach ([on] (auto& e) { e.setHiss (on); });
}

void CompressorEngineSet::setHissLevel (double level)
{
    forEach ([level] (auto& e) { e.setHissLevel (level); });
}

void CompressorEngineSet::setAudioOutputUsed (bool used)
{
    // The Maney engine is left out here; its audio path always runs because it feeds its detector.
    sllEngine.setAudioOutputUsed (used);
    nevyEngine.setAudioOutputUsed (used);
    amokEngine.setAudioOutputUsed (used);
}

void CompressorEngineSet::setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth)
{
    forEach ([=] (auto& e) { e.setAge (hissScale, sagOffset, evenOrder, wobbleDepth); });
}

// Any model index other than 1 to 3, including negatives, reads the SLL engine, as process does.
double CompressorEngineSet::gainReductionLeftDb (int model) const noexcept
{
    switch (model)
    {
        case nevy: return nevyEngine.gainReductionLeftDb();
        case amok: return amokEngine.gainReductionLeftDb();
        case maney: return maneyEngine.gainReductionLeftDb();
        default: return sllEngine.gainReductionLeftDb();
    }
}

// Same fallback as the left channel: any unknown model reads the SLL engine.
double CompressorEngineSet::gainReductionRightDb (int model) const noexcept
{
    switch (model)
    {
        case nevy: return nevyEngine.gainReductionRightDb();
        case amok: return amokEngine.gainReductionRightDb();
        case maney: return maneyEngine.gainReductionRightDb();
        default: return sllEngine.gainReductionRightDb();
    }
}
} // namespace orvane::circuits
