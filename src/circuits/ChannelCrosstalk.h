#pragma once

namespace orvane::circuits
{
// Leakage between the two channels of the output section, rising with supply load.
class ChannelCrosstalk
{
public:
    void prepare (double sampleRate);
    void reset();
    void setCircuit (int circuit);
    void setAge (double factor);
    void setSupplyLevel (double load);
    void processSample (double& left, double& right);

private:
    double sampleRate = 96000.0;
    double ageFactor = 1.0;
    int circuit = 0;
};
} // namespace orvane::circuits
