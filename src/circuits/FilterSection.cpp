/*
 * Runs the stereo cut-filter stage. Each sample glides both cutoffs towards their limited targets,
 * retunes and runs the two-pole and four-pole pairs, and picks the wet signal by model. Engage
 * factors fade each cut out near its range end, optional makeup restores removed level, and model,
 * sharp and placement switches wait as pending values until the enable ramp is silent.
 */
#include "FilterSection.h"

#include "FastMath.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kRetuneThresholdHz = 1e-6;

    // Low-cut engage: straight fade from 12 Hz (out) to 20 Hz (in).
    constexpr double kLowEngageStartHz = 12.0;
    constexpr double kLowEngageFullHz = 20.0;
    constexpr double kLowEngageSlope = 0.125; // per Hz

    // High-cut engage: cubic smooth step over the top 1.5 kHz.
    constexpr double kHighEngageFullHz = 20000.0;
    constexpr double kHighEngageStartHz = 21500.0;
    constexpr double kHighEngageSquare = 1.3333333333333334e-6; // 3 / 1500^2
    constexpr double kHighEngageCube = 5.925925925925926e-10;   // 2 / 1500^3

    // Makeup: the low cut takes level off in proportion to the cube of its distance in
    // log frequency from 15 Hz; the high cut grows with octaves below 22 kHz.
    constexpr double kLowMakeupScale = 0.08407785980039335;
    constexpr double kLowMakeupStartHz = 15.5;
    constexpr double kHighMakeupEndHz = 19499.5;
    constexpr double kHighMakeupScale = 0.4;
    constexpr double kHighMakeupExponent = 1.7;
    constexpr double kDbToNeper = 0.11512925464970229; // ln(10) / 20
} // namespace

// sllAmok and any other value get the default pair.
FilterSection::QPair FilterSection::lowCutQ (int m) noexcept
{
    switch (m)
    {
        case maney: return { 0.4, 0.65 };
        case nevy: return { 1.4, 1.8 };
        default: return { 0.7071, 1.2 };
    }
}

double FilterSection::lowCutEngage (double hz) noexcept
{
    if (hz >= kLowEngageFullHz)
        return 1.0;
    // Linear between 12 and 20 Hz: 16 Hz gives (16 - 12) · 0.125 = 0.5, reaching 1 exactly at 20
    // Hz.
    if (hz > kLowEngageStartHz)
        return (hz - kLowEngageStartHz) * kLowEngageSlope;
    return 0.0;
}

double FilterSection::highCutEngage (double hz) noexcept
{
    if (hz <= kHighEngageFullHz)
        return 1.0;
    if (hz >= kHighEngageStartHz)
        return 0.0;
    // d is the distance below 21.5 kHz; this is 3(d/1500)^2 - 2(d/1500)^3, giving 1 at 20 kHz (d =
    // 1500) and 0.5 at 20.75 kHz (d = 750).
    const double d = kHighEngageStartHz - hz;
    return (kHighEngageSquare - d * kHighEngageCube) * d * d;
}

double FilterSection::makeupGainDb (double lowCutHz, double highCutHz) noexcept
{
    double low = 0.0;
    // At 200 Hz ln(200/15) is about 2.59, so the low part is 0.084 · 17.4, about 1.46 dB.
    if (lowCutHz > kLowMakeupStartHz)
    {
        const double c = fastLog (lowCutHz * 0.06666666666666667); // ln (f / 15 Hz)
        low = kLowMakeupScale * c * c * c;
    }

    double high = 0.0;
    if (highCutHz < kHighMakeupEndHz)
    {
        // At 4 kHz the cut is log2(5.5), about 2.46 octaves, below 22 kHz, so 0.4 · 2.46^1.7 gives
        // about 1.85 dB; with a 200 Hz low cut the sum is about 3.3 dB, under the cap.
        const double octaves = fastLog (22000.0 / highCutHz) * 1.4426950408889634;
        if (octaves > 0.0)
            high = kHighMakeupScale * fastExp (kHighMakeupExponent * fastLog (octaves));
    }

    return std::min (low + high, kMaxMakeupDb);
}

void FilterSection::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);

    for (auto* f : { &twoPoleL, &twoPoleR })
        f->prepare (sampleRate);
    for (auto* f : { &fourPoleL, &fourPoleR })
        f->prepare (sampleRate);

    // Set here because applyPending touches the Q only when a model change is applied.
    const auto q = lowCutQ (model.current);
    twoPoleL.setModelQ (q.normal, q.sharp);
    twoPoleR.setModelQ (q.normal, q.sharp);

    smoothCoef = onepole::rateCoefficient (kCutoffGlidePerSecond, sampleRate);
    makeupCoef = onepole::rateCoefficient (kMakeupGlidePerSecond, sampleRate);
    ramp.prepare (sampleRate);

    reset();
}

