#pragma once

#include "EnvelopeDetector.h"
#include "GainCell.h"
#include "GainComputer.h"
#include "SidechainHighpass.h"

#include <cstdint>

namespace orvane::circuits
{
// Model 0: a fast VCA bus compressor. Peak detection behind a rectifier with a dead
// zone (low-level hum never reaches the detector), quick smoothing of the reduction,
// and a gain cell that colours the signal.
class SllCompressorEngine
{
public:
    static constexpr std::uint64_t kToleranceConstant = 20752;
    static constexpr double kMinAttackMs = 0.1, kMaxAttackMs = 30.0;
    static constexpr double kMinReleaseMs = 50.0, kMaxReleaseMs = 2000.0;
    static constexpr double kDetectorAttackScale = 0.442;
    static constexpr double kDetectorReleaseScale = 0.24;
    static constexpr double kSoftKneeDb = 5.0, kHardKneeDb = 1.5;
    static constexpr double kRatioAfterPrepare = 4.0;
    static constexpr double kDefaultDetectorAttackMs = 1.0;
    static constexpr double kDefaultDetectorReleaseMs = 200.0;
    static constexpr double kDeadZoneEdge = 0.015;

    SllCompressorEngine();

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
    void setRailFactor (double factor) { railFactor = factor; }
    // Off when the owner only reads the reductions: the audio path is then skipped.
    void setAudioOutputUsed (bool used) { audioOutputUsed = used; }
    // hiss scale, rail-sag offset, even-order amount, wobble depth
    void setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth);

    // Processes the pair in place; returns the larger reduction in dB.
    double process (double& left, double& right);

    double gainReductionDb() const { return reduction; }
    double gainReductionLeftDb() const { return reductionLeft; }
    double gainReductionRightDb() const { return reductionRight; }

    // Rectifier transfer: linear with an offset above the edge, square law below,
    // continuous at the edge.
    static double deadZone (double magnitude) noexcept
    {
        return magnitude >= kDeadZoneEdge ? magnitude - 0.5 * kDeadZoneEdge
                                          : magnitude * magnitude * 33.333333333333336;
    }

private:
    void updateSmoothing();

    double sampleRate = 48000.0;
    SidechainHighpass highpassLeft, highpassRight;
    EnvelopeDetector detectorLeft, detectorRight;
    GainComputer computer;
    GainCell cellLeft { 1 }, cellRight { 1 };
    double attackMs = 10.0, releaseMs = 200.0;
    double smoothing = 1.0;
    double smoothedLeft = 0.0, smoothedRight = 0.0;
    // The gain computer's reductions, worked out at the control rate; the smoothing
    // runs every sample.
    double targetLeft = 0.0, targetRight = 0.0;
    int computerInterval = 1;
    int computerCounter = 0;
    double reduction = 0.0, reductionLeft = 0.0, reductionRight = 0.0;
    double railFactor = 1.0;
    double sagOffset = 0.0;
    bool linked = true;
    bool audioOutputUsed = true;
};
} // namespace orvane::circuits
