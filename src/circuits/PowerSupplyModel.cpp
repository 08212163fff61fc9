#include "PowerSupplyModel.h"

namespace orvane::circuits
{
void PowerSupplyModel::prepare (double rate) { sampleRate = rate < 1000.0 ? 1000.0 : rate; }
void PowerSupplyModel::reset() { railPositive = nominalRail; coupling = 0.0; pendingTotal = pendingSigned = 0.0; }
void PowerSupplyModel::setCircuit (int circuitIndex) { circuit = circuitIndex; }
void PowerSupplyModel::setMains60 (bool on) { mains60 = on; }
void PowerSupplyModel::setSeed (std::uint64_t unitSeed) { seed = unitSeed; }
void PowerSupplyModel::advance() { pendingTotal = pendingSigned = 0.0; }
} // namespace orvane::circuits
