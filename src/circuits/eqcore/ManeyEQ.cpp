#include "ManeyEQ.h"

namespace orvane::circuits
{
// Per band, in the order low shelf, mid bell, high shelf, mid-low bell.
void ManeyEQ::bandQ (eqcore::BandQTable& table) const noexcept
{
    table.normal = { 0.75, 0.45, 0.75, 0.45 };
    table.sharp = { 2.0, 2.5, 2.0, 2.5 };
}

void ManeyEQ::componentValues (eqcore::ComponentValues& values) const noexcept
{
    values.value = { 0.15, 0.068, 0.033, 0.068 };
}
} // namespace orvane::circuits
