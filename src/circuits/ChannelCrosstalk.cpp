#include "ChannelCrosstalk.h"

namespace orvane::circuits
{
void ChannelCrosstalk::prepare (double rate) { sampleRate = rate < 1000.0 ? 1000.0 : rate; }
void ChannelCrosstalk::reset() {}
void ChannelCrosstalk::setCircuit (int c) { circuit = c; }
void ChannelCrosstalk::setAge (double factor) { ageFactor = factor; }
void ChannelCrosstalk::setSupplyLevel (double) {}
void ChannelCrosstalk::processSample (double&, double&) {}
} // namespace orvane::circuits
