/*
 * Runs a stereo four-band equaliser whose band frequencies can follow magnetic-core models.
 * prepare sets the rate, the Q values, the cores and their field scaling, then calls reset, which
 * clears the filters and cores and puts every filter back on its nominal frequency. Each
 * processSample passes each channel through the bands in series, records what entered each band,
 * feeds those inputs to the cores every coreInterval samples, and every kRetuneInterval samples
 * retunes each filter from its smoothed component state. Filters, cores, component states and last
 * applied frequencies all share the layout band * 2 + channel.
 */
#include "EQTopologyBase.h"

#include "../ControlRate.h"
#include "../FastMath.h"

#include <cmath>

namespace orvane::circuits::eqcore
{
EQTopologyBase::EQTopologyBase() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        filters[index (lowBand, channel)].setType (TrapezoidalSvf::lowShelf);
        filters[index (midBand, channel)].setType (TrapezoidalSvf::bell);
        filters[index (highBand, channel)].setType (TrapezoidalSvf::highShelf);
        filters[index (midLowBand, channel)].setType (TrapezoidalSvf::bell);
    }

    // Each filter still runs at its default rate here; prepare, which the derived constructors
    // call, limits these frequencies to the real rate.
    for (int band = 0; band < numBands; ++band)
        for (int channel = 0; channel < 2; ++channel)
        {
            filters[index (band, channel)].setFrequency (nominalHz[static_cast<std::size_t> (band)]);
            lastAppliedHz[index (band, channel)] = nominalHz[static_cast<std::size_t> (band)];
        }
}

double EQTopologyBase::limitFrequency (double hz) const noexcept
{
    return clampValue (hz, TrapezoidalSvf::kMinFrequencyHz, TrapezoidalSvf::kMaxFrequencyRatio * fs);
}

void EQTopologyBase::prepare (double newRate) noexcept
{
    // Rates below kMinSampleRate are raised to it, so fs is never zero in the divisions below.
    fs = newRate > kMinSampleRate ? newRate : kMinSampleRate;

    // A filter limits its frequency to the new rate; give each band its nominal
    // frequency back so that a trip through a low rate leaves no trace.
    for (int band = 0; band < numBands; ++band)
        for (int channel = 0; channel < 2; ++channel)
        {
            auto& f = filters[index (band, channel)];
            f.setSampleRate (fs);
            f.setFrequency (limitFrequency (nominalHz[static_cast<std::size_t> (band)]));
        }

    // Q depends on the colour drive and on the current filter gains, so it is recomputed whenever
    // the circuit is prepared.
    updateQValues();
    coreInterval = controlrate::intervalFor (fs);
    // Scaling by coreInterval keeps the follower's time constant the same however many samples
    // pass between core steps: with an interval of 1 at 48 kHz, 1 - exp(-2000 / 48000) is about
    // 0.0408 per step.
    stateCoefficient = 1.0 - std::exp (-kStateRateHz * coreInterval / fs);

    colourDrive = colour().drive;
    // When the circuit has no cores, the cores and component states are left unconfigured, and
    // feedCores and advanceRetune return at once.
    coreModelUsed = hasCoreModel();
    if (coreModelUsed)
    {
        componentValues (components);
        depth = coreDepth();
        const int type = coreType();

        for (int band = 0; band < numBands; ++band)
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& core = cores[index (band, channel)];
                core.setCoreType (type);
                core.setNominalValue (components.value[static_cast<std::size_t> (band)]);
                core.setSampleRate (fs);
                // A state equal to the nominal value gives a ratio of 1 in advanceRetune, so the
                // filter sits exactly on its nominal frequency.
                componentStates[index (band, channel)] = core.nominalValue();
            }
    }

    // This must run after depth is set, because coreShape is scaled by it.
    for (int band = 0; band < numBands; ++band)
        updateCoreShape (band);
    updateCoreDrive();

    // The derived hook runs before reset, so its resetExtraState sees filters that are already
    // back on their nominal frequencies.
    sampleRateChanged (fs);
    reset();
}

