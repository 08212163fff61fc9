#include "DryRing.h"

namespace orvane
{
void DryRing::prepare (int maximumBlockLength)
{
    // Room for a whole block plus the longest latency the chain can report.
    const int needed = maximumBlockLength <= 4096 ? 4159 : maximumBlockLength + 63;
    int size = 1;
    while (size <= needed)
        size <<= 1;
    ringLeft.assign (static_cast<size_t> (size), 0.0);
    ringRight.assign (static_cast<size_t> (size), 0.0);
    mask = size - 1;
    writePosition = blockStart = 0;
}

void DryRing::clear()
{
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0);
    std::fill (ringRight.begin(), ringRight.end(), 0.0);
    writePosition = blockStart = 0;
}
} // namespace orvane
