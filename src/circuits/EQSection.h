#pragma once

#include "EnableRamp.h"
#include "eqcore/ManeyEQ.h"
#include "eqcore/NevyEQ.h"
#include "eqcore/PulteyEQ.h"
#include "eqcore/SllamokEQ.h"

#include <array>
#include <cstdint>

namespace orvane::circuits
{
class PowerSupplyModel;

// The four-band equaliser with four selectable circuit topologies. All four circuits
// are kept tuned to the controls, so a model switch needs no retuning; only the
// selected one runs. Around it the stage smooths the controls, lets neighbouring
// bands interact the way each circuit does, compensates the level on request and
// fades model, sharp and placement changes through a silent point.
class EQSection
{
public:
    enum Model : int
    {
        pultey = 0,
        maney = 1,
        nevy = 2,
        sllamok = 3,
        numModels = 4
    };

    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kSmoothingSeconds = 0.02;

    static constexpr double kHighFrequencyMin = 4000.0, kHighFrequencyMax = 18000.0;
    static constexpr double kMidFrequencyMin = 200.0, kMidFrequencyMax = 12000.0;
    static constexpr double kMidLowFrequencyMin = 200.0, kMidLowFrequencyMax = 12000.0;
    static constexpr double kLowFrequencyMin = 20.0, kLowFrequencyMax = 400.0;
    static constexpr double kMaxGainDb = 12.0;

    static constexpr double kFrequencyPushHz = 1.0;   // retune the circuits after this much movement
    static constexpr double kGainPushDb = 0.02;

    static constexpr double kRailSensitivity = 25.0;  // supply drive per unit of relative rail change
    static constexpr double kRailSaturation = 18.0;
    static constexpr double kSupplyFactorLow = 0.95;
    static constexpr double kSupplyFactorRange = 0.1;

    static constexpr double kAutoGainRate = 2.0;      // envelope and glide, 1/s
    static constexpr double kAutoGainFloor = 1e-7;
    static constexpr double kAutoGainDeadLow = 0.9661, kAutoGainDeadHigh = 1.0351; // about +-0.3 dB
    static constexpr double kAutoGainMin = 0.7943, kAutoGainMax = 1.2589;          // +-2 dB

    static constexpr double kLoadPerDb = 0.004;
    static constexpr double kIdleLoad = 0.005;

    EQSection() noexcept;

    void prepare (double sampleRate);
    void reset();
    void setModel (int model);
    void setHighFrequency (double hz);
    void setMidFrequency (double hz);
    void setMidLowFrequency (double hz);
    void setLowFrequency (double hz);
    void setHighGain (double dB);
    void setMidGain (double dB);
    void setMidLowGain (double dB);
    void setLowGain (double dB);
    void setSharp (bool on);
    void setPreCompressor (bool on);
    bool isPreCompressor() const { return preCompressor.current; }
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    void setTolerance (std::uint64_t seed, double amount);
    void setSupply (PowerSupplyModel* supplyToUse) { supply = supplyToUse; }

    void processSample (double& left, double& right);

    // Read-outs for tests and diagnostics.
    int getModel() const noexcept { return model.current; }
    bool isSharp() const noexcept { return sharp.current; }
    double getMix() const noexcept { return ramp.value(); }
    double getCompensationGain() const noexcept { return compensationGain; }
    const eqcore::EQTopologyBase& topology (int index) const noexcept;

private:
    // A band control: the limited set value (also the smoothing target), the smoothed
    // value and the value last handed to the circuits.
    struct Control
    {
        double target = 0.0;
        double smoothed = 0.0;
        double pushed = 0.0;

        void snap() noexcept { smoothed = pushed = target; }
    };

    eqcore::EQTopologyBase& topologyRef (int index) noexcept;
    void pushFrequencies() noexcept;
    void pushGains() noexcept;
    void applySharpToTopologies() noexcept;
    void applyPending() noexcept;
    double supplyFactor() const noexcept;

    PulteyEQ pulteyEq;
    ManeyEQ maneyEq;
    NevyEQ nevyEq;
    SllamokEQ sllamokEq;

    // indexed by eqcore::Band: low, mid, high, mid-low
    std::array<Control, eqcore::numBands> gains {};
    std::array<Control, eqcore::numBands> frequencies {};
    double smoothingCoefficient = 0.0;

    EnableRamp ramp;
    Deferred<int> model { sllamok, sllamok, false };
    Deferred<bool> sharp;
    Deferred<bool> preCompressor;

    bool autoGain = false;
    double inputEnvelope = 0.0;
    double outputEnvelope = 0.0;
    double compensationGain = 1.0;
    double autoGainCoefficient = 0.0;

    PowerSupplyModel* supply = nullptr;
    double sampleRate = 48000.0;
};
} // namespace orvane::circuits
