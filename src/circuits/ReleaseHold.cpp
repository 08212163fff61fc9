#include "ReleaseHold.h"

#include "FastMath.h"

#include <algorithm>

namespace orvane::circuits
{
void ReleaseHold::prepare (double rate) noexcept
{
    sampleRate = std::max (rate, 1000.0);
    setReleaseMs (releaseMs);
}

void ReleaseHold::reset() noexcept
{
    peak = 0.0;
    counter = 0.0;
    releasing = false;
}

void ReleaseHold::setReleaseMs (double ms) noexcept
{
    releaseMs = std::max (ms, 1e-3);
    releaseUnitsPerSample = 1000.0 / (releaseMs * sampleRate);
}

double ReleaseHold::floorAt (double t) const noexcept
{
    if (variant == Variant::nevy)
    {
        if (t < 1.0)
            return peak / (1.0 + 2.0 * t);
        return peak / 3.0 * fastExp (1.0 - t);
    }

    if (t < 1.7)
        return peak / (1.0 + 1.35 * t);
    if (t < 4.0)
        return peak * 0.30349013657056145 * fastExp (-(t - 1.7) * 0.9090909090909091);
    return 0.0;
}

double ReleaseHold::process (double x) noexcept
{
    if (x > peak + kRiseMarginDb)
    {
        peak = x;
        releasing = false;
        counter = 0.0;
    }
    else if (x >= peak - getDrop())
    {
        releasing = false;
        counter = 0.0;
    }
    else if (releasing)
    {
        counter += 1.0;
    }
    else
    {
        releasing = true;
        counter = 0.0;
    }

    if (! releasing || peak <= kMinPeakDb)
        return x;

    const double floor = floorAt (counter * releaseUnitsPerSample);
    if (floor <= x)
    {
        // The floor has decayed into the plain reduction: the hold is spent and the peak
        // it fell from no longer matters. Re-arm at the present reduction, so the next
        // transient gets its own program-dependent release however large the last one was.
        peak = x;
        releasing = false;
        counter = 0.0;
        return x;
    }
    return floor;
}
} // namespace orvane::circuits
