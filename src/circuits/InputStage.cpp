#include "InputStage.h"

#include "FastMath.h"

namespace orvane::circuits
{
void InputStage::prepare (double rate, int maximumBlockLength)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    const auto size = static_cast<size_t> (maximumBlockLength < 1 ? 1 : maximumBlockLength);
    loads.assign (size, 0.0);
    signedLoads.assign (size, 0.0);
    ramp.prepare (sampleRate);
}
void InputStage::reset() { ramp.reset(); }
void InputStage::setTolerance (std::uint64_t, double) {}
void InputStage::setCircuit (int c) { circuit = clampValue (c, 0, 2); }
void InputStage::setTrueRail (int mode) { trueRail = clampValue (mode, 0, 2); }
void InputStage::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void InputStage::setNoise (bool on) { noise = on; }
void InputStage::setDrive (double percent) { drive = clampValue (percent, 0.0, 200.0) / 100.0; }
void InputStage::setInternalOversampling (int index) { internalOversampling = clampValue (index, 1, 4); }
void InputStage::bypassInternalOversampling() {}
void InputStage::setAge (double, double, double, double, double) {}
void InputStage::processBlock (double*, double*, int) {}
int InputStage::latency() const { return 0; }
} // namespace orvane::circuits
