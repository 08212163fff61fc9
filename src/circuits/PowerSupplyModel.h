#pragma once

#include <cstdint>

namespace orvane::circuits
{
// The shared power supply: every stage reports its load once per sample and reads
// back the rails, which sag under load, ripple with the rectified mains and split
// slightly between the channels when one side draws more than the other.
class PowerSupplyModel
{
public:
    // One supply design, selected with the input circuit.
    struct Design
    {
        double positiveRail = 18.0;         // nominal V+, V
        double negativeRail = -18.0;        // nominal V-, V
        double sourceResistance = 0.05;     // sag per unit of load
        double attackSeconds = 0.005;       // load follower rise
        double releaseSeconds = 0.005;      // load follower fall
        double rippleDepth = 0.0003;
        double mainsFactor = 100.0;         // pi x this / fs is the 50 Hz phase step
        bool singleRail = false;            // no negative rail
        double conductionThreshold = 0.75;  // rectifier conducts above this |sin|
        double rippleGain = 10.0;
        double coupling = 0.05;             // weight of the signed signal sum
        double outputDepthPositive = 0.0;   // output modulation by V+
        double outputDepthNegative = 0.0;   // output modulation by V-
        double slowSeconds = 0.0;           // slow sag recovery
        double slowShare = 0.0;             // share of the sag that recovers slowly
    };

    // Loads of the two channels, for stages that draw per side.
    struct ChannelLoads
    {
        double left = 0.0;
        double right = 0.0;
    };

    PowerSupplyModel();

    static const Design& designFor (int circuitIndex);

    void prepare (double sampleRate);
    void reset();
    void setCircuit (int circuitIndex);
    void setMains60 (bool on);
    void setSeed (std::uint64_t unitSeed);
    // Ageing of the reservoir capacitors scales the ripple (0.5..2.5).
    void setRippleScale (double scale);
    void setRippleEnabled (bool on) { rippleEnabled = on; }

    // Loads are non-negative numbers in arbitrary units; the signed parts follow the
    // signal and produce the coupling term.
    void addLoad (double load)
    {
        total += load;
        left += 0.5 * load;
        right += 0.5 * load;
    }
    void addLoad (double load, double signedLoad)
    {
        addLoad (load);
        signedSum += signedLoad;
    }
    void addLoad (ChannelLoads loads)
    {
        total += loads.left + loads.right;
        left += loads.left;
        right += loads.right;
    }
    void addLoad (double leftLoad, double rightLoad, double signedLeft, double signedRight)
    {
        addLoad (ChannelLoads { leftLoad, rightLoad });
        signedSum += signedLeft + signedRight;
    }
    // Same as addLoad (ChannelLoads { left, right }).
    void addLoad2 (double leftLoad, double rightLoad) { addLoad (ChannelLoads { leftLoad, rightLoad }); }

    // Once per sample, after every stage reported.
    void advance();

    double nominalPositiveRail() const { return design.positiveRail; }
    double nominalNegativeRail() const { return design.singleRail ? 0.0 : design.negativeRail; }
    double positiveRail() const { return vPlus; }
    double positiveRailLeft() const { return vPlusLeft; }
    double positiveRailRight() const { return vPlusRight; }
    double negativeRail() const { return vMinus; }
    double negativeRailLeft() const { return vMinusLeft; }
    double negativeRailRight() const { return vMinusRight; }
    // How far V+ is from nominal in the form several stages turn into a soft rail
    // response: the deviation g = (V+ / V+ nominal - 1) * sensitivity, e^(2 g) through
    // fastExp (set only for |g| <= 18, where those responses use it) and fastTanh (g).
    // Worked out once each time the rails move, as every stage would work out the same;
    // meaningful with a positive nominal rail only.
    struct RailSigmoid
    {
        double deviation = 0.0;
        double exponential = 1.0;
        double tanh = 0.0;
    };
    static constexpr double kRailSigmoidSensitivity = 24.99999999999998;
    const RailSigmoid& railSigmoid() const { return sigmoid; }
    // The same with a sensitivity of exactly 25.
    const RailSigmoid& railSigmoid25() const { return sigmoid25; }

    // V+ / V+ nominal, 1 when the nominal rail is not positive.
    double railRatio() const { return design.positiveRail > 0.0 ? vPlus / design.positiveRail : 1.0; }
    double couplingTerm() const { return coupling; }
    double outputFactor() const;

    int circuit() const { return circuitIndex; }
    bool isSingleRail() const { return design.singleRail; }
    double smoothedLoad() const { return loadTotal; }
    double rippleValue() const { return ripple; }
    double humPhase() const { return phase; }
    double humSine() const { return humSin; }
    double humCosine() const { return humCos; }

private:
    void updateCoefficients();
    void updateHumIncrement();
    void phaseFromSeed();
    void railsToNominal();
    void updateRailSigmoids();

    Design design;
    int circuitIndex = 0;
    bool circuitSet = false;

    double sampleRate = 48000.0;
    double attack = 0.0, release = 0.0, slowCoefficient = 0.0;
    double rippleSmoothCoefficient = 0.0, rippleLeak = 0.0, rippleCharge = 0.0;

    // this sample's reports
    double total = 0.0, left = 0.0, right = 0.0, signedSum = 0.0;

    double loadTotal = 0.0, loadLeft = 0.0, loadRight = 0.0, slowSag = 0.0;

    double vPlus = 18.0, vMinus = -18.0;
    double vPlusLeft = 18.0, vPlusRight = 18.0, vMinusLeft = -18.0, vMinusRight = -18.0;
    double coupling = 0.0;
    RailSigmoid sigmoid, sigmoid25;
    int sigmoidInterval = 1; // samples between two updates of the sigmoids (control rate)
    int sigmoidCounter = 0;

    bool rippleEnabled = true;
    double rippleScale = 1.0;
    double rippleState = 0.0, rippleSmoothed = 0.0, ripple = 0.0;

    bool mains60 = false;
    double phase = 0.0, increment = 0.0;
    double humSin = 0.0, humCos = 1.0, incrementSin = 0.0, incrementCos = 1.0;

    std::uint64_t seed = 0;
};
} // namespace orvane::circuits
