#include "HFSoftClipper.h"

namespace orvane::circuits
{
void HFSoftClipper::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void HFSoftClipper::reset()
{
    postCompressor.apply();
    ramp.reset();
}
void HFSoftClipper::setTolerance (std::uint64_t, double) {}
void HFSoftClipper::setModel (int) {}
void HFSoftClipper::setThreshold (double) {}
void HFSoftClipper::setCrossover (double) {}
void HFSoftClipper::setMakeup (double) {}
void HFSoftClipper::setParallel (double) {}
void HFSoftClipper::setSoft (bool) {}
void HFSoftClipper::setPostCompressor (bool on) { if (postCompressor.request (on)) ramp.requestChange(); }
void HFSoftClipper::setLink (bool) {}
void HFSoftClipper::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void HFSoftClipper::setAutoGain (bool) {}
void HFSoftClipper::processSample (double&, double&)
{
    if (ramp.advance())
        postCompressor.apply();
}
} // namespace orvane::circuits
