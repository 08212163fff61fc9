/*
 * Builds each model's parameter set from one table. Every row pairs a pointer to a
 * TransformerModelParams member with that member's value in the base column and in the four model
 * columns. forModel copies one column into a default-constructed set.
 */
#include "TransformerModelParams.h"

namespace orvane::circuits
{
namespace
{
    using P = TransformerModelParams;

    // One row per field; columns base, M1166, C9049, K1166, L1544.
    struct Row
    {
        // A pointer to member, so a single loop can write any field of the set row by row.
        double P::*field;
        double values[5];
    };

    // Column 0 holds the same values as the struct's default members, so the base column leaves
    // each field at its default.
    constexpr Row kTable[] = {
        { &P::saturation,         { 1.0,     1.0,      0.96,     1.05,     1.2 } },
        { &P::shape,              { 0.7,     0.7,      0.95,     0.58,     1.2 } },
        { &P::coupling,           { 0.0016,  0.0016,   0.0011,   0.0018,   0.0005 } },
        { &P::pinning,            { 0.15,    0.03,     0.028,    0.033,    0.005 } },
        { &P::reversibility,      { 0.2,     0.9,      0.88,     0.92,     0.995 } },
        { &P::lfCornerHz,         { 6.0,     12.0,     12.0,     9.0,      2.0 } },
        { &P::lfResonanceHz,      { 19.0,    19.0,     15.5,     21.0,     5.0 } },
        { &P::lfResonanceGain,    { 1.25,    2.0,      1.15,     1.32,     1.0 } },
        { &P::lfResonanceQ,       { 1.0,     1.0,      1.0,      1.0,      0.5 } },
        { &P::hfRolloffHz,        { 45000.0, 50000.0,  55000.0,  48000.0,  70000.0 } },
        { &P::hfResonanceHz,      { 30000.0, 30000.0,  26000.0,  33000.0,  40000.0 } },
        { &P::hfResonanceGain,    { 1.0,     1.109,    1.084,    1.129,    1.06 } },
        { &P::hfResonanceQ,       { 0.707,   2.2,      2.2,      2.2,      1.2 } },
        { &P::outputLevel,        { 0.89,    0.89,     0.91,     0.88,     0.977 } },
        { &P::loadingDepth,       { 0.0,     0.01,     0.02,     0.03,     0.005 } },
        { &P::fastPowerHz,        { 5.0,     5.0,      5.0,      5.0,      5.0 } },
        { &P::slowPowerHz,        { 0.05,    0.05,     0.05,     0.05,     0.05 } },
        { &P::slowPowerWeight,    { 0.0,     0.25,     0.25,     0.25,     0.1 } },
        { &P::fieldScale,         { 0.22,    0.021,    0.021,    0.022,    0.008 } },
        { &P::outputScale,        { 8.0,     69.54,    96.53,    62.97,    300.0 } },
        { &P::evenScale,          { 1.0,     0.010644, 0.004934, 0.012765, 1.0 } },
        { &P::outputTrim,         { 1.0,     1.0,      1.0,      1.0,      1.0 } },
        { &P::evenAmount,         { 0.5,     0.353,    0.5745,   0.201,    0.0 } },
        { &P::cubicAmount,        { 0.0,     0.0,      -1000.0,  0.0,      0.0 } },
        { &P::levelCubicAmount,   { 0.0,     -8.0,     0.0,      -3.0,     0.0 } },
        { &P::remanence,          { 0.0,     0.0005,   0.0005,   0.0005,   0.0 } },
        { &P::eddyLoss,           { 0.0,     3e-7,     1.5e-7,   3e-7,     3e-8 } },
        { &P::excessLoss,         { 0.0,     3e-6,     1.5e-6,   3e-6,     3e-7 } },
        { &P::reversibilityScale, { 1.0,     0.7238,   0.7238,   0.7238,   1.0 } },
    };

    // Counts rows only, tying the table's length to the 29 fields the set declares.
    static_assert (sizeof (kTable) / sizeof (kTable[0]) == 29, "every field of the set has a row");
} // namespace

TransformerModelParams TransformerModelParams::forModel (int modelIndex) noexcept
{
    // Model indices 0..3 read columns 1..4; any other index, such as −1 or 4, reads column 0, the
    // base set.
    const int column = (modelIndex >= 0 && modelIndex < kNumModels) ? modelIndex + 1 : 0;
    TransformerModelParams params;
    // Rows are written in table order, each to its own field; a field without a row keeps its
    // default member value.
    for (const auto& row : kTable)
        params.*row.field = row.values[column];
    return params;
}
} // namespace orvane::circuits
