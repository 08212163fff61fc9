#pragma once

#include "RenderSettings.h"

#include <functional>
#include <vector>

namespace orvane::render
{
// Runs a whole file through the sound engine as a host printing offline would run the
// plug-in: settings applied before activation, the engine prepared (which runs its own
// pre-roll), then the audio in fixed blocks followed by enough silence to flush the
// reported latency. The output is aligned with the input and has its length.
// The audio streams: it is pulled from a source and handed to a sink block by block, so
// a render needs the same memory for a minute as for hours.
class OfflineRenderer
{
public:
    static constexpr int kDefaultBlockSize = 512;

    // The compressors whose gain reduction the report follows, in report order.
    enum Compressor { subCompressor, hfCompressor, mainCompressor, numCompressors };
    static const char* compressorName (int compressor);

    struct Result
    {
        bool ok = false;
        juce::String error;
        juce::AudioBuffer<double> output; // only from the whole-buffer render
        int latencySamples = 0;
        int oversamplingFactor = 0;
        // Why the render ran at that factor: "--oversampling", "Render at" (the state's
        // render setting) or "playback" (the settings' oversampling choice).
        juce::String oversamplingReason;
        float outputGainDb = 0.0f;
        // Gain reduction in dB (positive) of each compressor after every block, and the
        // time between two values.
        std::vector<float> gainReduction[numCompressors];
        double gainReductionIntervalSeconds = 0.0;
        // Wall-clock time of the whole render (pre-roll included), and the wall-clock
        // and CPU time of this thread for the audio alone, from which the real-time
        // factors follow (CPU time holds still on a machine that is busy with other work).
        double renderSeconds = 0.0;
        double processingSeconds = 0.0;
        double processingCpuSeconds = 0.0;
    };

    // Called with 0 when the processor is prepared and the audio starts, then with the
    // fraction done (0..1) after every block.
    using Progress = std::function<void (double fraction)>;

    struct Stream
    {
        int channels = 0;
        double sampleRate = 0.0;
        juce::int64 length = 0;
        // Fills the first numSamples of `block` with the input from `start`; false stops the render.
        std::function<bool (juce::AudioBuffer<double>& block, juce::int64 start, int numSamples)> read;
        // Takes the next numSamples of output, aligned with the input; false stops the render.
        std::function<bool (const double* const* channels, int numSamples)> write;
    };

    static Result render (const Stream& stream, const RenderSettings& settings, const Progress& progress = {},
                          int blockSize = kDefaultBlockSize);

    // A whole buffer in memory, the output in Result::output.
    static Result render (const juce::AudioBuffer<float>& input, double sampleRate, const RenderSettings& settings,
                          const Progress& progress = {}, int blockSize = kDefaultBlockSize);
};
} // namespace orvane::render
