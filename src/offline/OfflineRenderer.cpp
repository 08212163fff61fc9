/*
 * Renders audio through StripEngine offline. The Stream render applies the settings to a session,
 * prepares the engine, then walks input plus latency in fixed blocks: it reads input, zero-pads
 * the tail, processes, and writes only the samples that line up with the input once the latency is
 * removed, while sampling each compressor's gain reduction and timing the work. The buffer render
 * wraps that path with a reader from a float buffer and a writer into a double buffer.
 */
#include "OfflineRenderer.h"

#include "engine/FixedSettings.h"
#include "engine/StripEngine.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace orvane::render
{
namespace
{
    double threadCpuSeconds()
    {
        // Per-thread CPU time, so work on other threads or processes does not count.
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
    }
} // namespace

const char* OfflineRenderer::compressorName (int compressor)
{
    switch (compressor)
    {
        case subCompressor: return "sub compressor";
        case hfCompressor: return "HF compressor";
        case mainCompressor: return "main compressor";
        default: return "";
    }
}

OfflineRenderer::Result OfflineRenderer::render (const juce::AudioBuffer<float>& input, double sampleRate,
                                                 const RenderSettings& settings, const Progress& progress, int blockSize)
{
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    // One channel and zero samples at least keep the buffer constructible for empty input, which
    // the Stream render then refuses.
    juce::AudioBuffer<double> output (std::max (1, channels), std::max (0, length));
    output.clear();
    int written = 0;

    Stream stream;
    stream.channels = channels;
    stream.sampleRate = sampleRate;
    stream.length = length;
    stream.read = [&input] (juce::AudioBuffer<double>& block, juce::int64 start, int n) {
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            const float* source = input.getReadPointer (ch, static_cast<int> (start));
            double* d = block.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                d[i] = static_cast<double> (source[i]);
        }
        return true;
    };
    // Appending at `written` works because the Stream render writes in order and, in total,
    // exactly the input's length.
    stream.write = [&output, &written] (const double* const* source, int n) {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            std::copy (source[ch], source[ch] + n, output.getWritePointer (ch, written));
        written += n;
        return true;
    };

    auto result = render (stream, settings, progress, blockSize);
    if (result.ok)
        result.output = std::move (output);
    return result;
}

OfflineRenderer::Result OfflineRenderer::render (const Stream& stream, const RenderSettings& settings, const Progress& progress,
                                                 int blockSize)
{
    Result result;
    const int channels = stream.channels;
    const juce::int64 length = stream.length;
    const double sampleRate = stream.sampleRate;
    blockSize = std::max (1, blockSize);
    if (channels < 1 || channels > 2 || length <= 0)
    {
        result.error = "only mono and stereo audio of non-zero length can be rendered";
        return result;
    }

    const auto started = std::chrono::steady_clock::now();

    // The session holds the settings as a host would leave them (the source, the changes
    // on top, the unit's seed); the sound comes from the engine alone.
    SoundSession session;
    if (auto problem = settings.applyTo (session); problem.isNotEmpty())
    {
        result.error = problem;
        return result;
    }
    FixedSettings fixed;
    // The engine is built from the settings as read back from the session, not from RenderSettings
    // directly.
    session.read (fixed.settings);

    StripEngine engine (fixed);
    engine.restoreUnitSeed (session.getUnitSeed());
    // A file render is what a host's offline render is: the state's "Render at" factor
    // applies unless --oversampling chose one.
    const bool chosen = settings.getOversamplingChoice().has_value();
    engine.setNonRealtime (! chosen);
    engine.setRenderOversampling (session.getRenderAt());
    // Latency comes from the settings before prepare, is reported back to the engine, and decides
    // how much silence follows the input.
    const int latency = engine.settingsLatency();
    engine.setReportedLatency (latency);
    engine.prepare (sampleRate, blockSize, channels);

    result.latencySamples = latency;
    // Index k means a factor of 2^k, so index 2 reports 4.
    result.oversamplingFactor = 1 << engine.getCurrentOversamplingIndex();
    // Without --oversampling, an index that differs from the settings' own can only have come from
    // the Render at factor.
    result.oversamplingReason = chosen ? "--oversampling"
                              : engine.getCurrentOversamplingIndex() != fixed.settings.oversamplingIndex() ? "Render at"
                                                                                                           : "playback";
    result.outputGainDb = fixed.settings.value (StripSettings::outputGain);
    // One gain reduction value per block: 512 samples at 48000 Hz give about 0.0107 s between
    // values.
    result.gainReductionIntervalSeconds = blockSize / sampleRate;

    const auto& metering = engine.getMetering();
    constexpr int meteringStage[numCompressors] = { ChannelStrip::subStage, ChannelStrip::hfStage, ChannelStrip::mainStage };

    // The input, then the silence that brings its last sample out through the latency.
    const juce::int64 total = length + latency;
    juce::AudioBuffer<double> block (channels, blockSize);
    std::vector<const double*> aligned (static_cast<size_t> (channels));
    if (progress)
        progress (0.0);
    const auto processingStarted = std::chrono::steady_clock::now();
    const double cpuStarted = threadCpuSeconds();
    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - position));
        // piece views the first n samples of the reused block without copying, so the shorter last
        // block needs no new buffer.
        juce::AudioBuffer<double> piece (block.getArrayOfWritePointers(), channels, 0, n);
        // With length 1000, block 512 and latency 64, the block at 512 takes 488 input samples and
        // the one at 1024 takes none, only silence.
        const int fromInput = static_cast<int> (std::clamp<juce::int64> (length - position, 0, n));
        if (fromInput > 0 && ! stream.read (piece, position, fromInput))
        {
            result.error = "the render was stopped";
            return result;
        }
        for (int ch = 0; ch < channels; ++ch)
            std::fill (piece.getWritePointer (ch) + fromInput, piece.getWritePointer (ch) + n, 0.0);

        engine.process (piece, std::nullopt);

        // The part of the block that lines up with the input, once the latency is removed.
        const juce::int64 first = std::max<juce::int64> (position - latency, 0);
        const juce::int64 last = std::min<juce::int64> (position + n - latency, length);
        if (last > first)
        {
            // With latency 64, the block at 0 (n 512) writes input 0..447 from offset 64; every
            // later block starts at offset 0.
            const auto offset = static_cast<int> (first - (position - latency));
            for (int ch = 0; ch < channels; ++ch)
                aligned[static_cast<size_t> (ch)] = piece.getReadPointer (ch, offset);
            // A false from either callback ends the render with ok still false.
            if (! stream.write (aligned.data(), static_cast<int> (last - first)))
            {
                result.error = "the render was stopped";
                return result;
            }
        }

        // The meters describe the input the block held; the flush adds nothing to them.
        if (position < length)
            for (int c = 0; c < numCompressors; ++c)
                result.gainReduction[c].push_back (metering.gainReduction[meteringStage[c]][0].load());

        if (progress)
            progress (static_cast<double> (position + n) / static_cast<double> (total));
    }

    result.processingCpuSeconds = threadCpuSeconds() - cpuStarted;
    const auto finished = std::chrono::steady_clock::now();
    result.processingSeconds = std::chrono::duration<double> (finished - processingStarted).count();
    engine.release();
    result.renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    result.ok = true;
    return result;
}
} // namespace orvane::render
