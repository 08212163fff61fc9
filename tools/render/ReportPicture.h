#pragma once

#include "RenderReport.h"

#include <juce_graphics/juce_graphics.h>

namespace orvane::render
{
// The pictures of a render in one PNG, 1600 pixels wide: the waveform before and after,
// the short-term loudness of both, each compressor's gain reduction over time, and the
// long-term average spectrum of input and output with their difference.
class ReportPicture
{
public:
    static constexpr int kWidth = 1600;

    static juce::Image draw (const RenderReport& report, const juce::AudioBuffer<float>& input,
                             const juce::AudioBuffer<double>& output, const OfflineRenderer::Result& render);

    // Written through a temporary file and renamed; empty text on success.
    static juce::String save (const juce::Image& image, const juce::File& target);
};
} // namespace orvane::render
