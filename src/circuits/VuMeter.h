#pragma once

namespace orvane::circuits
{
// A classic moving-coil VU meter: full-wave rectified input through a second-order
// ballistic filter that reaches 99 % of a step in 300 ms with 1.25 % overshoot.
// A sine at -6 dBFS RMS reads 0 VU; the reading is capped at +3 VU.
class VuMeter
{
public:
    static constexpr double kReferenceLevel = 0.5011872336272722; // -6 dBFS reads 0 VU
    static constexpr double kCeilingLevel = 0.7079457843841379;   // -3 dBFS, +3 VU
    static constexpr double kDamping = 0.8127169864286775;        // 1.25 % overshoot
    static constexpr double kRiseSeconds = 0.3;                   // to 99 %

    void prepare (double sampleRate);
    void reset();
    double processSample (double x);
    double getLevelDb() const;

    // Solves the normalised time at which the step response first reaches 99 %.
    static double solveRiseTime();

    double getInputCutoffHz() const { return inputCutoffHz; }

private:
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    double g = 0.0, k = 0.0, d = 1.0;
    double referenceLevel = 1.0, ceilingLevel = 1.0;
    double reading = 0.0;
    double inputCutoffHz = 0.0;
};
} // namespace orvane::circuits
