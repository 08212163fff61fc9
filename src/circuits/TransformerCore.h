#pragma once

#include "TransformerModelParams.h"

#include <cstdint>

namespace orvane::circuits
{
// One channel of a transformer. The signal is integrated into a magnetising field
// (the primary's flux), driven through a Jiles-Atherton hysteresis loop, turned
// back into a signal by differentiation (the secondary's induced voltage) and
// shaped by the winding resonances and a slow power-dependent loading.
class TransformerCore
{
public:
    TransformerCore();

    // Rate is the oversampled stage rate (at least 1000 Hz); the hysteresis runs
    // `substeps` times per sample (at least once). Coefficients only; the state is
    // cleared on the first call alone.
    void prepare (double sampleRate, int substeps);

    // Clears every filter, integrator, envelope and hysteresis state.
    void reset();

    // Loads the nominal set of a model, recomputes the coefficients and clears the state.
    void loadModel (int modelIndex);

    // Restores the nominal set of the current model and varies it by this unit's
    // component tolerances; the state is kept.
    void applyTolerance (std::uint64_t unitSeed, std::uint64_t roleConstant, int channel, double amount);

    void setOutputRole (bool isOutput);
    void setCircuitLfScale (double scale);
    void setCircuitHfScale (double scale);
    void setRailFactor (double factor);
    void setDrive (double drive);
    void setFieldBias (double bias) { fieldBias = bias; }
    void setAgeing (double saturation, double pinning, double shape, double reversibility);

    double processSample (double x);

    // Both channels of a stereo transformer in one pass; same result as two
    // processSample calls.
    static void processPair (TransformerCore& left, TransformerCore& right, double& l, double& r);

    double magnetisation() const { return m; }
    double magnetisationRate() const { return mDot; }
    // Saturation magnetisation Ms including ageing: the bound of the magnetisation.
    double saturationMagnetisation() const { return ms; }
    double shapedDrive() const { return drive; }
    double railFactor() const { return rail; }
    int modelIndex() const { return model; }
    const TransformerModelParams& parameters() const { return params; }

    // Langevin function coth z - 1/z and its derivative; a series near zero keeps
    // both free of cancellation.
    static void langevin (double z, double& value, double& derivative) noexcept;
    // Its series near zero alone (|z| < 0.5).
    static void langevinSeries (double z, double& value, double& derivative) noexcept;

private:
    void updateCoefficients();
    void updateHfRolloff();
    void updateLfResonance();
    void updateHysteresisConstants();
    void hysteresisStep (double field, bool quiet);
    // The sample's hysteresis sub-steps of both channels, one channel per lane.
    static void hysteresisPair (TransformerCore& left, TransformerCore& right) noexcept;
    void beginSample (double x);
    void substep (int i);
    double finishSample();

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        void setPeaking (double hz, double q, double gain, double sampleRate) noexcept;
        void clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }

        double process (double x) noexcept
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    TransformerModelParams params;
    int model = 0;
    double sampleRate = 48000.0;
    int substeps = 4;
    double stepRate = 48000.0 * 4;           // 1 / dt of one hysteresis sub-step
    double stepTime = 1.0 / (48000.0 * 4);
    double inverseSubsteps = 0.25;
    bool prepared = false;
    bool outputRole = false;

    double rail = 1.0;
    double drive = 1.0;
    double limitedDrive = 1.0;    // drive with its floor: field multiplier
    double inverseDrive = 1.0;    // divides the output back to level
    double ageing[4] { 1.0, 1.0, 1.0, 1.0 }; // saturation, pinning, shape, reversibility
    double circuitLfScale = 1.0;
    double circuitHfScale = 1.0;
    double fieldBias = 0.0;

    // coefficients
    double kInt = 0.0;            // flux integrator and the LF high-passes
    double integratorGain = 1.0;
    double differentiatorScale = 1.0;
    double kFast = 0.0, kSlow = 0.0, kHf = 0.0;
    double kLevel = 0.0, kSlowField = 0.0, kDc = 0.0, kResid = 0.0;
    double kEnvAttack = 0.0, kEnvRelease = 0.0;
    double quietThreshold = 0.0;
    double outGain = 1.0, evenGain = 1.0, gainNorm = 1.0;
    double fieldPerInput = 0.0;   // fieldScale / rail
    Biquad lfResonance, hfResonance;

    // hysteresis constants (with ageing)
    double ms = 1.0;              // saturation magnetisation
    double inverseShape = 1.0;    // 1 / a
    double msOverShape = 1.0;     // Ms / a
    double reversible = 0.0;      // c
    double pinningK = 0.0;        // k
    double remanenceLevel = 0.0;  // remanence * Ms
    double couplingOverShape = 0.0, excessOverShape = 0.0, eddyOverShape = 0.0; // alpha / a and the losses / a

    // state
    double level = 0.0, slowField = 0.0, envelope = 0.0, flux = 0.0;
    double previousField = 0.0;   // integrated field of the previous sample
    double integratedField = 0.0; // this sample's integrated field
    double fieldSpan = 0.0;       // its rise over the previous sample
    double stepBias = 0.0;        // bias and slow field of this sample, added to every sub-step's field
    double sampleLevel = 0.0;
    bool quietNow = false;
    double m = 0.0;               // magnetisation
    double lastField = 0.0;       // field of the previous hysteresis sub-step
    double direction = 1.0;
    double mDot = 0.0;
    double relaxation = 0.0;
    double residual = 0.0, dc = 0.0, previousU = 0.0;
    double lowCut1 = 0.0, lowCut2 = 0.0, hfState = 0.0;
    double fastPower = 0.0, slowPower = 0.0;
};
} // namespace orvane::circuits