void FilterSection::reset()
{
    twoPoleL.reset();
    twoPoleR.reset();
    fourPoleL.reset();
    fourPoleR.reset();

    // The cutoffs jump to their targets instead of gliding, and the makeup restarts at unity.
    highCut = highCutTarget;
    lowCut = lowCutTarget;
    for (auto* f : { &twoPoleL, &twoPoleR })
        f->setCutoffs (lowCut, highCut);
    for (auto* f : { &fourPoleL, &fourPoleR })
        f->setCutoffs (lowCut, highCut);

    // Pending switches are applied before the ramp reset, because that reset drops the ramp's
    // pending flag and advance would then never apply them.
    applyPending();
    ramp.reset();
    makeup = 1.0;
    updateMakeupTarget();
}

void FilterSection::setModel (int newModel)
{
    // Out-of-range numbers fall back to pultey; only a real change against the current or pending
    // value starts a fade.
    if (newModel < pultey || newModel > nevy)
        newModel = pultey;
    if (model.request (newModel))
        ramp.requestChange();
}

void FilterSection::setHighCut (double hz) { highCutTarget = clampValue (hz, kMinHighCutHz, kMaxHighCutHz); }
void FilterSection::setLowCut (double hz) { lowCutTarget = clampValue (hz, kMinLowCutHz, kMaxLowCutHz); }

void FilterSection::setSharp (bool on)
{
    if (sharp.request (on))
        ramp.requestChange();
}

void FilterSection::setPreTX (bool on)
{
    if (preTX.request (on))
        ramp.requestChange();
}

void FilterSection::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void FilterSection::setAutoGain (bool on) { autoGain = on; }

void FilterSection::applyPending() noexcept
{
    // A filter is updated only if the applied value actually changed; preTX needs no filter
    // update.
    if (model.apply())
    {
        const auto q = lowCutQ (model.current);
        twoPoleL.setModelQ (q.normal, q.sharp);
        twoPoleR.setModelQ (q.normal, q.sharp);
    }

    if (sharp.apply())
    {
        twoPoleL.setSharp (sharp.current);
        twoPoleR.setSharp (sharp.current);
        fourPoleL.setSharp (sharp.current);
        fourPoleR.setSharp (sharp.current);
    }

    preTX.apply();
}

void FilterSection::updateMakeupTarget() noexcept
{
    makeupLowCut = lowCut;
    makeupHighCut = highCut;
    makeupGain = fastExp (makeupGainDb (lowCut, highCut) * kDbToNeper);
}

void FilterSection::processSample (double& left, double& right)
{
    const double dryL = left, dryR = right;

    // One-pole glide at kCutoffGlidePerSecond, so knob moves sweep the corners instead of stepping
    // them.
    lowCut += (lowCutTarget - lowCut) * smoothCoef;
    highCut += (highCutTarget - highCut) * smoothCoef;

    // each filter retunes itself only when its corner has really moved
    twoPoleL.setCutoffs (lowCut, highCut);
    twoPoleR.setCutoffs (lowCut, highCut);
    fourPoleL.setCutoffs (lowCut, highCut);
    fourPoleR.setCutoffs (lowCut, highCut);

    const double e = lowCutEngage (lowCut);
    const double h = highCutEngage (highCut);

    // Both circuits run all the time so that a model change meets settled states.
    const double twoL = twoPoleL.process (dryL, e, h);
    const double twoR = twoPoleR.process (dryR, e, h);
    const double fourL = fourPoleL.process (dryL, e, h);
    const double fourR = fourPoleR.process (dryR, e, h);
    // Only sllAmok uses the four-pole result.
    const bool useFourPole = model.current == sllAmok;
    const double wetL = useFourPole ? fourL : twoL;
    const double wetR = useFourPole ? fourR : twoR;

    // Recomputed only after a cutoff moves by at least 1e-6 Hz, which skips the logarithms once
    // settled.
    if (std::abs (lowCut - makeupLowCut) >= kRetuneThresholdHz || std::abs (highCut - makeupHighCut) >= kRetuneThresholdHz)
        updateMakeupTarget();
    const double makeupTarget = autoGain ? makeupGain : 1.0;
    makeup += (makeupTarget - makeup) * makeupCoef;

    // Pending switches land on the one sample where the ramp has reached silence.
    if (ramp.advance())
        applyPending();

    // Makeup scales only the wet path: at ramp 0.5 and makeup 1.2 the output is 0.5 · dry + 0.6 ·
    // wet.
    const double wetGain = ramp.value() * makeup;
    const double dryGain = 1.0 - ramp.value();
    left = dryGain * dryL + wetGain * wetL;
    right = dryGain * dryR + wetGain * wetR;
}
} // namespace orvane::circuits
