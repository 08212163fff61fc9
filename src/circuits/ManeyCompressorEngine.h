#pragma once

#include "GainComputer.h"
#include "NoiseSource.h"
#include "OptoCell.h"
#include "ReleaseHold.h"
#include "SidechainHighpass.h"

#include <cstdint>

namespace orvane::circuits
{
// Model 3: an optical feedback compressor. The optical cell is lit by both the
// input and the engine's own previous output, so the more it compresses the less
// drive it sees. Slow optical lags, a program-dependent release floor, a bent
// negative half-wave and hiss.
class ManeyCompressorEngine
{
public:
    static constexpr std::uint64_t kToleranceConstant = 49322;
    static constexpr double kMinAttackMs = 6.0, kMaxAttackMs = 200.0;
    static constexpr double kMinReleaseMs = 200.0, kMaxReleaseMs = 8000.0;
    static constexpr double kSoftKneeDb = 7.0, kHardKneeDb = 2.0;
    static constexpr double kPrepareKneeDb = 8.0;
    static constexpr double kRatioAfterPrepare = 3.0;
    static constexpr double kFeedbackWeight = 2.9;
    static constexpr double kFeedForwardWeight = 2.1;
    static constexpr double kCellToLevel = 0.000715;
    static constexpr double kSmoothingRate = 200.0; // 5 ms
    static constexpr double kNoiseBlend = 0.9;
    static constexpr double kAsymmetryTolerance = 0.1;
    static constexpr double kHissFloor = 1.2589e-6;
    static constexpr double kHissRise = 6.2945e-7;

    ManeyCompressorEngine();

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
    // hiss scale, rail-sag offset, even-order amount, wobble depth (only the hiss scale applies here)
    void setAge (double hissScale, double sagOffset, double evenOrder, double wobbleDepth);

    double process (double& left, double& right);

    double gainReductionDb() const { return reduction; }
    double gainReductionLeftDb() const { return reductionLeft; }
    double gainReductionRightDb() const { return reductionRight; }

    // Drive of the left (linked: the shared) optical cell at the last sample.
    double opticalDriveLeft() const { return lastDriveLeft; }

private:
    double reductionFromCell (double cellState, ReleaseHold& hold) noexcept;
    double shape (double x, double g, double noise) const noexcept;

    double sampleRate = 48000.0;
    bool prepared = false;
    SidechainHighpass inputLeft, inputRight, feedbackLeft, feedbackRight;
    OptoCell cellLeft, cellRight;
    GainComputer computer;
    ReleaseHold holdLeft { ReleaseHold::Variant::maney }, holdRight { ReleaseHold::Variant::maney };
    NoiseSource noiseLeft, noiseRight;
    double attackMs = 10.0, releaseMs = 300.0;
    double smoothing = 1.0;
    double smoothedLeft = 0.0, smoothedRight = 0.0;
    double reduction = 0.0, reductionLeft = 0.0, reductionRight = 0.0;
    double previousLeft = 0.0, previousRight = 0.0; // last outputs, fed back to the cell
    double lastDriveLeft = 0.0;
    double railFactor = 1.0;
    double asymmetryScale = 1.0; // tau
    double hissScale = 1.0;
    bool linked = true;
    double hissLevel = 1.0; // 0 (no hiss) to 1 (full hiss)
};
} // namespace orvane::circuits
