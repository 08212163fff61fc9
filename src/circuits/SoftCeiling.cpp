/*
 * Reductions above the knee approach knee plus range exponentially; smaller or NaN values pass
 * unchanged.
 */
#include "SoftCeiling.h"

#include "FastMath.h"

namespace orvane::circuits
{
double SoftCeiling::apply (double reductionDb) noexcept
{
    if (! (reductionDb > kKneeDb))
        return reductionDb;
    return kKneeDb + kRangeDb * (1.0 - fastExp (-(reductionDb - kKneeDb) / kRangeDb));
}
} // namespace orvane::circuits
