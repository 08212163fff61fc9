#pragma once

#include "EnableRamp.h"
#include "NoiseSource.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Mid/side width and "space" with a mono-summed low end. The side signal is scaled,
// given a presence bell at 3 kHz, high-passed so the bass stays mono, and - in
// proportion to the width amount - passed through a modelled amplifying element
// whose 1.4-power law adds gentle even-order colour and, with noise on, a little
// level-dependent hiss.
class WidthStage
{
public:
    static constexpr double kMaxPercent = 100.0;
    static constexpr double kMinMonoSumHz = 20.0;
    static constexpr double kMaxMonoSumHz = 200.0;
    static constexpr double kDefaultMonoSumHz = 100.0;
    static constexpr double kMaxWidthSpaceProduct = 0.1; // both widened: keep the side from running away
    static constexpr double kSpaceRangeDb = 3.0;
    static constexpr double kSpaceBellHz = 3000.0;
    static constexpr double kSpaceBellQ = 0.7;
    static constexpr double kNominalBias = 0.15;
    static constexpr double kPinkShare = 0.9;
    static constexpr double kNoiseLevelAt48k = 1.7320508075688771e-6;
    static constexpr double kMaxNoiseGain = 10.0;

    WidthStage() { prepare (48000.0); }

    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setWidth (double percent);
    void setSpace (double percent);
    void setMonoSum (double hz);
    void setNoise (bool on);
    void setNoiseGain (double gain);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);

    void processSample (double& left, double& right);

    // Introspection for tests and metering.
    double getSideGain() const noexcept { return sideGain; }
    double getColourAmount() const noexcept { return colour; }
    double getSpaceGainDb() const noexcept { return spaceGainDb; }
    double getBias() const noexcept { return bias; }
    double getDriveTrim() const noexcept { return driveTrim; }
    double getMix() const noexcept { return ramp.value(); }
    double getAutoGain() const noexcept { return autoGainGain; }

private:
    // Collector current of the colour element for input u (bias plus drive).
    static double elementCurrent (double u) noexcept;
    static double elementSlope (double u) noexcept;

    void updateDerivedTargets() noexcept;
    void updateMonoSumCoefficient() noexcept;
    void updateBell() noexcept;
    double supplyFactor() const noexcept;

    EnableRamp ramp;
    PowerSupplyModel* supply = nullptr;
    double sampleRate = 48000.0;
    double glideCoef = 0.0;

    // controls, their glides and the values last turned into targets
    double widthTarget = 0.0, spaceTarget = 0.0;
    double width = 0.0, space = 0.0;
    double widthUsed = 0.0, spaceUsed = 0.0;
    double monoSumTarget = kDefaultMonoSumHz, monoSum = kDefaultMonoSumHz, monoSumUsed = kDefaultMonoSumHz;

    double sideGainTarget = 1.0, colourTarget = 0.0, spaceGainTarget = 0.0;
    double sideGain = 1.0, colour = 0.0, spaceGainDb = 0.0;

    // mono-sum high-pass of the side signal
    double monoSumCoef = 0.0, monoSumState = 0.0;

    // space bell, transposed direct form II
    double bellB0 = 1.0, bellB1 = 0.0, bellB2 = 0.0, bellA1 = 0.0, bellA2 = 0.0;
    double bellZ1 = 0.0, bellZ2 = 0.0;
    double bellGainUsed = 0.0;
    bool bellActive = false;

    // colour element
    double bias = kNominalBias, driveTrim = 1.0;
    double quiescent = 0.0, smallSignalSlope = 1.0;
    double dcCoef = 0.0, dcState = 0.0;

    // hiss
    NoiseSource noise;
    bool noiseOn = false;
    double noiseGain = 1.0;
    double noiseLevel = kNoiseLevelAt48k;

    // automatic gain
    bool autoGain = false;
    double autoGainCoef = 0.0, inputEnvelope = 0.0, outputEnvelope = 0.0, autoGainGain = 1.0;

    int holdSamples = 0;
};
} // namespace orvane::circuits