void EQTopologyBase::reset() noexcept
{
    for (auto& f : filters)
        f.reset();

    if (coreModelUsed)
        for (std::size_t i = 0; i < cores.size(); ++i)
        {
            cores[i].reset();
            componentStates[i] = cores[i].nominalValue();
        }

    // With the cores demagnetised every filter is back at its nominal frequency; the
    // filters must sit there too, or a retune would never move them again.
    for (int band = 0; band < numBands; ++band)
        for (int channel = 0; channel < 2; ++channel)
        {
            const double f0 = nominalHz[static_cast<std::size_t> (band)];
            filters[index (band, channel)].setFrequency (limitFrequency (f0));
            lastAppliedHz[index (band, channel)] = f0;
        }

    retuneCounter = 0;
    coreCounter = 0;
    resetExtraState();
}

// The nominal frequency keeps the request; only the filters are limited to the rate,
// so a later prepare at a higher rate brings the band back where it was set.
void EQTopologyBase::setBandFrequency (int band, double hz) noexcept
{
    // Only the lower limit applies to the stored request; there is no upper limit here.
    nominalHz[static_cast<std::size_t> (band)] = std::max (hz, TrapezoidalSvf::kMinFrequencyHz);
    const double limited = limitFrequency (hz);
    filters[index (band, 0)].setFrequency (limited);
    filters[index (band, 1)].setFrequency (limited);
    updateCoreShape (band);
}

void EQTopologyBase::setBandGain (int band, double dB) noexcept
{
    const double limited = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    filters[index (band, 0)].setGain (limited);
    filters[index (band, 1)].setGain (limited);
    setCoreGain (band, limited);
    // A coloured circuit's Q depends on the gain, so Q must follow every gain change.
    updateQValues();
}

void EQTopologyBase::setCoreGain (int band, double dB) noexcept
{
    coreGainDb[static_cast<std::size_t> (band)] = clampValue (dB, -kMaxGainDb, kMaxGainDb);
    updateCoreShape (band);
}

void EQTopologyBase::setLowFrequency (double hz) noexcept { setBandFrequency (lowBand, hz); }
void EQTopologyBase::setMidLowFrequency (double hz) noexcept { setBandFrequency (midLowBand, hz); }
void EQTopologyBase::setMidFrequency (double hz) noexcept { setBandFrequency (midBand, hz); }
void EQTopologyBase::setHighFrequency (double hz) noexcept { setBandFrequency (highBand, hz); }

void EQTopologyBase::setLowGain (double dB) noexcept { setBandGain (lowBand, dB); }
void EQTopologyBase::setMidLowGain (double dB) noexcept { setBandGain (midLowBand, dB); }
void EQTopologyBase::setMidGain (double dB) noexcept { setBandGain (midBand, dB); }
void EQTopologyBase::setHighGain (double dB) noexcept { setBandGain (highBand, dB); }

void EQTopologyBase::setSharp (bool on) noexcept
{
    // An unchanged flag returns early and skips the Q recompute.
    if (on == sharp)
        return;
    sharp = on;
    updateQValues();
}

void EQTopologyBase::setSupplyFactor (double factor) noexcept
{
    supply = factor;
    updateCoreDrive();
}

void EQTopologyBase::updateQValues() noexcept
{
    BandQTable table;
    bandQ (table);
    const bool coloured = colour().drive > kColourThreshold;

    for (int band = 0; band < numBands; ++band)
    {
        const auto b = static_cast<std::size_t> (band);
        double q = sharp ? table.sharp[b] : table.normal[b];
        // a coloured circuit's band narrows the harder it is pushed
        if (coloured)
            q *= 1.0 + kQGrowthPerDb * std::abs (filters[index (band, 0)].getGain());
        q = clampValue (q, TrapezoidalSvf::kMinQ, TrapezoidalSvf::kMaxQ);
        filters[index (band, 0)].setQ (q);
        filters[index (band, 1)].setQ (q);
    }
}

