#include "PulteyEQ.h"

#include "../FastMath.h"

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
using eqcore::lowBand;
using eqcore::midBand;
using eqcore::highBand;
using eqcore::midLowBand;

PulteyEQ::PulteyEQ() noexcept
{
    prepare (kDefaultSampleRate);
}

// Per band, in the order low shelf, mid bell, high shelf, mid-low bell.
void PulteyEQ::bandQ (eqcore::BandQTable& table) const noexcept
{
    table.normal = { 0.9, 0.6, 0.85, 0.6 };
    table.sharp = { 2.2, 2.5, 2.2, 2.5 };
}

void PulteyEQ::setLowFrequency (double hz) noexcept
{
    EQTopologyBase::setLowFrequency (hz);
    for (auto& cut : cutShelves)
        cut.setFrequency (limitFrequency (hz));
}

void PulteyEQ::setLowGain (double dB) noexcept
{
    const double limited = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    // boost and cut are separate networks: each only ever sees its own direction
    for (int channel = 0; channel < 2; ++channel)
    {
        filterRef (lowBand, channel).setGain (std::max (limited, 0.0));
        cutShelves[static_cast<std::size_t> (channel)].setGain (std::min (limited, 0.0));
    }
    // the core carries the band's signal whichever network is working
    setCoreGain (lowBand, limited);
    updateQValues();
    updateCutQ();
}

void PulteyEQ::setSharp (bool on) noexcept
{
    const bool changed = on != isSharp();
    EQTopologyBase::setSharp (on);
    if (changed)
        updateCutQ();
}

void PulteyEQ::updateCutQ() noexcept
{
    // the cut network narrows as it digs deeper
    const double depthDb = std::abs (cutShelves[0].getGain());
    const double q = isSharp() ? kSharpCutQ + kSharpCutQPerDb * depthDb : kCutQ + kCutQPerDb * depthDb;
    for (auto& cut : cutShelves)
        cut.setQ (q);
}

void PulteyEQ::sampleRateChanged (double rate) noexcept
{
    for (auto& cut : cutShelves)
    {
        cut.setSampleRate (rate);
        cut.setFrequency (limitFrequency (nominalFrequency (lowBand)));
    }
    updateCutQ();
}

void PulteyEQ::resetExtraState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& cut = cutShelves[static_cast<std::size_t> (channel)];
        cut.reset();
        cut.setFrequency (filter (lowBand, channel).getFrequency());
    }
}

void PulteyEQ::processSample (double& left, double& right) noexcept
{
    std::array<double, eqcore::numBands * 2> bandInputs;
    double x[2] = { left, right };
    for (int channel = 0; channel < 2; ++channel)
    {
        double y = x[channel];
        bandInputs[index (lowBand, channel)] = y;
        y = filterBand (lowBand, channel, y);
        y = cutShelves[static_cast<std::size_t> (channel)].processSample (y);
        for (const int band : { midLowBand, midBand, highBand })
        {
            bandInputs[index (band, channel)] = y;
            y = filterBand (band, channel, y);
        }
        x[channel] = y;
    }
    left = x[0];
    right = x[1];
    feedCores (bandInputs);

    // the cut network shares the low inductor, so it follows the low shelf's retune
    if (advanceRetune())
        for (int channel = 0; channel < 2; ++channel)
            cutShelves[static_cast<std::size_t> (channel)].setFrequency (lastAppliedFrequency (lowBand, channel));
}
} // namespace orvane::circuits
