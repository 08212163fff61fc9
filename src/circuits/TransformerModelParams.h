#pragma once

namespace orvane::circuits
{
// The 29 numbers that make one transformer model: core material, circuit
// resonances, output scaling and loading. Default member values are the base set,
// used for unknown model indices.
struct TransformerModelParams
{
    double saturation = 1.0;          // saturation magnetisation Ms
    double shape = 0.7;               // Langevin shape parameter a
    double coupling = 0.0016;         // inter-domain coupling alpha
    double pinning = 0.15;            // pinning strength k
    double reversibility = 0.2;       // reversible share c
    double lfCornerHz = 6.0;          // primary inductance corner
    double lfResonanceHz = 19.0;
    double lfResonanceGain = 1.25;
    double lfResonanceQ = 1.0;
    double hfRolloffHz = 45000.0;     // leakage inductance roll-off
    double hfResonanceHz = 30000.0;   // leakage/winding capacitance resonance
    double hfResonanceGain = 1.0;
    double hfResonanceQ = 0.707;
    double outputLevel = 0.89;
    double loadingDepth = 0.0;        // gain drop per unit of signal power
    double fastPowerHz = 5.0;
    double slowPowerHz = 0.05;
    double slowPowerWeight = 0.0;
    double fieldScale = 0.22;         // signal to magnetising field
    double outputScale = 8.0;         // magnetisation back to signal
    double evenScale = 1.0;
    double outputTrim = 1.0;
    double evenAmount = 0.5;          // second-harmonic share
    double cubicAmount = 0.0;
    double levelCubicAmount = 0.0;    // level-dependent third-harmonic share
    double remanence = 0.0;           // fraction of Ms left after magnetisation
    double eddyLoss = 0.0;
    double excessLoss = 0.0;
    double reversibilityScale = 1.0;

    static constexpr int kNumModels = 4;

    // Nominal set of model 0 "M1166", 1 "C9049", 2 "K1166", 3 "L1544"; any other
    // index gives the base set.
    static TransformerModelParams forModel (int modelIndex) noexcept;
};
} // namespace orvane::circuits
