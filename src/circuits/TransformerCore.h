#pragma once

namespace orvane::circuits
{
// One channel of a transformer: magnetic core with hysteresis and its circuit.
class TransformerCore
{
public:
    void setFieldBias (double bias) { fieldBias = bias; }
    void setAgeing (double saturation, double pinning, double shape, double reversibility);
    double magnetisation() const { return magnetisationValue; }
    double processSample (double x) { return x; }
    void reset() { magnetisationValue = 0.0; }

private:
    double fieldBias = 0.0;
    double magnetisationValue = 0.0;
    double ageing[4] { 1.0, 1.0, 1.0, 1.0 };
};
} // namespace orvane::circuits
