#pragma once

#include "SplitMix64.h"

namespace orvane::circuits
{
// Optical detector of the Maney engine (one per channel): the drive lights a lamp
// whose output grows with drive^1.5, and the photo-resistor follows with separate
// attack and release lags. The engine reads the cell's state as its control level.
class OptoCell
{
public:
    static constexpr double kSensitivity = 0.00177;
    static constexpr double kDriveCeiling = 50.0;
    static constexpr double kGain = 100000.0;
    static constexpr double kSensitivityTolerance = 0.08;
    static constexpr double kGainTolerance = 0.02;
    static constexpr double kMinSensitivity = 1e-5;
    static constexpr double kMinGain = 1000.0;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept { state = 0.0; }
    void setTolerance (SplitMix64& stream, double amount) noexcept;

    double process (double drive, double attackMs, double releaseMs) noexcept;
    double value() const noexcept { return state; }

private:
    void updateCoefficients() noexcept;

    double sensitivity = kSensitivity;
    double gain = kGain;
    double sampleRate = 48000.0;
    double cachedAttackMs = -1.0, cachedReleaseMs = -1.0, cachedRate = -1.0;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double state = 0.0;
};
} // namespace orvane::circuits
