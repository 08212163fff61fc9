#include "FilterSection.h"

namespace orvane::circuits
{
void FilterSection::prepare (double rate)
{
    sampleRate = rate < 1000.0 ? 1000.0 : rate;
    ramp.prepare (sampleRate);
    reset();
}
void FilterSection::reset()
{
    preTX.apply();
    ramp.reset();
}
void FilterSection::setModel (int) {}
void FilterSection::setHighCut (double) {}
void FilterSection::setLowCut (double) {}
void FilterSection::setSharp (bool) {}
void FilterSection::setPreTX (bool on) { if (preTX.request (on)) ramp.requestChange(); }
void FilterSection::setEnabled (bool enabled) { ramp.setEnabled (enabled); }
void FilterSection::setAutoGain (bool) {}
void FilterSection::processSample (double&, double&)
{
    if (ramp.advance())
        preTX.apply();
}
} // namespace orvane::circuits
