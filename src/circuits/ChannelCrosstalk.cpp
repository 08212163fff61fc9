/*
 * Sets the per-circuit leakage amounts and the supply-driven boost that processSample applies.
 * setCircuit and setAge both recompute the flat and high-frequency amounts as circuit scale ×
 * shared base × age factor. prepare fixes the low-pass coefficient that splits off the
 * high-frequency part. setSupplyLevel turns load into the gain multiplier processSample uses.
 */
#include "ChannelCrosstalk.h"

#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    struct CircuitDesign
    {
        double scale;             // how leaky the circuit's layout is
        double supplySensitivity; // dB of extra leakage per unit of supply load
    };

    // Any unknown circuit index gets scale 1 and zero supply sensitivity, so its leakage stays at
    // the bare bases and never rises with load.
    CircuitDesign designFor (int circuit) noexcept
    {
        switch (circuit)
        {
            case 0: return { 0.35, 4.0 };  // SLL
            case 1: return { 1.1, 10.0 };  // Nevy
            case 2: return { 0.7, 6.0 };   // Amok
            default: return { 1.0, 0.0 };
        }
    }
} // namespace

void ChannelCrosstalk::prepare (double rate)
{
    // At 48 kHz, 0.45 × 48000 = 21600 Hz is above 2000 Hz, so the corner stays at 2 kHz.
    sampleRate = std::max (rate, 1000.0);
    lowpassCoef = onepole::cornerCoefficient (std::min (0.45 * sampleRate, kCornerHz), sampleRate);
    updateAmounts();
}

void ChannelCrosstalk::reset()
{
    lowpassL = 0.0;
    lowpassR = 0.0;
    supplyGain = 1.0;
    lastSupplyLevel = 0.0;
}

void ChannelCrosstalk::setCircuit (int circuit)
{
    const auto design = designFor (circuit);
    circuitScale = design.scale;
    supplySensitivity = design.supplySensitivity;
    updateAmounts();
}

void ChannelCrosstalk::setAge (double factor)
{
    ageFactor = std::max (factor, 0.0);
    updateAmounts();
}

void ChannelCrosstalk::setSupplyLevel (double load)
{
    // Example: load 0.5 with sensitivity 10 gives 5 dB, which becomes a gain of about 1.78.
    const double x = clampValue (std::abs (load) * supplySensitivity, 0.0, kMaxSupplyRiseDb);
    if (std::abs (x - lastSupplyLevel) > kSupplyLevelThreshold)
    {
        lastSupplyLevel = x;
        supplyGain = fastExp (x * 0.11512925464970229); // dB to gain
    }
}

void ChannelCrosstalk::updateAmounts() noexcept
{
    flatAmount = circuitScale * kFlatBase * ageFactor;
    highFrequencyAmount = circuitScale * kHighFrequencyBase * ageFactor;
}
} // namespace orvane::circuits
