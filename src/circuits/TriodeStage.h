#pragma once

#include <cstdint>

namespace orvane::circuits
{
// A common-cathode triode stage on the Koren plate-current law. Mono; the owner
// keeps one per channel. The plate sits at its solved operating point; the signal
// moves the grid, positive grid swings charge the coupling network and shift the
// bias, and the output is AC-coupled and softly limited.
class TriodeStage
{
public:
    struct Design
    {
        double amplification = 35.0;   // mu
        double exponent = 1.4;         // ex
        double kG1 = 780.0;
        double kP = 320.0;
        double kVB = 50.0;
        double plateSupply = 250.0;    // B+, V
        double plateResistor = 27000.0; // Rp, ohm
        double gridBias = -2.0;        // V
        double driveScale = 2.5;       // signal units to grid volts
        double outputScale = 0.08;     // plate volts per (Rp * output unit)
    };

    static constexpr double kMuSpread = 0.1;
    static constexpr double kG1Spread = 0.15;
    static constexpr double kPSpread = 0.08;
    static constexpr double kBiasSpread = 100.0; // +-0.1 V at amount 1
    static constexpr double kExponentSpread = 0.02;

    TriodeStage();

    void prepare (double sampleRate);
    void reset();

    void setDrive (double drive);        // 0..2
    void setHeater (double factor);      // 0.9..1.1: emission scales with heater power
    void setType (int row);              // reloads the design values and solves the operating point

    // Draws this tube's spreads from its own stream of the unit seed and keeps its
    // small-signal gain within +-0.2 dB of nominal. Amount 0 restores the design.
    void setTolerance (std::uint64_t unitSeed, std::uint64_t streamA, std::uint64_t streamB, double amount);

    double processSample (double x);

    double operatingPlateVoltage() const { return vp0; }
    double operatingPlateCurrent() const { return ip0; }
    double gridCharge() const { return charge; }
    double amplification() const { return params.amplification; }
    double kG1() const { return params.kG1; }
    double kP() const { return params.kP; }
    double gridBias() const { return params.gridBias; }
    double exponent() const { return params.exponent; }
    double outputScale() const { return params.outputScale; }

    // Plate current (A) of a tube with the given values.
    static double plateCurrent (const Design& tube, double plateVoltage, double gridVoltage, double heater = 1.0);

    // Plate voltage where the load line meets the tube's curve at its bias.
    static double solveOperatingPoint (const Design& tube);

    static const Design& designRow (int row);

private:
    void solveOperatingPoint();

    Design params;
    int type = 0;
    double vp0 = 125.0, ip0 = 0.0;
    double drive = 1.0;
    double heater = 1.0;
    double charge = 0.0;
    double chargeDecay = 1.0, chargeRate = 0.0;
    double sampleRate = 48000.0;
    double highpassCoefficient = 0.0;
    double highpassState = 0.0;
    double previousOutput = 0.0;
};
} // namespace orvane::circuits
