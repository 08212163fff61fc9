#include "WidthStage.h"

namespace orvane::circuits
{
void WidthStage::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void WidthStage::reset() { ramp.reset(); }
void WidthStage::setTolerance (std::uint64_t, double) {}
void WidthStage::setWidth (double) {}
void WidthStage::setSpace (double) {}
void WidthStage::setMonoSum (double) {}
void WidthStage::setNoise (bool) {}
void WidthStage::setNoiseGain (double) {}
void WidthStage::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void WidthStage::setAutoGain (bool) {}
void WidthStage::processSample (double&, double&) { ramp.advance(); }
} // namespace orvane::circuits