void EQTopologyBase::updateCoreShape (int band) noexcept
{
    const auto b = static_cast<std::size_t> (band);
    const double magnitude = std::abs (coreGainDb[b]);
    const double d = std::min (magnitude, 1.0);
    // Field in the core: grows with the band's boost or cut, is larger for the big
    // low-frequency inductors, and fades in smoothly from 0 dB.
    coreShape[b] = (magnitude / 12.0) * 100.0 / (std::max (nominalHz[b], kMinCoreFrequencyHz) + 100.0)
                 * (3.0 - 2.0 * d) * d * d * depth;
}

void EQTopologyBase::updateCoreDrive() noexcept
{
    // Even with no colour the drive keeps a 0.02 floor. With drive 0.075 and supply 1 it is 0.032.
    coreDrive = 0.16 * colourDrive * supply + 0.02;
}

bool EQTopologyBase::advanceRetune() noexcept
{
    // Without cores the counter never advances, so no retune pass ever reports true.
    if (! coreModelUsed)
        return false;
    if (++retuneCounter < kRetuneInterval)
        return false;
    retuneCounter = 0;

    for (int band = 0; band < numBands; ++band)
    {
        const double f0 = nominalHz[static_cast<std::size_t> (band)];
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto i = index (band, channel);
            const double nominal = cores[i].nominalValue();
            // A core whose nominal value is at or below 1e-12 leaves its filter where it is.
            if (nominal <= 1e-12)
                continue;

            // resonance of an LC section: f is proportional to 1 / sqrt(L)
            const double f = clampValue (f0 * std::sqrt (nominal / std::max (componentStates[i], 1e-9)), 0.5 * f0, 3.0 * f0);
            double& last = lastAppliedHz[i];
            // Only moves of at least 0.01 % are applied: at 1000 Hz, steps under 0.1 Hz are
            // skipped. Taking the larger of last and 1 keeps the ratio bounded when last is 0 or
            // tiny.
            if (std::abs (f - last) / std::max (last, 1.0) >= kRetuneThreshold)
            {
                filters[i].setFrequency (limitFrequency (f));
                // The unlimited frequency is stored, so the next comparison is made against what
                // the core asked for, not against what the filter accepted.
                last = f;
            }
        }
    }
    return true;
}

void EQTopologyBase::feedCores (const std::array<double, numBands * 2>& bandInputs) noexcept
{
    // Because of the short-circuit, the counter only advances when cores exist. The cores step
    // once every coreInterval calls.
    if (! coreModelUsed || ++coreCounter < coreInterval)
        return;
    coreCounter = 0;

    std::array<double, numBands * 2> fields, values;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = bandInputs[i] * coreShape[i / 2] * coreDrive;
    CoreHysteresisModel::processSeveral (cores.data(), fields.data(), values.data(), static_cast<int> (values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        componentStates[i] += (values[i] - componentStates[i]) * stateCoefficient;
}

void EQTopologyBase::processSample (double& left, double& right) noexcept
{
    std::array<double, numBands * 2> bandInputs;
    double x[2] = { left, right };
    // The bands run in series in this order, which differs from the index order, so each band's
    // recorded input is the output of the band before it.
    for (const int band : { lowBand, midLowBand, midBand, highBand })
        for (int channel = 0; channel < 2; ++channel)
        {
            bandInputs[index (band, channel)] = x[channel];
            x[channel] = filterBand (band, channel, x[channel]);
        }
    left = x[0];
    right = x[1];

    // The cores step after the filters; their new values reach the filters only at the next retune
    // pass.
    feedCores (bandInputs);
    advanceRetune();
}
} // namespace orvane::circuits::eqcore
