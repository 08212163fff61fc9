#include "MainCompressor.h"

namespace orvane::circuits
{
void MainCompressor::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void MainCompressor::reset()
{
    ramp.reset();
}
void MainCompressor::setTolerance (std::uint64_t, double) {}
void MainCompressor::setModel (int) {}
void MainCompressor::setThreshold (double) {}
void MainCompressor::setCrossover (double) {}
void MainCompressor::setAttack (double) {}
void MainCompressor::setRelease (double) {}
void MainCompressor::setRatio (double) {}
void MainCompressor::setMakeup (double) {}
void MainCompressor::setParallel (double) {}
void MainCompressor::setSoft (bool) {}
void MainCompressor::setLink (bool) {}
void MainCompressor::setNoise (bool) {}
void MainCompressor::setLimiter (bool) {}
void MainCompressor::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void MainCompressor::setAutoGain (bool) {}
void MainCompressor::setAge (double, double, double, double) {}
void MainCompressor::processSample (double&, double&)
{
    ramp.advance();
}
} // namespace orvane::circuits
