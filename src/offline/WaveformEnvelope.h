#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvane::render
{
// The extent of a signal per pixel column of a waveform picture, gathered while the
// signal streams past: column c covers the samples from total * c / columns up to the
// next column's first (at least one sample), over all channels, and always reaches 0.
class WaveformEnvelope
{
public:
    WaveformEnvelope (juce::int64 totalSamples, int columns);

    void add (const double* const* channels, int numChannels, int numSamples);

    // (lowest, highest) per column.
    const std::vector<std::pair<float, float>>& getColumns() const noexcept { return columns; }

private:
    juce::int64 columnStart (juce::int64 column) const;
    juce::int64 columnEnd (juce::int64 column) const;

    juce::int64 total;
    std::vector<std::pair<float, float>> columns;
    juce::int64 position = 0;
    juce::int64 firstOpenColumn = 0;
};
} // namespace orvane::render
