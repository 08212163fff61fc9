#pragma once

#include "PinkFilter.h"
#include "SplitMix64.h"

#include <array>
#include <cstdint>

namespace orvane::circuits
{
// Slow thermal state of the unit: warm-up after power-on and heating by programme
// level, plus a small per-channel wander (a shared and a per-channel 1/f part, one
// new value every five seconds, interpolated in between) that the input stage reads.
class ThermalDrift
{
public:
    static constexpr double kStepSeconds = 5.0;

    ThermalDrift();

    // Keeps the position in time when the rate changes.
    void prepare (double sampleRate);
    // Restarts the wander from this unit's streams and catches up to the present step.
    void setSeed (std::uint64_t unitSeed);
    void setEnabled (bool on) { enabled = on; }

    // Once per processed block, after the chain.
    void advance (int samples);
    // Mean square of the block entering the unit.
    void feed (double meanSquare, int samples);

    // Drift of one channel (0 left, 1 right) at a sample offset from the present
    // position, roughly -1..1.
    double value (int channel, int sampleOffset) const;
    double warmUp() const { return warmUpValue; }
    double heat() const { return heatValue; }
    long long stepIndex() const { return step; }

private:
    void seedStreams();
    void takeStep();
    void catchUp();

    bool enabled = true;
    double sampleRate = 48000.0;
    std::uint64_t seed = 0;
    std::array<SplitMix64, 3> streams {}; // shared, left, right
    std::array<PinkFilter, 3> pink {};
    double elapsed = 0.0; // samples since start
    long long step = -1;
    std::array<double, 2> previous {}, current {};
    double warmUpValue = 0.0, heatValue = 0.0;
    double warmUpCoefficient = 0.0, heatCoefficient = 0.0;
};
} // namespace orvane::circuits
