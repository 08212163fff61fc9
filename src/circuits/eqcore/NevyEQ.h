#pragma once

#include "EQTopologyBase.h"

namespace orvane::circuits
{
// Equaliser with small gapped inductors: tighter bells and a light, early-saturating
// core that moves the frequencies only a little.
class NevyEQ final : public eqcore::EQTopologyBase
{
public:
    NevyEQ() noexcept { prepare (kDefaultSampleRate); }

    std::string_view circuitId() const noexcept override { return "circuit-eq-nevy"; }
    void bandQ (eqcore::BandQTable& table) const noexcept override;
    eqcore::ColourAmounts colour() const noexcept override { return { 0.025, 0.0, 0.0 }; }
    bool hasCoreModel() const noexcept override { return true; }
    int coreType() const noexcept override { return 1; }
    void componentValues (eqcore::ComponentValues& values) const noexcept override;
    double coreDepth() const noexcept override { return 0.3; }
};
} // namespace orvane::circuits
