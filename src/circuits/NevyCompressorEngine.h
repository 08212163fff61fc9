#pragma once

#include "EnvelopeDetector.h"
#include "GainComputer.h"
#include "NoiseSource.h"
#include "ReleaseHold.h"
#include "SidechainHighpass.h"

#include <cstdint>

namespace orvane::circuits
{
// Model 1: a diode-bridge style compressor. Peak detection, a reduction that bends
// over above 18 dB, a program-dependent release floor, and tanh saturation of the
// gain element that grows with the reduction, plus hiss.
class NevyCompressorEngine
{
public:
    static constexpr std::uint64_t kToleranceConstant = 0;
    static constexpr double kMinAttackMs = 1.0, kMaxAttackMs = 30.0;
    static constexpr double kMinReleaseMs = 50.0, kMaxReleaseMs = 2000.0;
    static constexpr double kDetectorAttackScale = 0.633;
    static constexpr double kDetectorReleaseScale = 0.4;
    static constexpr double kSoftKneeDb = 8.0, kHardKneeDb = 3.0;
    static constexpr double kRatioAfterPrepare = 3.0;
    static constexpr double kDefaultDetectorAttackMs = 2.0;
    static constexpr double kDefaultDetectorReleaseMs = 200.0;
    static constexpr double kNoiseBlend = 0.6;
    static constexpr double kSaturationTolerance = 0.1;
    static constexpr double kAsymmetryTolerance = 0.02;
    static constexpr double kHissFloor = 4.4668e-8;   // hiss at silence
    static constexpr double kHissRise = 2.2334e-8;    // extra hiss at high output

    NevyCompressorEngine();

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
    void setHiss (bool on) { hissLevel = on ? 1.0 : 0.0; }
    void setHissLevel (double level) { hissLevel = level; }
    void setRailFactor (double factor) { railFactor = factor; }
    // Off when the owner only reads the reductions: the audio path is then skipped.
    void setAudioOutputUsed (bool used) { audioOutputUsed = used; }
    // hiss scale, rail-sag offset, even-order amount, wobble depth (only the hiss scale applies here)
    void setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth);

    double process (double& left, double& right);

    double gainReductionDb() const { return reduction; }
    double gainReductionLeftDb() const { return reductionLeft; }
    double gainReductionRightDb() const { return reductionRight; }

private:
    void updateSmoothing();
    double shape (double x, double g, double noise) const noexcept;

    double sampleRate = 48000.0;
    bool prepared = false;
    SidechainHighpass highpassLeft, highpassRight;
    EnvelopeDetector detectorLeft, detectorRight;
    GainComputer computer;
    ReleaseHold holdLeft { ReleaseHold::Variant::nevy }, holdRight { ReleaseHold::Variant::nevy };
    NoiseSource noiseLeft, noiseRight;
    double attackMs = 10.0, releaseMs = 200.0;
    double smoothing = 1.0;
    double smoothedLeft = 0.0, smoothedRight = 0.0;
    double reduction = 0.0, reductionLeft = 0.0, reductionRight = 0.0;
    double railFactor = 1.0;
    double saturationScale = 1.0; // tau
    double asymmetry = 0.0;       // alpha
    double hissScale = 1.0;
    bool linked = true;
    bool audioOutputUsed = true;
    double hissLevel = 1.0; // 0 (no hiss) to 1 (full hiss)
};
} // namespace orvane::circuits
