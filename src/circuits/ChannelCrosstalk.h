#pragma once

namespace orvane::circuits
{
// Leakage between the two channels of the output section, rising with supply load.
// A flat part couples through the shared supply and ground return; a high-frequency
// part (above about 2 kHz) couples capacitively between neighbouring tracks. Both
// grow by up to 12 dB as the loaded supply's impedance shows through.
class ChannelCrosstalk
{
public:
    // Amount bases shared by every circuit, before the circuit scale and ageing.
    // -85 dB flat: a good console output stage measures around -80..-90 dB at 1 kHz.
    static constexpr double kFlatBase = 5.6e-5;
    // -73 dB high-frequency: stray capacitance typically brings ~-70 dB at 10 kHz.
    static constexpr double kHighFrequencyBase = 2.2e-4;
    static constexpr double kCornerHz = 2000.0;
    static constexpr double kMaxSupplyRiseDb = 12.0;
    static constexpr double kSupplyLevelThreshold = 1e-4;

    ChannelCrosstalk()
    {
        setCircuit (0);
        prepare (48000.0);
    }

    void prepare (double sampleRate);
    void reset();
    void setCircuit (int circuit);
    void setAge (double factor);
    void setSupplyLevel (double load);

    void processSample (double& left, double& right) noexcept
    {
        const double l = left, r = right;
        lowpassL += (l - lowpassL) * lowpassCoef;
        lowpassR += (r - lowpassR) * lowpassCoef;
        left = l + ((r - lowpassR) * highFrequencyAmount + r * flatAmount) * supplyGain;
        right = r + ((l - lowpassL) * highFrequencyAmount + l * flatAmount) * supplyGain;
    }

    double getFlatAmount() const noexcept { return flatAmount; }
    double getHighFrequencyAmount() const noexcept { return highFrequencyAmount; }
    double getSupplyGain() const noexcept { return supplyGain; }

private:
    void updateAmounts() noexcept;

    double sampleRate = 48000.0;
    double circuitScale = 0.35;
    double supplySensitivity = 4.0;
    double ageFactor = 1.0;
    double flatAmount = 0.0;
    double highFrequencyAmount = 0.0;
    double lowpassCoef = 0.0;
    double lowpassL = 0.0, lowpassR = 0.0;
    double supplyGain = 1.0;
    double lastSupplyLevel = 0.0;
};
} // namespace orvane::circuits
