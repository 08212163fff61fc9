#pragma once

#include "CoreHysteresisModel.h"
#include "TrapezoidalSvf.h"

#include <array>
#include <string_view>

namespace orvane::circuits::eqcore
{
// Band indices, in the order the per-band tables use.
enum Band : int
{
    lowBand = 0,
    midBand = 1,
    highBand = 2,
    midLowBand = 3,
    numBands = 4
};

// Normal and sharp Q of each band, indexed by Band.
struct BandQTable
{
    std::array<double, numBands> normal { 0.707, 0.707, 0.707, 0.707 };
    std::array<double, numBands> sharp { 0.707, 0.707, 0.707, 0.707 };
};

// Nominal inductor value of each band's core, indexed by Band.
struct ComponentValues
{
    std::array<double, numBands> value { 0.1, 0.047, 0.022, 0.047 };
};

// Colouring amounts of a circuit. Only the drive feeds a processing path; the other
// two are carried for completeness.
struct ColourAmounts
{
    double drive = 0.0;
    double secondary = 0.0;
    double tertiary = 0.0;
};

// A stereo four-band equaliser circuit (low shelf, mid-low bell, mid bell, high
// shelf) built from trapezoidal state-variable filters. Circuits with inductors let
// each band's frequency follow a magnetic-core model driven by the signal: as the
// core's permeability moves, the band retunes by the square root of the inductance
// ratio. The derived classes set the Q tables, the colour and the core data.
class EQTopologyBase
{
public:
    static constexpr double kDefaultSampleRate = 48000.0;
    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMaxGainDb = 24.0;
    static constexpr double kQGrowthPerDb = 0.03;     // bands narrow as they are pushed
    static constexpr double kColourThreshold = 1e-6;
    static constexpr int kRetuneInterval = 8;         // samples between core retunes
    static constexpr double kStateRateHz = 2000.0;    // component state follower, 1/s
    static constexpr double kRetuneThreshold = 1e-4;  // relative frequency move
    static constexpr double kMinCoreFrequencyHz = 20.0;

    EQTopologyBase() noexcept;
    virtual ~EQTopologyBase() = default;

    EQTopologyBase (const EQTopologyBase&) = default;
    EQTopologyBase& operator= (const EQTopologyBase&) = default;

    virtual std::string_view circuitId() const noexcept = 0;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    virtual void setLowFrequency (double hz) noexcept;
    void setMidLowFrequency (double hz) noexcept;
    void setMidFrequency (double hz) noexcept;
    void setHighFrequency (double hz) noexcept;

    virtual void setLowGain (double dB) noexcept;
    void setMidLowGain (double dB) noexcept;
    void setMidGain (double dB) noexcept;
    void setHighGain (double dB) noexcept;

    virtual void setSharp (bool on) noexcept;
    bool isSharp() const noexcept { return sharp; }

    // Scales the colour drive with the supply (1 at the nominal rail).
    void setSupplyFactor (double factor) noexcept;
    double supplyFactor() const noexcept { return supply; }

    virtual void processSample (double& left, double& right) noexcept;

    virtual void bandQ (BandQTable& table) const noexcept = 0;
    virtual ColourAmounts colour() const noexcept { return {}; }
    virtual bool hasCoreModel() const noexcept { return false; }
    virtual int coreType() const noexcept { return 0; }
    virtual void componentValues (ComponentValues& values) const noexcept { values = ComponentValues {}; }
    virtual double coreDepth() const noexcept { return 1.0; }

    double sampleRate() const noexcept { return fs; }
    // Samples between two steps of the cores: 1 up to the control rate, where a step
    // more per retune moves the tuning by nothing measurable.
    int coreStepInterval() const noexcept { return coreInterval; }
    double nominalFrequency (int band) const noexcept { return nominalHz[static_cast<std::size_t> (band)]; }
    // The band gain the circuit's drive follows.
    double bandGain (int band) const noexcept { return coreGainDb[static_cast<std::size_t> (band)]; }
    const TrapezoidalSvf& filter (int band, int channel) const noexcept { return filters[index (band, channel)]; }
    double lastAppliedFrequency (int band, int channel) const noexcept { return lastAppliedHz[index (band, channel)]; }
    double componentState (int band, int channel) const noexcept { return componentStates[index (band, channel)]; }
    bool usesCoreModel() const noexcept { return coreModelUsed; }

protected:
    virtual void sampleRateChanged (double) noexcept {}
    virtual void resetExtraState() noexcept {}

    static constexpr std::size_t index (int band, int channel) noexcept
    {
        return static_cast<std::size_t> (band * 2 + channel);
    }

    TrapezoidalSvf& filterRef (int band, int channel) noexcept { return filters[index (band, channel)]; }

    double limitFrequency (double hz) const noexcept;
    void setBandFrequency (int band, double hz) noexcept;
    void setBandGain (int band, double dB) noexcept;
    // Sets the gain the core drive follows without touching the filters.
    void setCoreGain (int band, double dB) noexcept;
    void updateQValues() noexcept;

    // One filter step of a band. Its core is fed separately, through feedCores.
    double filterBand (int band, int channel, double x) noexcept { return filters[index (band, channel)].processSample (x); }

    // Feeds every core the signal that entered its band this sample (indexed like the
    // filters, band * 2 + channel) when the circuit has cores, on every coreStepInterval-th
    // sample. The cores move the tuning only at the next retune, so they may run after
    // the filters; run together, their independent chains overlap.
    void feedCores (const std::array<double, numBands * 2>& bandInputs) noexcept;

    // Counts one stereo sample; every kRetuneInterval samples retunes the filters to
    // their component states. Returns true when a retune pass ran.
    bool advanceRetune() noexcept;

private:
    void updateCoreShape (int band) noexcept;
    void updateCoreDrive() noexcept;

    double fs = kDefaultSampleRate;
    bool sharp = false;

    std::array<TrapezoidalSvf, numBands * 2> filters;
    std::array<double, numBands> nominalHz { 120.0, 1000.0, 12000.0, 630.0 };
    std::array<double, numBands> coreGainDb {};
    std::array<double, numBands * 2> lastAppliedHz {};

    bool coreModelUsed = false;
    double colourDrive = 0.0;
    double depth = 1.0;
    ComponentValues components;
    std::array<CoreHysteresisModel, numBands * 2> cores;
    std::array<double, numBands * 2> componentStates {};
    std::array<double, numBands> coreShape {}; // field per unit input, without the drive
    double coreDrive = 0.02;                    // 0.16 * drive + 0.02
    double stateCoefficient = 0.0;   // component state follower over one core step
    int retuneCounter = 0;
    int coreInterval = 1;
    int coreCounter = 0;

    double supply = 1.0;
};
} // namespace orvane::circuits::eqcore
