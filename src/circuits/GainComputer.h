#pragma once

#include "FastMath.h"

#include <algorithm>

namespace orvane::circuits
{
// Static compression curve: gain reduction in dB (>= 0) for a detector level in dB,
// with a quadratic knee of width W centred on the threshold.
class GainComputer
{
public:
    static constexpr double kDefaultThresholdDb = -6.0;
    static constexpr double kDefaultRatio = 4.0;
    static constexpr double kDefaultKneeDb = 6.0;

    static constexpr double kFloorDb = -80.0;

    // Detector level in dB of a linear magnitude, never below -80 dB.
    static double levelOf (double magnitude) noexcept { return std::max (levelDb (magnitude), kFloorDb); }

    void setThreshold (double dB) noexcept { threshold = dB; }
    void setRatio (double ratio) noexcept;
    void setSoft (bool on) noexcept
    {
        soft = on;
        updateKneeScale();
    }
    void setKneeWidth (double dB) noexcept
    {
        kneeWidth = dB > 0.0 ? dB : 0.0;
        updateKneeScale();
    }

    double getThreshold() const noexcept { return threshold; }
    double getRatio() const noexcept { return ratio; }
    bool isSoft() const noexcept { return soft; }
    double getKneeWidth() const noexcept { return kneeWidth; }

    double process (double levelDb) const noexcept
    {
        const double w = soft ? kneeWidth : 0.0;
        const double over = levelDb - threshold;
        if (over < -0.5 * w)
            return 0.0;
        if (over >= 0.5 * w)
            return over * slope;
        const double intoKnee = over + 0.5 * w;
        return kneeScale * intoKnee * intoKnee * slope;
    }

private:
    // 0.5 / w of the knee in use, kept with the settings it follows
    void updateKneeScale() noexcept { kneeScale = 0.5 / (soft ? kneeWidth : 0.0); }

    double threshold = kDefaultThresholdDb;
    double ratio = kDefaultRatio;
    double slope = 1.0 - 1.0 / kDefaultRatio; // fraction of the overshoot taken away
    double kneeWidth = kDefaultKneeDb;
    bool soft = true;
    double kneeScale = 0.5 / kDefaultKneeDb;
};
} // namespace orvane::circuits
