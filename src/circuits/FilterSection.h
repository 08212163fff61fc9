#pragma once

#include "EnableRamp.h"

namespace orvane::circuits
{
// High- and low-cut filters in four circuit flavours, placed before or after the
// input transformer.
class FilterSection
{
public:
    void prepare (double sampleRate);
    void reset();
    void setModel (int model);
    void setHighCut (double hz);
    void setLowCut (double hz);
    void setSharp (bool on);
    void setPreTX (bool on);
    void setEnabled (bool enabled);
    void setAutoGain (bool on);
    bool isPreTX() const { return preTX.current; }

    void processSample (double& left, double& right);

private:
    EnableRamp ramp;
    Deferred<bool> preTX;
    double sampleRate = 96000.0;
};
} // namespace orvane::circuits
