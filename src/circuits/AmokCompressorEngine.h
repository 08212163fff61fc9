#pragma once

#include "EnvelopeDetector.h"
#include "GainCell.h"
#include "GainComputer.h"
#include "SidechainHighpass.h"

#include <cstdint>

namespace orvane::circuits
{
// Model 2: a program-dependent RMS compressor with a built-in peak limiter. A fast
// and a slow RMS detector blend into the compressor's level, a peak detector feeds a
// 20:1 limiter 6 dB above the threshold, the larger reduction wins. The signal is
// bent slightly ahead of a gain cell.
class AmokCompressorEngine
{
public:
    static constexpr std::uint64_t kToleranceConstant = 42764;
    static constexpr double kMinAttackMs = 0.5, kMaxAttackMs = 100.0;
    static constexpr double kMinReleaseMs = 50.0, kMaxReleaseMs = 2000.0;
    static constexpr double kDetectorAttackScale = 1.4;
    static constexpr double kFastReleaseScale = 0.5;
    static constexpr double kSlowReleaseScale = 1.8;
    static constexpr double kSoftKneeDb = 8.0, kHardKneeDb = 3.0;
    static constexpr double kRatioAfterPrepare = 4.0;
    static constexpr double kRmsWindowMs = 100.0;
    static constexpr double kDefaultAttackMs = 10.0;
    static constexpr double kDefaultFastReleaseMs = 150.0;
    static constexpr double kDefaultSlowReleaseMs = 540.0;
    static constexpr double kLimiterAttackMs = 0.197;
    static constexpr double kLimiterReleaseMs = 80.0;
    static constexpr double kLimiterOffsetDb = 6.0;
    static constexpr double kLimiterRatio = 20.0;
    static constexpr double kSlowWeight = 0.6, kFastWeight = 0.4;

    AmokCompressorEngine();

    void prepare (double sampleRate);
    void reset();
    void setTolerance (std::uint64_t seed, std::uint64_t ownerConstant, double amount);
    void setThreshold (double dB);
    void setRatio (double ratio);
    void setAttack (double ms);
    void setRelease (double ms);
    void setSidechainCorner (double hz);
    void setSoft (bool on);
    void setLink (bool on) { linked = on; }
    void setHiss (bool on);
    void setHissLevel (double level);
    void setLimiter (bool on) { limiter = on; }
    bool isLimiterOn() const { return limiter; }
    void setRailFactor (double factor) { railFactor = factor; }
    // Off when the owner only reads the reductions: the audio path is then skipped.
    void setAudioOutputUsed (bool used) { audioOutputUsed = used; }
    // hiss scale, rail-sag offset, even-order amount, wobble depth
    void setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth);

    double process (double& left, double& right);

    double gainReductionDb() const { return reduction; }
    double gainReductionLeftDb() const { return reductionLeft; }
    double gainReductionRightDb() const { return reductionRight; }

private:
    void updateSmoothing();
    double choose (double level, double peak) const noexcept;
    double colour (double x, double g) const noexcept;

    double sampleRate = 48000.0;
    SidechainHighpass highpassLeft, highpassRight;
    EnvelopeDetector fastLeft, fastRight, slowLeft, slowRight, limitLeft, limitRight;
    GainComputer computer, limiterCurve;
    GainCell cellLeft { 0 }, cellRight { 0 };
    double attackMs = 10.0, releaseMs = 200.0;
    double smoothing = 1.0;
    double smoothedLeft = 0.0, smoothedRight = 0.0;
    double reduction = 0.0, reductionLeft = 0.0, reductionRight = 0.0;
    double railFactor = 1.0;
    double sagOffset = 0.0;
    bool linked = true;
    bool audioOutputUsed = true;
    bool limiter = true;
};
} // namespace orvane::circuits
