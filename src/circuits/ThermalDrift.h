#pragma once

#include <cstdint>

namespace orvane::circuits
{
// Slow thermal state of the unit: warm-up after power-on and heating by programme
// level, plus small per-channel wander that the input stage reads.
class ThermalDrift
{
public:
    void prepare (double sampleRate);
    void setSeed (std::uint64_t unitSeed);
    void advance (int samples);
    void feed (double meanSquare, int samples);
    double value (int channel, int sampleOffset) const;
    double warmUp() const { return warmUpValue; }
    double heat() const { return heatValue; }

private:
    double sampleRate = 48000.0;
    double warmUpValue = 0.0;
    double heatValue = 0.0;
    std::uint64_t seed = 0;
};
} // namespace orvane::circuits
