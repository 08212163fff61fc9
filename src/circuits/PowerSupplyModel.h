#pragma once

#include <cstdint>

namespace orvane::circuits
{
// The shared power supply: every stage reports its load once per sample and reads
// back the rails, which sag, ripple and couple between channels.
class PowerSupplyModel
{
public:
    void prepare (double sampleRate);
    void reset();
    void setCircuit (int circuitIndex);
    void setMains60 (bool on);
    void setSeed (std::uint64_t unitSeed);
    void setRippleScale (double scale) { rippleScale = scale; }

    void addLoad (double load) { pendingTotal += load; }
    void addLoad (double load, double signedLoad) { pendingTotal += load; pendingSigned += signedLoad; }
    void addLoad (double left, double right, double signedLeft, double signedRight)
    {
        pendingTotal += left + right;
        pendingSigned += signedLeft + signedRight;
    }
    void addLoad2 (double left, double right) { pendingTotal += left + right; }

    void advance();

    double nominalPositiveRail() const { return nominalRail; }
    double positiveRail() const { return railPositive; }
    double positiveRailLeft() const { return railPositive; }
    double positiveRailRight() const { return railPositive; }
    double negativeRail() const { return -railPositive; }
    double railRatio() const { return railPositive / nominalRail; }
    double couplingTerm() const { return coupling; }
    double outputFactor() const { return 1.0; }

private:
    double sampleRate = 48000.0;
    double nominalRail = 15.0;
    double railPositive = 15.0;
    double coupling = 0.0;
    double rippleScale = 1.0;
    double pendingTotal = 0.0;
    double pendingSigned = 0.0;
    int circuit = -1;
    bool mains60 = false;
    std::uint64_t seed = 0;
};
} // namespace orvane::circuits
