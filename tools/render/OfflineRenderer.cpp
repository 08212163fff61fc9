/*
 * Runs an input buffer through a freshly built Orvane7Processor offline and collects the output,
 * the timings and per-block gain reduction. render applies the settings, sets a mono or stereo
 * layout, and switches to non-realtime double precision before preparing. It then feeds the input,
 * followed by latency samples of silence, in blocks. Each processed sample is written back shifted
 * by the latency, so the output lines up sample for sample with the input. A progress callback,
 * when given, receives fractions from 0 to 1.
 */
#include "OfflineRenderer.h"

#include <chrono>
#include <ctime>

namespace orvane::render
{
namespace
{
    // CPU time of the calling thread alone, which keeps the processing cost apart from wall-clock
    // time.
    double threadCpuSeconds()
    {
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
        // Indices outside the three compressors give an empty name.
        default: return "";
    }
}

OfflineRenderer::Result OfflineRenderer::render (const juce::AudioBuffer<float>& input, double sampleRate,
                                                 const ProcessorSettings& settings, const Progress& progress, int blockSize)
{
    Result result;
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    // A block size of zero or less is treated as one sample per block.
    blockSize = std::max (1, blockSize);
    if (channels < 1 || channels > 2 || length <= 0)
    {
        result.error = "only mono and stereo audio of non-zero length can be rendered";
        return result;
    }

    const auto started = std::chrono::steady_clock::now();

    Orvane7Processor processor;
    // The settings go in before the layout and prepareToPlay, so a seed or state they restore is
    // already in place when the stages are prepared.
    if (auto problem = settings.applyTo (processor); problem.isNotEmpty())
    {
        result.error = problem;
        return result;
    }

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
    {
        result.error = "the processor refused a " + set.getDescription() + " layout";
        return result;
    }
    processor.setNonRealtime (true);
    processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int latency = processor.getLatencySamples();
    result.latencySamples = latency;
    // The oversampling index counts doublings: index 0 gives 1, index 2 gives 4.
    result.oversamplingFactor = 1 << processor.getCurrentOversamplingIndex();
    if (auto* gain = processor.getValueTreeState().getRawParameterValue ("output-gain"))
        result.outputGainDb = gain->load();
    result.output.setSize (channels, length);
    result.output.clear();
    // One gain-reduction reading is taken per block, so the interval is the block length in
    // seconds; 512 samples at 48000 Hz give about 10.7 ms.
    result.gainReductionIntervalSeconds = blockSize / sampleRate;

    const auto& metering = processor.getMetering();
    constexpr int meteringStage[numCompressors] = { Orvane7Processor::subStage, Orvane7Processor::hfStage, Orvane7Processor::mainStage };

    // The input, then the silence that brings its last sample out through the latency.
    const juce::int64 total = static_cast<juce::int64> (length) + latency;
    juce::AudioBuffer<double> block (channels, blockSize);
    juce::MidiBuffer midi;
    if (progress)
        progress (0.0);
    const auto processingStarted = std::chrono::steady_clock::now();
    const double cpuStarted = threadCpuSeconds();
    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        // With latency 100, length 1000 and blockSize 512, total is 1100 and the blocks are 512,
        // 512 and 76 samples long.
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - position));
        // piece refers to block's channel memory without copying and is limited to n samples, so
        // the processor sees the short last block at its own length.
        juce::AudioBuffer<double> piece (block.getArrayOfWritePointers(), channels, 0, n);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* d = piece.getWritePointer (ch);
            const float* source = input.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const auto index = position + i;
                // Positions past the input's end are fed as silence to flush the latency.
                d[i] = index < length ? static_cast<double> (source[index]) : 0.0;
            }
        }

        processor.processBlock (piece, midi);

        for (int ch = 0; ch < channels; ++ch)
        {
            const double* d = piece.getReadPointer (ch);
            double* destination = result.output.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
            {
                // Block sample i comes out for input position position + i - latency. The first
                // latency samples out are dropped, and the flush supplies the last ones.
                const auto index = position + i - latency;
                if (index >= 0 && index < length)
                    destination[index] = d[i];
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
    // releaseResources falls outside processingSeconds but inside renderSeconds, which also covers
    // construction and preparation.
    processor.releaseResources();
    result.renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    result.ok = true;
    return result;
}
} // namespace orvane::render
