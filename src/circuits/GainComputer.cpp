#include "GainComputer.h"

namespace orvane::circuits
{
void GainComputer::setRatio (double newRatio) noexcept
{
    ratio = newRatio >= 1.0 ? newRatio : 1.0; // also catches NaN
    slope = 1.0 - 1.0 / ratio;
}
} // namespace orvane::circuits
