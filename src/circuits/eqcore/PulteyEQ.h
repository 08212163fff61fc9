#pragma once

#include "EQTopologyBase.h"

#include <array>

namespace orvane::circuits
{
// Passive program equaliser: the low band has separate boost and cut networks, so a
// boost goes through the low shelf and a cut through its own, narrower cut shelf at
// the same frequency. The low inductor's core retunes both.
class PulteyEQ final : public eqcore::EQTopologyBase
{
public:
    static constexpr double kCutQ = 1.5;
    static constexpr double kCutQPerDb = 0.045;
    static constexpr double kSharpCutQ = 3.0;
    static constexpr double kSharpCutQPerDb = 0.09;

    PulteyEQ() noexcept;
    ~PulteyEQ() override = default;

    PulteyEQ (const PulteyEQ&) = default;
    PulteyEQ& operator= (const PulteyEQ&) = default;

    std::string_view circuitId() const noexcept override { return "circuit-eq-pultey"; }

    void setLowFrequency (double hz) noexcept override;
    void setLowGain (double dB) noexcept override;
    void setSharp (bool on) noexcept override;
    void processSample (double& left, double& right) noexcept override;

    void bandQ (eqcore::BandQTable& table) const noexcept override;
    eqcore::ColourAmounts colour() const noexcept override { return { 0.05, 0.0, 0.0 }; }
    bool hasCoreModel() const noexcept override { return true; }
    int coreType() const noexcept override { return 0; }

    const eqcore::TrapezoidalSvf& cutFilter (int channel) const noexcept { return cutShelves[static_cast<std::size_t> (channel)]; }

protected:
    void sampleRateChanged (double sampleRate) noexcept override;
    void resetExtraState() noexcept override;

private:
    void updateCutQ() noexcept;

    std::array<eqcore::TrapezoidalSvf, 2> cutShelves { eqcore::TrapezoidalSvf (eqcore::TrapezoidalSvf::lowShelf),
                                                       eqcore::TrapezoidalSvf (eqcore::TrapezoidalSvf::lowShelf) };
};
} // namespace orvane::circuits
