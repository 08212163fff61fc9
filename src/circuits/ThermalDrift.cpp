#include "ThermalDrift.h"

namespace orvane::circuits
{
void ThermalDrift::prepare (double rate) { sampleRate = rate < 1000.0 ? 1000.0 : rate; }
void ThermalDrift::setSeed (std::uint64_t unitSeed) { seed = unitSeed; }
void ThermalDrift::advance (int) {}
void ThermalDrift::feed (double, int) {}
double ThermalDrift::value (int, int) const { return 0.0; }
} // namespace orvane::circuits
