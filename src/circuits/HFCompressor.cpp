#include "HFCompressor.h"

namespace orvane::circuits
{
void HFCompressor::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void HFCompressor::reset()
{
    postCompressor.apply();
    ramp.reset();
}
void HFCompressor::setTolerance (std::uint64_t, double) {}
void HFCompressor::setModel (int) {}
void HFCompressor::setThreshold (double) {}
void HFCompressor::setCrossover (double) {}
void HFCompressor::setAttack (double) {}
void HFCompressor::setRelease (double) {}
void HFCompressor::setRatio (double) {}
void HFCompressor::setMakeup (double) {}
void HFCompressor::setParallel (double) {}
void HFCompressor::setSoft (bool) {}
void HFCompressor::setPostCompressor (bool on) { if (postCompressor.request (on)) ramp.requestChange(); }
void HFCompressor::setLink (bool) {}
void HFCompressor::setNoise (bool) {}
void HFCompressor::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void HFCompressor::setAutoGain (bool) {}
void HFCompressor::setAge (double, double, double, double) {}
void HFCompressor::processSample (double&, double&)
{
    if (ramp.advance())
        postCompressor.apply();
}
} // namespace orvane::circuits
