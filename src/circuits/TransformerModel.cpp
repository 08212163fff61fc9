#include "TransformerModel.h"

#include "FastMath.h"

namespace orvane::circuits
{
void TransformerModel::setRole (int newRole) { role = newRole; }
void TransformerModel::prepare (double rate, int steps)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    substeps = steps;
    ramp.prepare (sampleRate);
    reset();
}
void TransformerModel::reset()
{
    cores[0].reset();
    cores[1].reset();
    ramp.reset();
}
void TransformerModel::setTolerance (std::uint64_t, double) {}
void TransformerModel::setModel (int m) { model = clampValue (m, 0, 3); }
void TransformerModel::setDrive (double percent) { drive = clampValue (percent, 0.0, 200.0); }
void TransformerModel::setInputCircuit (int circuit) { inputCircuit = clampValue (circuit, 0, 2); }
void TransformerModel::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void TransformerModel::setTermination (int t) { termination = clampValue (t, 0, 2); }
void TransformerModel::processSample (double&, double&) { ramp.advance(); }
} // namespace orvane::circuits
