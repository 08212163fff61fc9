#include "SubCompressor.h"

namespace orvane::circuits
{
void SubCompressor::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void SubCompressor::reset()
{
    postCompressor.apply();
    ramp.reset();
}
void SubCompressor::setTolerance (std::uint64_t, double) {}
void SubCompressor::setModel (int) {}
void SubCompressor::setThreshold (double) {}
void SubCompressor::setCrossover (double) {}
void SubCompressor::setAttack (double) {}
void SubCompressor::setRelease (double) {}
void SubCompressor::setRatio (double) {}
void SubCompressor::setMakeup (double) {}
void SubCompressor::setParallel (double) {}
void SubCompressor::setSoft (bool) {}
void SubCompressor::setPostCompressor (bool on) { if (postCompressor.request (on)) ramp.requestChange(); }
void SubCompressor::setLink (bool) {}
void SubCompressor::setNoise (bool) {}
void SubCompressor::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void SubCompressor::setAutoGain (bool) {}
void SubCompressor::setAge (double, double, double, double) {}
void SubCompressor::processSample (double&, double&)
{
    if (ramp.advance())
        postCompressor.apply();
}
} // namespace orvane::circuits
