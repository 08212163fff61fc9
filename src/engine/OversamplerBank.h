#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace orvane
{
// Oversamplers for every factor (2x, 4x, 8x, 16x), in float and double, all built in
// prepare so that switching factor on the audio thread needs only a reset.
class OversamplerBank
{
public:
    static constexpr int kMinIndex = 1;
    static constexpr int kMaxIndex = 4;

    void create (int maximumBlockSize);
    void release();
    bool isReady() const noexcept { return ready; }

    static bool isValidIndex (int index) noexcept { return index >= kMinIndex && index <= kMaxIndex; }

    juce::dsp::Oversampling<float>& forFloat (int index) { return *floats[static_cast<size_t> (index - 1)]; }
    juce::dsp::Oversampling<double>& forDouble (int index) { return *doubles[static_cast<size_t> (index - 1)]; }

    template <typename T>
    juce::dsp::Oversampling<T>& get (int index)
    {
        if constexpr (std::is_same_v<T, float>)
            return forFloat (index);
        else
            return forDouble (index);
    }

    // Latency of the double-precision oversampler in host samples (integer by
    // construction), 0 for an index outside 1..4.
    double latencySamples (int index) const;

    // The same figure without a bank, from the filter designs alone: what the host is
    // told before anything is prepared.
    static int latencyFor (int index);

    void reset (int index);

private:
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> floats;
    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 4> doubles;
    bool ready = false;
};
} // namespace orvane
