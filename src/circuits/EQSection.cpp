#include "EQSection.h"

namespace orvane::circuits
{
void EQSection::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void EQSection::reset()
{
    preCompressor.apply();
    ramp.reset();
}
void EQSection::setModel (int) {}
void EQSection::setHighFrequency (double) {}
void EQSection::setMidFrequency (double) {}
void EQSection::setMidLowFrequency (double) {}
void EQSection::setLowFrequency (double) {}
void EQSection::setHighGain (double) {}
void EQSection::setMidGain (double) {}
void EQSection::setMidLowGain (double) {}
void EQSection::setLowGain (double) {}
void EQSection::setSharp (bool) {}
void EQSection::setPreCompressor (bool on) { if (preCompressor.request (on)) ramp.requestChange(); }
void EQSection::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void EQSection::setAutoGain (bool) {}
void EQSection::setTolerance (std::uint64_t, double) {}
void EQSection::processSample (double&, double&)
{
    if (ramp.advance())
        preCompressor.apply();
}
} // namespace orvane::circuits
