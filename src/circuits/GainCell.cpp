/*
 * Turns a requested gain in dB into a linear per-sample gain and adds the side effects of an
 * analog element on top: input shaping whose strength grows with the reduction and the rail sag, a
 * zero-crossing edge, a gain-dependent DC feed-through, and hiss. The constructor picks the type
 * and seeds the noise generator. prepare sets the wobble rate. setTolerance perturbs the
 * feed-through values away from their nominal ones, and setType restores the nominal values, so
 * setTolerance has to run again after any setType. process reads the control values that the
 * setters leave behind, once per sample.
 */
#include "GainCell.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kDbToNeper = 0.11512925464970229; // ln(10) / 20
    // At 48 kHz the wobble advances about 2.18e-7 rad per sample, so the sine is recomputed
    // roughly every 459 samples instead of every sample.
    constexpr double kSinePhaseStep = 1e-4;            // re-evaluate the wobble sine after this much phase
    constexpr std::uint64_t kDefaultNoiseSeed = 0x6a09e667f3bcc909ULL;
} // namespace

GainCell::GainCell (int type) noexcept
{
    setType (type);
    noise.seed (kDefaultNoiseSeed ^ static_cast<std::uint64_t> (type));
    noise.setBlend (kNoiseBlend);
}

void GainCell::setType (int type) noexcept
{
    // Any type other than 1 selects kType0.
    nominal = type == 1 ? kType1 : kType0;
    feedThroughBase = nominal.feedThroughBase;
    feedThroughEnd = nominal.feedThroughEnd;
}

void GainCell::prepare (double rate) noexcept
{
    // The 1000 Hz floor keeps wobbleStep finite and small for a zero or negative rate.
    sampleRate = std::max (rate, 1000.0);
    wobbleStep = kWobbleRadPerSecond / sampleRate;
    wobblePhase = 0.0;
    wobblePhaseOfSine = 0.0;
    wobbleSine = 0.0;
}

void GainCell::reset() noexcept
{
    requestedGainDb = 0.0;
    gain = 1.0;
    railSag = 0.0;
}

void GainCell::setTolerance (SplitMix64& stream, double amount) noexcept
{
    toleranceAmount = amount;
    // Draws are taken in a fixed order (base, end, then the noise seed), so the same stream state
    // always yields the same cell. With amount 1 and r1 = 0.5, the base is scaled by 1.05.
    const double r1 = stream.bipolar();
    const double r2 = stream.bipolar();
    feedThroughBase = nominal.feedThroughBase * (1.0 + r1 * amount * kToleranceSensitivity);
    feedThroughEnd = nominal.feedThroughEnd * (1.0 + r2 * amount * kToleranceSensitivity);
    noise.seed (stream.next());
}

void GainCell::setAge (double newHissScale, double evenOrderAmount, double wobbleDepth) noexcept
{
    hissScale = std::max (newHissScale, 0.0);
    evenOrder = clampValue (evenOrderAmount, 0.0, 1.0);
    wobble = clampValue (wobbleDepth, 0.0, 1.0);
}

double GainCell::process (double x) noexcept
{
    // Slow drift of the control gain of an aged element.
    double wobbleFactor = 1.0;
    if (wobble > 0.0)
    {
        wobblePhase += wobbleStep;
        // Shifting the evaluation phase by the same 2π keeps the distance since the last sine
        // evaluation unchanged across the wrap.
        if (wobblePhase >= kTwoPi)
        {
            wobblePhase -= kTwoPi;
            wobblePhaseOfSine -= kTwoPi;
        }
        if (std::abs (wobblePhase - wobblePhaseOfSine) >= kSinePhaseStep)
        {
            wobbleSine = std::sin (wobblePhase);
            wobblePhaseOfSine = wobblePhase;
        }
        // With wobble 1 the factor swings between 0.985 and 1.015. A -20 dB request divided by
        // 1.015 becomes about -19.70 dB.
        wobbleFactor = 1.0 + kWobbleDepth * wobble * wobbleSine;
    }

    // without wobble the factor is exactly 1 and the division changes nothing
    const double f = clampValue (wobble > 0.0 ? requestedGainDb / wobbleFactor : requestedGainDb, -60.0, 40.0);
    // e^(f·ln10/20) equals 10^(f/20), so f = -20 gives a gain of 0.1.
    gain = fastExp (f * kDbToNeper);

    // Distortion grows with the reduction and with rail sag.
    const double k = (std::abs (f) * (railSag * 0.0026666666666666666 + 0.0013333333333333333)
                      + (railSag * 0.02 + 0.01))
                     * nominal.distortionScale;

    // Small sign-dependent step around zero crossings.
    const double r = fastTanh (x / nominal.edgeScale);

    // The x² term is added on positive inputs and subtracted at 0.85 strength on negative ones, so
    // the two halves bend unequally.
    const double asymmetry = x >= 0.0 ? 1.0 : -0.85;
    const double x2 = x * x;
    const double shaped = x + asymmetry * k * x2 + (0.7 * k * x + 1e-4 * evenOrder) * x2
                          + r * r * r * nominal.edgeAmount * nominal.edgeScale;

    // Control voltage leaking into the audio path.
    const double feedThrough = 1e-4 * (feedThroughBase + (feedThroughEnd - feedThroughBase) * clampValue (f / 15.0, -2.0, 4.0));

    // The feed-through is added after the gain, so it is not scaled by it.
    double y = gain * shaped + feedThrough;

    // The generator runs every sample so switching hiss never restarts its sequence.
    const double n = noise.next();
    if (hissLevel > 0.0)
    {
        double levelDb = nominal.hissFloorDb;
        // The full rise is reached at |y| ≥ 0.05. At y = 0.0125 the square root is 0.5, which
        // gives -96 dB instead of -98.
        if (levelDependentHiss)
            levelDb += nominal.hissRiseDb * std::sqrt (std::min (20.0 * std::abs (y), 1.0));
        y += n * fastExp (levelDb * kDbToNeper) * hissScale * hissLevel;
    }
    return y;
}
} // namespace orvane::circuits
