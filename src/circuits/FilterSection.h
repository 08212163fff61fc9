#pragma once

#include "EnableRamp.h"
#include "FourPoleCutFilter.h"
#include "TwoPoleCutFilter.h"

namespace orvane::circuits
{
// High- and low-cut filters in four circuit flavours, placed before or after the
// input transformer. Three flavours share a second-order circuit with their own
// low-cut resonance; "SllAmok" is a fourth-order cascade. Both cuts fade out of the
// signal near the ends of their ranges, so the extreme settings are transparent.
class FilterSection
{
public:
    enum Model : int
    {
        pultey = 0,
        maney = 1,
        sllAmok = 2,
        nevy = 3
    };

    static constexpr double kMinHighCutHz = 4000.0;
    static constexpr double kMaxHighCutHz = 22000.0;
    static constexpr double kMinLowCutHz = 15.0;
    static constexpr double kMaxLowCutHz = 200.0;
    static constexpr double kCutoffGlidePerSecond = 16.666666666666668; // 60 ms
    static constexpr double kMakeupGlidePerSecond = 2.0;                // 0.5 s
    static constexpr double kMaxMakeupDb = 4.0;

    FilterSection() { prepare (48000.0); }

    void prepare (double sampleRate);
    void reset();
    void setModel (int model);
    void setHighCut (double hz);
    void setLowCut (double hz);
    void setSharp (bool on);
    void setPreTX (bool on);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    bool isPreTX() const { return preTX.current; }

    void processSample (double& left, double& right);

    // Introspection for tests and metering.
    int getModel() const noexcept { return model.current; }
    bool isSharp() const noexcept { return sharp.current; }
    double getLowCutEngage() const noexcept { return lowCutEngage (lowCut); }
    double getHighCutEngage() const noexcept { return highCutEngage (highCut); }
    double getMakeup() const noexcept { return makeup; }
    double getRamp() const noexcept { return ramp.value(); }

    // How much a cut eats into the programme and so how much level auto-gain restores.
    static double makeupGainDb (double lowCutHz, double highCutHz) noexcept;
    // 0 (bypassed) at and below 12 Hz, 1 (fully in) from 20 Hz.
    static double lowCutEngage (double lowCutHz) noexcept;
    // 0 (bypassed) from 21.5 kHz, 1 (fully in) at and below 20 kHz, a smooth step between.
    static double highCutEngage (double highCutHz) noexcept;

private:
    struct QPair
    {
        double normal, sharp;
    };
    static QPair lowCutQ (int model) noexcept;
    void applyPending() noexcept;
    void updateMakeupTarget() noexcept;

    TwoPoleCutFilter twoPoleL, twoPoleR;
    FourPoleCutFilter fourPoleL, fourPoleR;
    EnableRamp ramp;
    Deferred<int> model;
    Deferred<bool> sharp;
    Deferred<bool> preTX;

    double sampleRate = 48000.0;
    double highCutTarget = kMaxHighCutHz;
    double lowCutTarget = kMinLowCutHz;
    double highCut = kMaxHighCutHz;
    double lowCut = kMinLowCutHz;
    double smoothCoef = 0.0;
    bool autoGain = false;
    double makeup = 1.0;
    double makeupCoef = 0.0;

    // cutoffs the makeup target was last derived from, and that target as a factor
    double makeupLowCut = -1.0;
    double makeupHighCut = -1.0;
    double makeupGain = 1.0;
};
} // namespace orvane::circuits
