#pragma once

namespace orvane::circuits::eqcore
{
// Magnetic hysteresis of an inductor core (Jiles-Atherton with the Langevin
// anhysteretic curve). Stepped with the field a signal drives into the winding, it
// returns the inductor's effective component value: the nominal value scaled by the
// present differential permeability relative to the unmagnetised core.
class CoreHysteresisModel
{
public:
    struct CoreParameters
    {
        double saturation;     // Ms
        double shape;          // a, width of the anhysteretic curve
        double coupling;       // alpha, inter-domain coupling
        double pinning;        // k, width of the hysteresis loop
        double reversibility;  // c, share of reversible magnetisation
        double fieldScale;     // input units per unit of field
    };

    static constexpr int kNumCoreTypes = 3;
    static constexpr CoreParameters kCoreTypes[kNumCoreTypes] = {
        { 1.0, 0.9, 0.001, 0.08, 0.22, 0.2 },   // 0: passive-network inductor
        { 1.0, 0.7, 0.0015, 0.14, 0.18, 0.08 }, // 1: gapped inductor, early saturation
        { 1.4, 0.75, 0.0012, 0.1, 0.25, 0.3 },  // 2: large core, soft knee
    };

    static constexpr double kMinNominalValue = 1e-9;
    static constexpr double kMinSampleRate = 1000.0;

    CoreHysteresisModel() noexcept { setCoreType (0); }

    // Selects the parameter set of a core type (out-of-range types use type 0).
    void setCoreType (int coreType) noexcept;
    void setNominalValue (double value) noexcept;
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept;

    double nominalValue() const noexcept { return nominal; }
    double magnetisation() const noexcept { return magnetisationM; }
    double sampleRate() const noexcept { return rate; }

    // Steps the core with one input sample and returns the component value.
    double process (double input) noexcept;

    // Steps count independent cores, each with its own input, into values: the same
    // as calling process on each, with the cores' long dependency chains side by side.
    static void processSeveral (CoreHysteresisModel* cores, const double* inputs, double* values, int count) noexcept;

    // Langevin function L(x) = coth(x) - 1/x and its derivative.
    static double langevin (double x) noexcept;
    static double langevinDerivative (double x) noexcept;

private:
    // Two cores in the two lanes of one register: process on each, bit for bit.
    static void processPair (CoreHysteresisModel& first, CoreHysteresisModel& second, double firstInput, double secondInput,
                             double& firstValue, double& secondValue) noexcept;

    CoreParameters params = kCoreTypes[0];
    double inverseFieldScale = 5.0;
    double inverseShape = 1.0;
    double reversibleScale = 1.0;
    double inverseInitialSlope = 1.0;
    double nominal = 1.0;
    double rate = 48000.0;
    double magnetisationM = 0.0;
    double previousField = 0.0;

    // Without field, and without field the sample before, the core does not move: its
    // value then depends on the magnetisation alone and is kept until the core moves.
    double idleValue = 0.0;
    bool idleValueKnown = false;
};
} // namespace orvane::circuits::eqcore
