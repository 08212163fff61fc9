#pragma once

#include "AudioFileLoader.h"
#include "LoudnessMeter.h"
#include "OfflineRenderer.h"
#include "RenderOptions.h"
#include "RenderReport.h"
#include "ReportPicture.h"

#include <cstdio>
#include <memory>

namespace orvane::render
{
// Renders one input into its output, streaming: a pass that reads the input (its
// loudness, its non-finite samples, the summaries its pictures need), then render
// passes that read, process and write block by block into a temporary file while the
// output is measured as written. A loudness target takes as many render passes as it
// needs; only the accepted one is moved to the output, together with its picture and
// state file. A failure or an interrupt leaves nothing behind.
class RenderJob
{
public:
    // Integrated loudness gates 400 ms blocks: anything shorter has none.
    static constexpr double kShortestMeasurableSeconds = 0.4;

    RenderJob (const RenderOptions& options, const RenderPlan& plan, double startGainDb, std::FILE* progressStream);

    // True when the output was written; otherwise getError() says why.
    bool run();

    const juce::String& getError() const noexcept { return error; }
    bool wasInterrupted() const noexcept { return interrupted; }
    const RenderReport& getReport() const noexcept { return report; }

private:
    // One render into a temporary file, with the output's figures.
    struct Pass
    {
        std::unique_ptr<AudioFileSaver> saver;
        OfflineRenderer::Result render;
        LoudnessFigures written, unclipped;
        ReportPicture::Summaries outputSummaries;
    };

    bool fail (const juce::String& message);
    bool stopRequested();
    bool analyseInput (AudioFileLoader& source);
    bool renderPass (AudioFileLoader& source, const RenderSettings& settings, const juce::String& label, Pass& pass);
    // Reads and converts a block, with non-finite samples set to zero (and counted, when asked).
    bool readBlock (AudioFileLoader& source, juce::AudioBuffer<double>& block, juce::int64 start, int numSamples, juce::int64* replaced);
    bool finishReport (const Pass& pass, const RenderSettings& settings);
    bool commit (Pass& pass, const juce::MemoryBlock& picture);

    const RenderOptions& options;
    const RenderPlan& plan;
    double startGainDb;
    std::FILE* progressStream;

    AudioFileLoader::Info info;
    juce::AudioBuffer<float> readBuffer;
    LoudnessFigures inputFigures;
    ReportPicture::Summaries inputSummaries;
    juce::int64 replacedSamples = 0;
    juce::MemoryBlock savedState;
    RenderReport report;
    juce::String error;
    bool interrupted = false;
};
} // namespace orvane::render
