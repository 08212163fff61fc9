#pragma once

#include "EQTopologyBase.h"

namespace orvane::circuits
{
// Clean active equaliser: no inductors and no colour, so flat settings pass the signal
// unchanged and the Q does not grow with gain.
class SllamokEQ final : public eqcore::EQTopologyBase
{
public:
    SllamokEQ() noexcept { prepare (kDefaultSampleRate); }

    std::string_view circuitId() const noexcept override { return "circuit-eq-sllamok"; }
    void bandQ (eqcore::BandQTable& table) const noexcept override;
};
} // namespace orvane::circuits
