#pragma once

#include "RenderReport.h"

#include <juce_graphics/juce_graphics.h>

namespace orvane::render
{
// The pictures of a render in one PNG, 1600 pixels wide: the waveform before and after,
// the short-term loudness of both, each compressor's gain reduction over time, and the
// long-term average spectrum of input and output with their difference.
// Everything is drawn from running summaries gathered while the audio streams past,
// never from the whole signal.
class ReportPicture
{
public:
    static constexpr int kWidth = 1600;

    // What the pictures need of the input and the output besides the report.
    struct Summaries
    {
        std::vector<std::pair<float, float>> inputEnvelope, outputEnvelope; // waveformColumns() columns each
        std::vector<float> inputSpectrum, outputSpectrum;                   // SpectrumAnalyser levels
    };

    // How many columns the waveform envelopes are gathered for: one per pixel.
    static int waveformColumns();

    static juce::Image draw (const RenderReport& report, const Summaries& summaries, const OfflineRenderer::Result& render);
};
} // namespace orvane::render
