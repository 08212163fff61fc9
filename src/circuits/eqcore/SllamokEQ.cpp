#include "SllamokEQ.h"

namespace orvane::circuits
{
// Per band, in the order low shelf, mid bell, high shelf, mid-low bell.
void SllamokEQ::bandQ (eqcore::BandQTable& table) const noexcept
{
    table.normal = { 0.707, 0.85, 0.707, 0.85 };
    table.sharp = { 2.2, 2.5, 2.2, 2.5 };
}
} // namespace orvane::circuits
