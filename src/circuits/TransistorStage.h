#pragma once

#include <cstdint>

namespace orvane::circuits
{
// A common-emitter bipolar gain stage with emitter degeneration, solved per sample
// by Newton iteration on the base-emitter junction. Mono; the owner keeps one per
// channel. Output is AC-coupled through a 20 Hz high-pass, so only the signal-driven
// movement of the collector reaches the output.
class TransistorStage
{
public:
    // Design values of the one circuit the unit uses.
    struct Design
    {
        double saturationCurrent = 1e-14;   // Is, A
        double thermalVoltage = 0.02585;    // Vt, V
        double currentGain = 500.0;         // beta at the quiescent current
        double quiescentCurrentMa = 2.0;    // Iq, mA
        double supplyVoltage = 24.0;        // Vcc, V
        double collectorResistor = 4700.0;  // Rc, ohm
        double emitterResistor = 1000.0;    // Re, ohm
        double baseEmitterVoltage = 0.673;  // Vbe0, V
        double inputScale = 0.25;           // signal units to base volts
        double outputScale = 0.000125;      // collector volts per (Rc * output unit)
        double saturationVoltage = 0.2;     // Vsat, V
    };

    static constexpr double kBetaSpread = 0.005;
    static constexpr double kVbeSpread = 0.04;
    static constexpr double kIsSpread = 0.003;
    static constexpr int kMaxNewtonSteps = 8;
    // The Newton solve stops once a step is below this many volts. Its slope takes in
    // the current gain's droop, so it converges quadratically: once a step is this
    // small the error left is far below it, and every circuit's gain and THD match the
    // converged solve to their last printed digit.
    static constexpr double kNewtonTolerance = 1e-6;
    // A solve to the rounding floor of the circuit equation: the reference every faster
    // solve is measured against.
    static constexpr double kConvergedTolerance = 1e-10;
    static constexpr int kConvergedMaxSteps = 60;

    TransistorStage();

    void prepare (double sampleRate);
    void reset();

    // Drive multiplies the input before the base, limited to 0..2.
    void setDrive (double drive);

    // Junction temperature expressed as a shift of the base-emitter voltage (volts,
    // limited to +-0.04): a warmer junction conducts more at the same bias.
    void setTemperature (double offsetVolts);

    // Draws this device's component spreads from its own stream of the unit seed.
    // Amount 0 restores the design values.
    void setTolerance (std::uint64_t unitSeed, std::uint64_t streamA, std::uint64_t streamB, double amount);

    // Where the Newton solve stops: a step below toleranceVolts, or maxSteps steps.
    // Defaults kNewtonTolerance and kMaxNewtonSteps.
    void setSolveLimits (double toleranceVolts, int maxSteps);

    double processSample (double x);

    // Two devices (one per channel) at once: the same results as a processSample call
    // on each, with the two Newton iterations interleaved so that their long chains of
    // dependent divisions overlap.
    static void processPair (TransistorStage& first, TransistorStage& second, double& x1, double& x2);

    // Up to kMaxBatch consecutive samples through two devices, each sample with its own
    // drive (as setDrive takes it): the same results as setDrive and processPair sample
    // by sample. A sample's solve does not depend on the one before, so all of them
    // iterate together and the long division chains overlap; only the AC coupling at
    // the end runs in order. x1 and x2 are replaced by the outputs.
    static constexpr int kMaxBatch = 4;
    static void processPairBatch (TransistorStage& first, TransistorStage& second, double* x1, double* x2, const double* drives, int count);

    double currentGain() const { return beta; }
    double baseEmitterVoltage() const { return vbe0; }
    double saturationCurrent() const { return is; }
    double quiescentCollectorVoltage() const { return vq; }

    // Collector current (A) at a base-emitter voltage, including the current-gain
    // droop away from the quiescent point and the temperature factor.
    double collectorCurrent (double vbe) const;
    // The same with the current gain's droop term of its slope: dIc/dVbe = (Ic + droop) / Vt.
    double collectorCurrent (double vbe, double& droop) const;

private:
    void updateQuiescentPoint();
    void updateLogScale();
    double currentAt (double vbe) const noexcept;
    // With the droop term of its slope: d Ic / d Vbe = (Ic + droop) / Vt.
    double currentAt (double vbe, double& droop) const noexcept;
    void prepareSolve (double x, double& vbe, double& target) const noexcept;
    double startSolve (double x, double& vbe, double& target, double& droop) const noexcept;
    bool newtonStep (double& vbe, double& ic, double& droop, double target) const noexcept;
    double finishSolve (double ic) noexcept;

    Design design;
    double beta = 500.0, vbe0 = 0.673, is = 1e-14;
    double vq = 14.6;
    double logQuiescentMa = 0.0; // log10 of Iq in mA
    // reciprocals kept with the values they invert, so that a solve step multiplies
    double inverseVt = 1.0, inverseBeta = 1.0 / 500.0;
    double inverseHighSpan = 1.0, inverseLowSpan = 1.0; // 1 / (2 - log10 Iq) and 1 / (log10 Iq + 2)
    double inverseStartSlope = 1.0;                     // 1 / (Iq Re / Vt + 1)
    double logScale = 0.0;                              // ln (Is T 1000): the current's log at zero exponent
    double temperatureFactor = 1.0;
    double drive = 1.0;
    double solveTolerance = kNewtonTolerance;
    int maxSteps = kMaxNewtonSteps;
    double sampleRate = 48000.0;
    double highpassCoefficient = 0.0;
    double highpassState = 0.0;
    double previousOutput = 0.0;
};
} // namespace orvane::circuits
