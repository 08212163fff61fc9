#pragma once

#include "EQTopologyBase.h"

namespace orvane::circuits
{
// Equaliser with large inductor cores: broad, strongly interacting bands whose
// frequencies drift furthest with level.
class ManeyEQ final : public eqcore::EQTopologyBase
{
public:
    ManeyEQ() noexcept { prepare (kDefaultSampleRate); }

    std::string_view circuitId() const noexcept override { return "circuit-eq-maney"; }
    void bandQ (eqcore::BandQTable& table) const noexcept override;
    eqcore::ColourAmounts colour() const noexcept override { return { 0.075, 0.0, 0.0 }; }
    bool hasCoreModel() const noexcept override { return true; }
    int coreType() const noexcept override { return 2; }
    void componentValues (eqcore::ComponentValues& values) const noexcept override;
    double coreDepth() const noexcept override { return 1.15; }
};
} // namespace orvane::circuits
