#include "TransformerCore.h"

#include "FastMath.h"

namespace orvane::circuits
{
void TransformerCore::setAgeing (double saturation, double pinning, double shape, double reversibility)
{
    ageing[0] = clampValue (saturation, 0.9, 1.1);
    ageing[1] = clampValue (pinning, 0.9, 1.1);
    ageing[2] = clampValue (shape, 0.9, 1.1);
    ageing[3] = clampValue (reversibility, 0.9, 1.1);
}
} // namespace orvane::circuits
