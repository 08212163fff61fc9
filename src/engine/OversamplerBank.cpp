/*
 * Holds one float and one double JUCE oversampler for each index 1..4, the factor being 2 to that
 * power, all built by create; release only marks them unusable, and the latency queries read
 * either a built bank or designs made once on demand.
 */
#include "OversamplerBank.h"

namespace orvane
{
namespace
{
    template <typename T>
    std::unique_ptr<juce::dsp::Oversampling<T>> makeOversampler (int index, int maximumBlockSize)
    {
        using OS = juce::dsp::Oversampling<T>;
        // Two channels, half-band polyphase IIR filters, maximum quality and integer latency,
        // which the whole-sample latency figures rely on.
        auto os = std::make_unique<OS> (2, static_cast<size_t> (index), OS::filterHalfBandPolyphaseIIR, true, true);
        // A block size of 0 still initialises for one sample.
        os->initProcessing (static_cast<size_t> (std::max (maximumBlockSize, 1)));
        return os;
    }
} // namespace

void OversamplerBank::create (int maximumBlockSize)
{
    // reset and latencySamples return early until every slot is filled.
    ready = false;
    for (int k = kMinIndex; k <= kMaxIndex; ++k)
    {
        floats[static_cast<size_t> (k - 1)] = makeOversampler<float> (k, maximumBlockSize);
        doubles[static_cast<size_t> (k - 1)] = makeOversampler<double> (k, maximumBlockSize);
    }
    ready = true;
}

void OversamplerBank::release()
{
    // The oversamplers are kept; only reset and latencySamples become no-ops until create runs
    // again.
    ready = false;
}

double OversamplerBank::latencySamples (int index) const
{
    if (! ready || ! isValidIndex (index))
        return 0.0;
    return static_cast<double> (doubles[static_cast<size_t> (index - 1)]->getLatencyInSamples());
}

int OversamplerBank::latencyFor (int index)
{
    if (! isValidIndex (index))
        return 0;
    // Built once, on the first call, from block-size-1 oversamplers: the latency depends only on
    // the filter design.
    static const std::array<int, kMaxIndex> latencies = [] {
        std::array<int, kMaxIndex> l {};
        for (int k = kMinIndex; k <= kMaxIndex; ++k)
            l[static_cast<size_t> (k - 1)] = static_cast<int> (std::lround (makeOversampler<double> (k, 1)->getLatencyInSamples()));
        return l;
    }();
    return latencies[static_cast<size_t> (index - 1)];
}

void OversamplerBank::reset (int index)
{
    if (! ready || ! isValidIndex (index))
        return;
    floats[static_cast<size_t> (index - 1)]->reset();
    doubles[static_cast<size_t> (index - 1)]->reset();
}
} // namespace orvane
