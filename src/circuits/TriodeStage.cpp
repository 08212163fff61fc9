/*
 * Models one triode gain stage sample by sample. A bisection finds the plate voltage where the
 * load line meets the Koren curve at the grid bias. processSample then evaluates plate current at
 * that fixed plate voltage for each grid swing, tracks grid charge and AC-couples the result.
 * setType and setTolerance rewrite params and re-solve vp0 and ip0, which processSample reads,
 * while prepare sets the rate-dependent charge and DC-blocker coefficients.
 */
#include "TriodeStage.h"

#include "FastMath.h"
#include "OnePole.h"
#include "SplitMix64.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::circuits
{
namespace
{
    constexpr double kHighpassHz = 20.0;
    constexpr double kChargeDecayPerSecond = 10.0;   // grid charge leaks away in about 100 ms
    constexpr double kChargeRatePerSecond = 1000.0;  // and builds up within about 1 ms
    constexpr int kMaxBisections = 80;
    constexpr double kResidualTolerance = 1e-6;      // volts
    constexpr double kIntervalTolerance = 1e-5;      // volts
    constexpr double kSlopeProbe = 0.05;             // grid volts either side of the bias
    constexpr double kGainWindowLow = 0.97724;       // -0.2 dB
    constexpr double kGainWindowHigh = 1.02329;      // +0.2 dB

    // There is a single row, and designRow clamps every index to it, so setType accepts any
    // integer.
    const std::array<TriodeStage::Design, 1> kDesigns { TriodeStage::Design {} };

    double softplus (double b)
    {
        // Both branches compute ln(1 + e^b) but pass fastExp only a non-positive argument, so a
        // large grid drive cannot overflow it.
        return b > 0.0 ? b + fastLog (1.0 + fastExp (-b)) : fastLog (1.0 + fastExp (b));
    }
} // namespace

TriodeStage::TriodeStage()
{
    // setType loads the design and solves the operating point, then prepare fills the coefficients
    // at the default 48 kHz.
    setType (0);
    prepare (sampleRate);
}

const TriodeStage::Design& TriodeStage::designRow (int row)
{
    return kDesigns[static_cast<size_t> (clampValue (row, 0, static_cast<int> (kDesigns.size()) - 1))];
}

void TriodeStage::prepare (double rate)
{
    sampleRate = std::max (rate, 1000.0);
    // The DC-blocking pole sits at 20 Hz; at 48 kHz the coefficient is about 0.9974.
    highpassCoefficient = std::exp (-onepole::kTwoPi * kHighpassHz / sampleRate);
    // Per-sample decay giving the grid charge a 100 ms time constant: after 0.1 s it falls to
    // about 37%.
    chargeDecay = std::exp (-kChargeDecayPerSecond / sampleRate);
    chargeRate = onepole::rateCoefficient (kChargeRatePerSecond, sampleRate);
}

void TriodeStage::reset()
{
    highpassState = 0.0;
    previousOutput = 0.0;
    charge = 0.0;
}

void TriodeStage::setDrive (double newDrive) { drive = clampValue (newDrive, 0.0, 2.0); }

void TriodeStage::setHeater (double factor) { heater = clampValue (factor, 0.9, 1.1); }

void TriodeStage::setType (int row)
{
    type = clampValue (row, 0, static_cast<int> (kDesigns.size()) - 1);
    params = designRow (type);
    solveOperatingPoint();
}

double TriodeStage::plateCurrent (const Design& tube, double plateVoltage, double gridVoltage, double heaterFactor)
{
    const double b = tube.kP * (1.0 / tube.amplification + gridVoltage / std::sqrt (tube.kVB + plateVoltage * plateVoltage));
    const double e1 = plateVoltage / tube.kP * softplus (b);
    // Because softplus is positive, e1 is not positive only for a non-positive plate voltage;
    // returning zero keeps fastLog off non-positive input.
    if (e1 <= 0.0)
        return 0.0;
    // A hotter heater emits more: the perveance constant shrinks with it.
    return fastExp (tube.exponent * fastLog (e1)) * heaterFactor / tube.kG1;
}

double TriodeStage::solveOperatingPoint (const Design& tube)
{
    // The load-line residual is zero where the plate voltage plus the drop across Rp equals the
    // supply; it is evaluated at heater factor 1.
    const auto residual = [&tube] (double vp) {
        return tube.plateSupply - plateCurrent (tube, vp, tube.gridBias) * tube.plateResistor - vp;
    };

    double lo = 1.0, hi = tube.plateSupply;
    double fLo = residual (lo);
    const double fHi = residual (hi);

    if (std::abs (fHi) < kResidualTolerance)
        return hi;
    if (std::abs (fLo) < kResidualTolerance)
        return lo;
    // With no sign change over 1 V..B+, no root is bracketed, so half the supply is returned as a
    // fallback.
    if ((fLo > 0.0) == (fHi > 0.0))
        return 0.5 * tube.plateSupply;

    double mid = 0.5 * (lo + hi);
    // From a 249 V bracket, the 1e-5 V interval test ends the loop after about 25 halvings, well
    // inside the 80-step cap.
    for (int i = 0; i < kMaxBisections; ++i)
    {
        mid = 0.5 * (lo + hi);
        const double fMid = residual (mid);
        if (std::abs (fMid) < kResidualTolerance || hi - lo < kIntervalTolerance)
            break;
        // Only lo's residual is kept, since hi's sign is always the opposite one: a midpoint
        // matching lo's sign replaces lo, otherwise hi.
        if ((fMid > 0.0) == (fLo > 0.0))
        {
            lo = mid;
            fLo = fMid;
        }
        else
        {
            hi = mid;
        }
    }
    return mid;
}

void TriodeStage::solveOperatingPoint()
{
    vp0 = solveOperatingPoint (params);
    ip0 = plateCurrent (params, vp0, params.gridBias);
}

void TriodeStage::setTolerance (std::uint64_t unitSeed, std::uint64_t streamA, std::uint64_t streamB, double amount)
{
    const Design& nominal = designRow (type);
    // Each call starts from the nominal row, so repeated calls do not compound spreads.
    params = nominal;

    auto stream = SplitMix64::forDevice (unitSeed, streamA, streamB);
    // The five draws run in a fixed order; reordering them would give every seed different tubes.
    const double uMu = stream.uniform();
    const double uG1 = stream.uniform();
    const double uP = stream.uniform();
    const double uBias = stream.uniform();
    const double uEx = stream.uniform();

    // Each factor lies in 1 +- amount * spread: at amount 1, mu spans 31.5..38.5 and kG1 spans
    // 663..897.
    params.amplification *= 1.0 + (2.0 * uMu - 1.0) * amount * kMuSpread;
    params.kG1 *= 1.0 + (2.0 * uG1 - 1.0) * amount * kG1Spread;
    params.kP *= 1.0 + (2.0 * uP - 1.0) * amount * kPSpread;
    // 0.002u - 0.001 spans +-0.001, and times kBiasSpread 100 that gives +-0.1 V at amount 1.
    params.gridBias += (0.002 * uBias - 0.001) * amount * kBiasSpread;
    params.exponent *= 1.0 + (2.0 * uEx - 1.0) * amount * kExponentSpread;

    // At large amounts these keep the values positive and the exponent within 0.5..3.
    params.amplification = std::max (params.amplification, 1.0);
    params.kG1 = std::max (params.kG1, 1.0);
    params.kP = std::max (params.kP, 1.0);
    params.exponent = clampValue (params.exponent, 0.5, 3.0);
    solveOperatingPoint();

    // Matched tubes: keep the stage's small-signal gain within a fraction of a dB of
    // a nominal tube by trimming the output scale.
    const auto slope = [] (const Design& tube, double vp) {
        // A central difference over 0.1 V of grid (the factor 10 is 1 / 0.1 V), taken at the
        // tube's own operating plate voltage, gives the transconductance in A/V.
        return (plateCurrent (tube, vp, tube.gridBias + kSlopeProbe) - plateCurrent (tube, vp, tube.gridBias - kSlopeProbe)) * 10.0;
    };
    const double gTolerance = std::max (slope (params, vp0), 1e-12);
    const double gNominal = std::max (slope (nominal, solveOperatingPoint (nominal)), 1e-12);
    const double r = gTolerance / gNominal;
    // Inside the window the correction is 1. Outside it, for r = 1.05 the clamp gives 1.02329 and
    // the correction is about 1.0261; processSample divides by outputScale, so the gain ratio
    // drops to 1.0233, the +0.2 dB edge.
    const double correction = r / clampValue (r, kGainWindowLow, kGainWindowHigh);
    if (correction > 1e-6)
        params.outputScale *= correction;
}

double TriodeStage::processSample (double x)
{
    // Grid conduction: positive grid swings charge the coupling network, which
    // shifts the bias negative until the charge leaks away.
    charge *= chargeDecay;
    // The charge decays before the new grid voltage is formed, and then only a positive grid adds
    // to it, in proportion to how far above zero it is.
    const double vg = drive * params.driveScale * x + params.gridBias - charge;
    if (vg > 0.0)
        charge += vg * chargeRate;

    // Plate current uses the fixed operating plate voltage, and the load line then gives the plate
    // voltage, clamped to 1 V..B+. At rest with heater 1, ip equals ip0 and o is near zero.
    const double ip = plateCurrent (params, vp0, vg, heater);
    const double vp = clampValue (params.plateSupply - ip * params.plateResistor, 1.0, params.plateSupply);
    const double o = (vp - vp0) / (params.plateResistor * params.outputScale);

    // A one-pole DC blocker acts on the change in o, and tanh then softly limits the result to
    // +-1.
    highpassState = highpassState * highpassCoefficient + (o - previousOutput);
    previousOutput = o;
    return fastTanh (highpassState);
}
} // namespace orvane::circuits
