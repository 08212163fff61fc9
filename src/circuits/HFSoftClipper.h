#pragma once

#include "EnableRamp.h"
#include "GainComputer.h"

#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// Soft clipper acting on the band above the crossover (Tube and DPX curves).
//
// The band above the crossover is split off only to measure how hard a clipper
// would have to work on it. That reduction, scaled by the parallel amount and
// offset by the make-up, drives a high shelf at the crossover on the full-band
// signal: the clipped band itself never reaches the output.
class HFSoftClipper
{
public:
    enum Model
    {
        tube = 0,
        dpx = 1
    };

    HFSoftClipper();

    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }
    void setModel (int model);
    void setThreshold (double dB);
    void setCrossover (double hz);
    void setMakeup (double dB);
    void setParallel (double amount);
    void setSoft (bool on);
    void setPostCompressor (bool on);
    void setLink (bool on);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    bool isPostCompressor() const { return postCompressor.current; }

    // Applied (not pending) switch positions.
    int getModel() const { return model.current; }
    bool isLinked() const { return link.current; }
    bool isSoft() const { return soft.current; }

    void processSample (double& left, double& right);

    // Gain reduction of the high band in dB, positive while reducing.
    double gainReductionDb() const { return gainReduction; }
    double gainReductionLeftDb() const { return gainReductionLeft; }
    double gainReductionRightDb() const { return gainReductionRight; }

private:
    // Audio EQ Cookbook biquad, direct form I.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        void setHighPass (double hz, double q, double sampleRate) noexcept;
        void setHighShelf (double hz, double q, double gainDb, double sampleRate) noexcept;
        void clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }

        double process (double x) noexcept
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Valve-style curve: a fixed soft-knee compressor on the band level, shifted by
    // the threshold control.
    class TubeModel
    {
    public:
        static constexpr double kThresholdDb = -4.0;
        static constexpr double kRatio = 5.4;
        static constexpr double kKneeDb = 7.0;
        static constexpr double kThresholdShift = 2.5; // dB of level shift per dB of threshold
        static constexpr double kMaxReductionDb = 10.4;

        TubeModel();
        void setThreshold (double dB) noexcept { thresholdDb = dB; }

        // Reduction in dB for a smoothed band power (scaled by m to compare a single
        // channel with the linked sum of two).
        double reduction (double bandPower, double m) const noexcept;

    private:
        GainComputer curve;
        double thresholdDb = -6.0;
    };

    // Fast stereo-linked peak limiter with a touch of even-order colour; the band
    // power it removes tells how hard the band is being clipped.
    class DpxModel
    {
    public:
        static constexpr double kAttackMs = 0.05;
        static constexpr double kReleaseMs = 50.0;
        static constexpr double kThresholdOffsetDb = -10.0;
        static constexpr double kMinThresholdDb = -42.0;
        static constexpr double kMaxThresholdDb = 6.0;
        static constexpr double kRatio = 50.0;
        static constexpr double kKneeDb = 3.0;
        static constexpr double kGlideRate = 3333.3333333333335; // 0.3 ms
        static constexpr double kEvenOrder = 0.016;

        DpxModel();
        void prepare (double sampleRate) noexcept;
        void reset() noexcept;
        void setThreshold (double dB) noexcept;
        void process (double& left, double& right) noexcept;
        double currentReductionDb() const noexcept { return reductionDb; }

    private:
        double attack = 1.0, release = 1.0, glide = 1.0;
        double followerLeft = 0.0, followerRight = 0.0;
        double reductionDb = 0.0;
        GainComputer curve;
    };

    void retuneFilters() noexcept;
    void applyPending() noexcept;
    void passThresholdToModels() noexcept;
    double supplyFactor() const noexcept;
    double smoothReduction (double current, double target) const noexcept;

    // control ranges and fixed circuit values
    static constexpr double kMinThresholdDb = -18.0, kMaxThresholdDb = 6.0;
    static constexpr double kOffThresholdDb = 5.9; // at or above: the clipper never engages
    static constexpr double kMinCrossoverHz = 6000.0, kMaxCrossoverHz = 20000.0;
    static constexpr double kMaxMakeupDb = 12.0;
    static constexpr double kBandQ = 0.7071067811865475;
    static constexpr double kShelfQ = 0.7071;
    static constexpr double kBandGain = 1.1220184543019633; // +1 dB into the detector
    static constexpr double kMaxShelfDb = 24.0;
    static constexpr double kCrossoverStepHz = 1.0;
    static constexpr double kThresholdStepDb = 0.05;
    static constexpr double kShelfStepDb = 0.05;
    static constexpr double kLoadPerDb = 0.0075, kIdleLoad = 0.005;

    // smoothing rates (1/time constant in seconds)
    static constexpr double kMakeupRate = 33.333333333333336; // 30 ms
    static constexpr double kCrossoverRate = 50.0;            // 20 ms
    static constexpr double kThresholdRate = 200.0;           // 5 ms
    static constexpr double kPowerRate = 200.0;               // 5 ms
    static constexpr double kAttackRate = 1000.0;             // 1 ms
    static constexpr double kReleaseRate = 2.5;               // 400 ms
    static constexpr double kShelfRate = 100.0;               // 10 ms
    static constexpr double kSlowAverageRate = 0.16666666666666666; // 6 s

    EnableRamp ramp;
    Deferred<int> model;
    Deferred<bool> soft;
    Deferred<bool> postCompressor;
    Deferred<bool> link;
    bool autoGain = false;

    PowerSupplyModel* supply = nullptr;
    double sampleRate = 48000.0;

    TubeModel tubeModel;
    DpxModel dpxModel;
    Biquad bandLeft, bandRight, shelfLeft, shelfRight;

    double thresholdTarget = -6.0, thresholdSmoothed = -6.0, thresholdPassed = -6.0;
    double crossoverTarget = 8000.0, crossoverSmoothed = 8000.0, crossoverApplied = 8000.0;
    double makeupTarget = 0.0, makeupSmoothed = 0.0;
    double parallelTarget = 0.5, parallelSmoothed = 0.5;

    double kMakeup = 0.0, kCrossover = 0.0, kThreshold = 0.0, kPower = 0.0;
    double kAttack = 0.0, kRelease = 0.0, kShelf = 0.0, kSlow = 0.0;

    double bandPowerLeft = 0.0, bandPowerRight = 0.0;
    double clipPowerLeft = 0.0, clipPowerRight = 0.0;
    double gainReduction = 0.0, gainReductionLeft = 0.0, gainReductionRight = 0.0;
    double slowAverage = 0.0;
    double shelfTargetLeft = 0.0, shelfTargetRight = 0.0;
    double shelfAppliedLeft = 0.0, shelfAppliedRight = 0.0;
};
} // namespace orvane::circuits
