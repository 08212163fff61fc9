/*
 * Splits totalSamples over the columns by integer division and keeps each column's lowest and
 * highest value over all channels as blocks arrive. position counts samples across calls, and
 * samples past total are ignored. firstOpenColumn skips columns whose range has ended. Every pair
 * starts at (0, 0), which is why each extent includes 0.
 */
#include "WaveformEnvelope.h"

#include <algorithm>

namespace orvane::render
{
WaveformEnvelope::WaveformEnvelope (juce::int64 totalSamples, int numColumns)
    : total (std::max<juce::int64> (0, totalSamples)), columns (static_cast<size_t> (std::max (0, numColumns)), { 0.0f, 0.0f })
{
}

juce::int64 WaveformEnvelope::columnStart (juce::int64 column) const
{
    return total * column / static_cast<juce::int64> (columns.size());
}

juce::int64 WaveformEnvelope::columnEnd (juce::int64 column) const
{
    // With 3 samples and 6 columns, column 0 is [0, 1) and column 1 also starts at 3 * 1 / 6 = 0
    // and ends at 1, so sample 0 feeds both.
    return std::max (columnStart (column) + 1, total * (column + 1) / static_cast<juce::int64> (columns.size()));
}

void WaveformEnvelope::add (const double* const* channels, int numChannels, int numSamples)
{
    const auto count = static_cast<juce::int64> (columns.size());
    for (int i = 0; i < numSamples && position < total; ++i, ++position)
    {
        // Ends only grow with the column, so closed columns never reopen.
        while (firstOpenColumn < count && columnEnd (firstOpenColumn) <= position)
            ++firstOpenColumn;
        // A sample can belong to several columns when there are more columns than samples.
        for (auto c = firstOpenColumn; c < count && columnStart (c) <= position; ++c)
        {
            auto& [low, high] = columns[static_cast<size_t> (c)];
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto v = static_cast<float> (channels[ch][i]);
                low = std::min (low, v);
                high = std::max (high, v);
            }
        }
    }
}
} // namespace orvane::render
