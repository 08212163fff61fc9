#include "NevyEQ.h"

namespace orvane::circuits
{
// Per band, in the order low shelf, mid bell, high shelf, mid-low bell.
void NevyEQ::bandQ (eqcore::BandQTable& table) const noexcept
{
    table.normal = { 0.8, 1.1, 0.95, 1.1 };
    table.sharp = { 2.5, 3.0, 2.5, 3.0 };
}

void NevyEQ::componentValues (eqcore::ComponentValues& values) const noexcept
{
    values.value = { 0.12, 0.056, 0.027, 0.056 };
}
} // namespace orvane::circuits
