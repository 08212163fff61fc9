#include "EQSection.h"

#include "FastMath.h"
#include "OnePole.h"
#include "PowerSupplyModel.h"

#include <cmath>

namespace orvane::circuits
{
using eqcore::highBand;
using eqcore::lowBand;
using eqcore::midBand;
using eqcore::midLowBand;

EQSection::EQSection() noexcept
{
    frequencies[highBand].target = 12000.0;
    frequencies[midBand].target = 4000.0;
    frequencies[midLowBand].target = 630.0;
    frequencies[lowBand].target = 120.0;
    prepare (sampleRate);
}

eqcore::EQTopologyBase& EQSection::topologyRef (int index) noexcept
{
    switch (index)
    {
        case pultey: return pulteyEq;
        case maney: return maneyEq;
        case nevy: return nevyEq;
        default: return sllamokEq;
    }
}

const eqcore::EQTopologyBase& EQSection::topology (int index) const noexcept
{
    return const_cast<EQSection*> (this)->topologyRef (index);
}

void EQSection::prepare (double rate)
{
    sampleRate = rate < kMinSampleRate ? kMinSampleRate : rate;
    for (int i = 0; i < numModels; ++i)
        topologyRef (i).prepare (sampleRate);

    ramp.prepare (sampleRate);
    smoothingCoefficient = onepole::timeCoefficient (kSmoothingSeconds * 1000.0, sampleRate);
    autoGainCoefficient = onepole::rateCoefficient (kAutoGainRate, sampleRate);

    // the set values are stored limited already; re-limiting is a no-op kept for safety
    setHighFrequency (frequencies[highBand].target);
    setMidFrequency (frequencies[midBand].target);
    setMidLowFrequency (frequencies[midLowBand].target);
    setLowFrequency (frequencies[lowBand].target);
    for (auto& g : gains)
        g.target = clampValue (g.target, -kMaxGainDb, kMaxGainDb);

    applySharpToTopologies();
    reset();
}

void EQSection::reset()
{
    for (int i = 0; i < numModels; ++i)
        topologyRef (i).reset();

    applyPending();
    ramp.reset();

    for (auto& f : frequencies)
        f.snap();
    for (auto& g : gains)
        g.snap();

    pushFrequencies();
    // The band interplay belongs to the settings, not to their history: push it now
    // rather than waiting for a control to move.
    pushGains();

    inputEnvelope = 0.0;
    outputEnvelope = 0.0;
    compensationGain = 1.0;
}

void EQSection::setModel (int index)
{
    if (model.request (clampValue (index, 0, numModels - 1)))
        ramp.requestChange();
}

void EQSection::setHighFrequency (double hz) { frequencies[highBand].target = clampValue (hz, kHighFrequencyMin, kHighFrequencyMax); }
void EQSection::setMidFrequency (double hz) { frequencies[midBand].target = clampValue (hz, kMidFrequencyMin, kMidFrequencyMax); }
void EQSection::setMidLowFrequency (double hz) { frequencies[midLowBand].target = clampValue (hz, kMidLowFrequencyMin, kMidLowFrequencyMax); }
void EQSection::setLowFrequency (double hz) { frequencies[lowBand].target = clampValue (hz, kLowFrequencyMin, kLowFrequencyMax); }

void EQSection::setHighGain (double dB) { gains[highBand].target = clampValue (dB, -kMaxGainDb, kMaxGainDb); }
void EQSection::setMidGain (double dB) { gains[midBand].target = clampValue (dB, -kMaxGainDb, kMaxGainDb); }
void EQSection::setMidLowGain (double dB) { gains[midLowBand].target = clampValue (dB, -kMaxGainDb, kMaxGainDb); }
void EQSection::setLowGain (double dB) { gains[lowBand].target = clampValue (dB, -kMaxGainDb, kMaxGainDb); }

void EQSection::setSharp (bool on)
{
    if (sharp.request (on))
        ramp.requestChange();
}

void EQSection::setPreCompressor (bool on)
{
    if (preCompressor.request (on))
        ramp.requestChange();
}

void EQSection::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void EQSection::setAutoGain (bool on) { autoGain = on; }

// Every instance of this circuit is built from the same precision parts.
void EQSection::setTolerance (std::uint64_t, double) {}

void EQSection::applySharpToTopologies() noexcept
{
    for (int i = 0; i < numModels; ++i)
    {
        auto& t = topologyRef (i);
        if (t.isSharp() != sharp.current)
            t.setSharp (sharp.current);
    }
}

void EQSection::applyPending() noexcept
{
    model.apply();
    if (sharp.apply())
        applySharpToTopologies();
    preCompressor.apply();
}

void EQSection::pushFrequencies() noexcept
{
    for (int i = 0; i < numModels; ++i)
    {
        auto& t = topologyRef (i);
        t.setHighFrequency (frequencies[highBand].smoothed);
        t.setMidFrequency (frequencies[midBand].smoothed);
        t.setLowFrequency (frequencies[lowBand].smoothed);
        t.setMidLowFrequency (frequencies[midLowBand].smoothed);
    }
    for (auto& f : frequencies)
        f.pushed = f.smoothed;
}

void EQSection::pushGains() noexcept
{
    const double H = gains[highBand].smoothed;
    const double M = gains[midBand].smoothed;
    const double L = gains[lowBand].smoothed;
    const double W = gains[midLowBand].smoothed;

    // Mid and mid-low share the signal where they overlap: when both push the same
    // way, each gives up part of the common amount. Full overlap at one frequency,
    // none 1.5 octaves apart.
    const double fM = std::max (frequencies[midBand].smoothed, 1.0);
    const double fW = std::max (frequencies[midLowBand].smoothed, 1.0);
    const double proximity = 1.0 - std::abs (std::log2 (fW / fM)) * (2.0 / 3.0);
    const double overlap = M * W > 0.0 ? std::min (std::abs (M), std::abs (W)) * std::max (proximity, 0.0) : 0.0;
    const double s = M >= 0.0 ? 1.0 : -1.0;

    // Passive networks also load their neighbours: each band leaks a little of the
    // adjacent bands' settings.
    const auto pushPassive = [&] (eqcore::EQTopologyBase& t, double overlapShare)
    {
        t.setHighGain (H + 0.08 * M);
        t.setMidGain (M + 0.08 * (H + L + W) - overlapShare * s * overlap);
        t.setLowGain (L + 0.08 * (M + W));
        t.setMidLowGain (W + 0.08 * (L + M) * std::min (std::abs (W), 1.0) - overlapShare * s * overlap);
    };

    nevyEq.setHighGain (H);
    nevyEq.setMidGain (M - 0.2 * s * overlap);
    nevyEq.setLowGain (L);
    nevyEq.setMidLowGain (W - 0.2 * s * overlap);

    sllamokEq.setHighGain (H);
    sllamokEq.setMidGain (M);
    sllamokEq.setLowGain (L);
    sllamokEq.setMidLowGain (W);

    pushPassive (pulteyEq, 0.1);
    pushPassive (maneyEq, 0.4);

    for (auto& g : gains)
        g.pushed = g.smoothed;
}

double EQSection::supplyFactor() const noexcept
{
    if (supply == nullptr)
        return 1.0;
    const double nominal = supply->nominalPositiveRail();
    if (nominal <= 0.0)
        return 1.0;

    // A sagging rail drives the circuit a little harder, a high one a little softer.
    // G = (V+ / V+ nominal - 1) * kRailSensitivity and e^(2 G), kept by the supply
    static_assert (kRailSensitivity == 25.0 && kRailSaturation == 18.0);
    const auto& rail = supply->railSigmoid25();
    const double G = rail.deviation;
    if (G > kRailSaturation)
        return kSupplyFactorLow;
    if (G < -kRailSaturation)
        return kSupplyFactorLow + kSupplyFactorRange;
    return kSupplyFactorLow + kSupplyFactorRange / (rail.exponential + 1.0);
}

void EQSection::processSample (double& left, double& right)
{
    // 1-2: smooth the controls; retune the circuits once a frequency has moved 1 Hz
    for (auto& g : gains)
        g.smoothed += (g.target - g.smoothed) * smoothingCoefficient;

    bool frequencyMoved = false;
    for (auto& f : frequencies)
    {
        f.smoothed += (f.target - f.smoothed) * smoothingCoefficient;
        frequencyMoved = frequencyMoved || std::abs (f.smoothed - f.pushed) >= kFrequencyPushHz;
    }
    if (frequencyMoved)
        pushFrequencies();

    // 3: band gains with their interplay, which also depends on the band spacing
    bool gainMoved = false;
    for (const auto& g : gains)
        gainMoved = gainMoved || std::abs (g.smoothed - g.pushed) >= kGainPushDb;
    if (gainMoved || frequencyMoved)
        pushGains();

    // 4-5: the selected circuit, fed by the supply
    auto& circuit = topologyRef (model.current);
    circuit.setSupplyFactor (supplyFactor());

    const double dryLeft = left;
    const double dryRight = right;
    double wetLeft = left;
    double wetRight = right;
    circuit.processSample (wetLeft, wetRight);

    // 6: automatic level compensation, within +-2 dB and with a dead band of +-0.3 dB
    double gainTarget = 1.0;
    if (autoGain)
    {
        inputEnvelope += (std::max (std::abs (dryLeft), std::abs (dryRight)) - inputEnvelope) * autoGainCoefficient;
        outputEnvelope += (std::max (std::abs (wetLeft), std::abs (wetRight)) - outputEnvelope) * autoGainCoefficient;
        if (inputEnvelope > kAutoGainFloor && outputEnvelope > kAutoGainFloor)
        {
            double ratio = inputEnvelope / outputEnvelope;
            if (ratio >= kAutoGainDeadLow && ratio <= kAutoGainDeadHigh)
                ratio = 1.0;
            gainTarget = clampValue (ratio, kAutoGainMin, kAutoGainMax);
        }
    }
    else
    {
        inputEnvelope = 0.0;
        outputEnvelope = 0.0;
    }
    compensationGain += (gainTarget - compensationGain) * autoGainCoefficient;
    wetLeft *= compensationGain;
    wetRight *= compensationGain;

    // 7: fade; pending switches land while the stage is silent
    if (ramp.advance())
        applyPending();

    // 8: mix written so that the end points are exactly dry or exactly wet
    const double mix = ramp.value();
    left = mix * wetLeft + (1.0 - mix) * dryLeft;
    right = mix * wetRight + (1.0 - mix) * dryRight;

    // 9: current drawn, growing with the set band gains
    if (supply != nullptr && mix > 0.0)
    {
        const double totalDb = std::abs (gains[lowBand].target) + std::abs (gains[midLowBand].target)
                             + std::abs (gains[midBand].target) + std::abs (gains[highBand].target);
        supply->addLoad ((totalDb * kLoadPerDb + kIdleLoad) * mix);
    }
}
} // namespace orvane::circuits
