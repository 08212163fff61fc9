#include "HFCompressor.h"

namespace orvane::circuits
{
const BandCompressor::Config HFCompressor::kConfig {
    true,                                   // high-pass sidechain, high shelf
    14000.0, 3.0, 150.0, 4.0,               // default crossover, attack, release, ratio
    6000.0, 20000.0,                        // crossover range
    3.548133892335755, 3.9810717055349722, // +11 dB, +12 dB into the optical engine
    true,                                   // attack x3 with the soft knee, x0.15 hard
    400.0,                                  // engine corner at most 400 Hz
    0.0125, 0.006, 0.004,                   // supply load per dB reduction, idle, per level
    45552,
};
} // namespace orvane::circuits
