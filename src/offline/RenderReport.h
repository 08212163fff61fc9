#pragma once

#include "LoudnessMeter.h"
#include "OfflineRenderer.h"

namespace orvane::render
{
// What one render did: the files, the settings, the loudness of input and output and
// the gain reduction of each compressor. Printed as a table, or as JSON for scripts.
struct RenderReport
{
    struct GainReduction
    {
        double maximumDb = 0.0;
        double averageDb = 0.0;
    };

    juce::String inputFile, outputFile;
    double sampleRate = 0.0;
    int channels = 0;
    double seconds = 0.0;
    juce::String inputFormat;  // "WAV 24-bit"
    juce::String outputFormat; // "FLAC 16-bit, TPDF dither"
    juce::String settings;     // "program 6 \"Punchy Master\""
    juce::StringArray changes; // every setting that differs from the program, preset or state
    juce::StringArray limitedTimes; // compressor times the selected circuit limits, as the panel shows them
    juce::String seed;         // the unit's seed
    int oversamplingFactor = 0;
    juce::String oversamplingReason; // "--oversampling", "Render at" or "playback"
    int latencySamples = 0;
    double outputGainDb = 0.0;
    bool targeted = false;
    double targetLufs = 0.0;
    juce::int64 replacedSamples = 0;
    juce::int64 clippedSamples = 0; // beyond full scale in a 16 or 24-bit output
    // Input as read; output as the file holds it (after dither and clipping). When
    // samples were clipped, the peaks the output would have had without clipping.
    LoudnessFigures input, output;
    double unclippedTruePeakDbtp = 0.0, unclippedSamplePeakDbfs = 0.0;
    GainReduction gainReduction[OfflineRenderer::numCompressors];
    double renderSeconds = 0.0, processingSeconds = 0.0, processingCpuSeconds = 0.0;

    // Maximum and mean of a gain-reduction series.
    static GainReduction summarise (const std::vector<float>& series);

    // Seconds of audio processed per second of wall-clock time and of CPU time.
    double realTimeFactor() const { return processingSeconds > 0.0 ? seconds / processingSeconds : 0.0; }
    double cpuRealTimeFactor() const { return processingCpuSeconds > 0.0 ? seconds / processingCpuSeconds : 0.0; }

    juce::String toTable() const;
    juce::var toJson() const;
};
} // namespace orvane::render
