#include "SubCompressor.h"

#include <limits>

namespace orvane::circuits
{
const BandCompressor::Config SubCompressor::kConfig {
    false,                                   // low-pass sidechain, low shelf
    100.0, 30.0, 300.0, 3.0,                 // default crossover, attack, release, ratio
    40.0, 250.0,                             // crossover range
    2.2387211385683394, 2.2387211385683394, // +7 dB into every engine
    false,                                   // attack independent of the knee
    std::numeric_limits<double>::infinity(), // engine corner = half the crossover
    0.015, 0.008, 0.006,                     // supply load per dB reduction, idle, per level
    20913,
};
} // namespace orvane::circuits
