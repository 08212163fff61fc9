#pragma once

#include "NoiseSource.h"
#include "SplitMix64.h"

namespace orvane::circuits
{
// The gain element of the SLL and Amok engines (one per channel): applies the
// requested reduction and adds what a real element adds on top: level-dependent
// distortion that grows with the reduction and with rail sag, a small
// sign-dependent edge, control-voltage feed-through, hiss, and with age an
// even-order term and a slow wobble of the control gain.
class GainCell
{
public:
    struct TypeParameters
    {
        double distortionScale;  // m
        double feedThroughBase;  // p (x 1e-4) at no reduction
        double feedThroughEnd;   // q (x 1e-4) slope end point
        double edgeAmount;       // e
        double edgeScale;        // v
        double hissFloorDb;      // hiss at silence
        double hissRiseDb;       // extra hiss at high output
    };

    static constexpr TypeParameters kType0 { 0.0025, 0.5, 1.0, 0.003, 0.001, -98.0, 4.0 };
    static constexpr TypeParameters kType1 { 0.01, 1.0, 1.5, 0.024, 0.001, -98.0, 4.0 };
    static constexpr double kNoiseBlend = 0.3;
    static constexpr double kToleranceSensitivity = 0.1;
    static constexpr double kWobbleRadPerSecond = 0.010471975511965978; // one cycle per 600 s
    static constexpr double kWobbleDepth = 0.015;

    explicit GainCell (int type = 0) noexcept;

    void setType (int type) noexcept;
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Draws the feed-through tolerances and re-seeds the hiss from the stream.
    void setTolerance (SplitMix64& stream, double amount) noexcept;

    // Requested gain in dB (a reduction of g dB is setGain (-g)).
    void setGain (double gainDb) noexcept { requestedGainDb = gainDb; }
    // Rail sag amount 0..1; the engine computes it every sample.
    void setRailSag (double amount) noexcept { railSag = amount; }
    void setLevelDependentHiss (bool on) noexcept { levelDependentHiss = on; }
    void setHissEnabled (bool on) noexcept { hissLevel = on ? 1.0 : 0.0; }
    // 0 (no hiss) to 1 (full hiss); the owner ramps it so the hiss fades in and out alone.
    void setHissLevel (double level) noexcept { hissLevel = level; }
    void setAge (double hissScale, double evenOrderAmount, double wobbleDepth) noexcept;

    double process (double x) noexcept;

    double currentGain() const noexcept { return gain; }

private:
    TypeParameters nominal = kType0;
    double feedThroughBase = kType0.feedThroughBase;
    double feedThroughEnd = kType0.feedThroughEnd;
    double sampleRate = 48000.0;
    double wobbleStep = kWobbleRadPerSecond / 48000.0;
    double requestedGainDb = 0.0;
    double gain = 1.0;
    double railSag = 0.0;
    double toleranceAmount = 0.0;
    double hissScale = 1.0;
    double evenOrder = 0.0;
    double wobble = 0.0;
    double wobblePhase = 0.0;
    double wobblePhaseOfSine = 0.0; // phase at which wobbleSine was last evaluated
    double wobbleSine = 0.0;
    NoiseSource noise;
    bool levelDependentHiss = true;
    double hissLevel = 1.0;
};
} // namespace orvane::circuits
