/*
 * Renders one input into its planned outputs. run() opens the file, measures it once in
 * analyseInput and renders it through renderPass. When a loudness target is set, further passes
 * follow with a corrected output gain. It then checks the true-peak ceiling, fills the report in
 * finishReport, draws the optional picture and commits the files last. Failures go through fail(),
 * which stores the message and returns false. Reads check the interrupt flag block by block, and
 * stopRequested is checked again before commit. The member info, read once from the loader, sizes
 * every buffer, meter and analyser.
 */
#include "RenderJob.h"

#include "InterruptFlag.h"
#include "ProgressDisplay.h"
#include "SpectrumAnalyser.h"
#include "WaveformEnvelope.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // A loudness target is met when the output lands this close; the gain moves in 0.1 dB steps.
    constexpr double kTargetTolerance = 0.1;
    // Passes aim at half the tolerance, so landing within 0.05 LU ends the search early, while
    // final acceptance allows 0.1 LU.
    constexpr double kTargetAim = 0.05;
    // Includes the first pass, so at most four gain corrections follow it.
    constexpr int kMaximumTargetPasses = 5;
    // Frames read from the input at a time in the pass that measures it.
    constexpr int kReadBlock = 16384;

    juce::String describeFormat (const juce::String& name, int bits, bool floatingPoint)
    {
        // Gives the name, then for example " 24-bit", with " float" appended for floating-point
        // words.
        return name + " " + juce::String (bits) + "-bit" + (floatingPoint ? " float" : "");
    }

    // Written through a temporary file in the target's folder and renamed.
    juce::String writeFile (const juce::File& target, const void* data, size_t size)
    {
        // An empty return means success; the target changes only once the whole data is written.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (! temporary.getFile().replaceWithData (data, size) || ! temporary.overwriteTargetFileWithTemporary())
            return "cannot write " + target.getFullPathName();
        return {};
    }

    // The meters and analysers take channel pointer arrays. These pointers are valid only while
    // block keeps its storage.
    std::vector<const double*> pointersOf (const juce::AudioBuffer<double>& block)
    {
        std::vector<const double*> pointers;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            pointers.push_back (block.getReadPointer (ch));
        return pointers;
    }
} // namespace

RenderJob::RenderJob (const RenderOptions& o, const RenderPlan& p, double gainDb, std::FILE* stream)
    : options (o), plan (p), startGainDb (gainDb), progressStream (stream)
{
}

bool RenderJob::fail (const juce::String& message)
{
    // Holds only the latest message; callers return the false directly.
    error = message;
    return false;
}

bool RenderJob::stopRequested()
{
    // Latches: once the flag is seen, interrupted stays true and every later call returns true and
    // restates the error for this input.
    if (InterruptFlag::isRaised())
    {
        interrupted = true;
        error = "interrupted; nothing was written for " + plan.input.getFileName();
    }
    return interrupted;
}

bool RenderJob::readBlock (AudioFileLoader& source, juce::AudioBuffer<double>& block, juce::int64 start, int numSamples,
                           juce::int64* replaced)
{
    if (stopRequested())
        return false;
    // The float read buffer is kept between calls. It is regrown only when the channel count
    // differs or a longer block is asked for, and then to at least kReadBlock frames.
    if (readBuffer.getNumChannels() != info.channels || readBuffer.getNumSamples() < numSamples)
        readBuffer.setSize (info.channels, std::max (numSamples, kReadBlock));
    if (! source.read (readBuffer, start, numSamples))
        return fail ("cannot read the audio of " + plan.input.getFullPathName() + " (file damaged or cut short?)");
    // Non-finite samples are always replaced before conversion to double. They are counted only
    // when replaced is given, which only the measuring pass does.
    const auto count = AudioFileLoader::replaceNonFinite (readBuffer, numSamples);
    if (replaced != nullptr)
        *replaced += count;
    for (int ch = 0; ch < info.channels; ++ch)
    {
        const float* from = readBuffer.getReadPointer (ch);
        double* to = block.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            to[i] = static_cast<double> (from[i]);
    }
    return true;
}

bool RenderJob::analyseInput (AudioFileLoader& source)
{
    LoudnessMeter meter (info.channels, info.sampleRate);
    if (meter.getError().isNotEmpty())
        return fail (meter.getError());
    // An empty File means no picture was asked for. The envelope then gets zero columns and
    // neither analyser is fed.
    const bool picture = plan.picture != juce::File();
    WaveformEnvelope envelope (info.length, picture ? ReportPicture::waveformColumns() : 0);
    SpectrumAnalyser spectrum (info.channels);

    ProgressDisplay progress (progressStream, ProgressDisplay::styleFor (progressStream, options.quiet),
                              plan.input.getFileName() + " (measuring the input)", info.seconds());
    juce::AudioBuffer<double> block (info.channels, kReadBlock);
    replacedSamples = 0;
    for (juce::int64 position = 0; position < info.length; position += kReadBlock)
    {
        // The last block is shorter: 40000 frames are read as 16384, 16384 and 7232.
        const int n = static_cast<int> (std::min<juce::int64> (kReadBlock, info.length - position));
        if (! readBlock (source, block, position, n, &replacedSamples))
            return false;
        const auto pointers = pointersOf (block);
        meter.add (pointers.data(), n);
        if (picture)
        {
            envelope.add (pointers.data(), info.channels, n);
            spectrum.add (pointers.data(), n);
        }
        progress.update (static_cast<double> (position + n) / static_cast<double> (info.length));
    }
    progress.finish();

    // Refused only after the whole file has been read, so the message gives the full count.
    if (replacedSamples > 0 && ! options.sanitise)
        return fail (plan.input.getFullPathName() + " contains " + juce::String (replacedSamples)
                     + " NaN or infinite samples (--sanitise replaces them with silence)");
    // The meter's figures are taken only after the file was accepted, then its error is checked
    // once more.
    inputFigures = meter.finish();
    if (meter.getError().isNotEmpty())
        return fail (meter.getError());
    if (picture)
    {
        inputSummaries.inputEnvelope = envelope.getColumns();
        inputSummaries.inputSpectrum = spectrum.levels();
    }
    return true;
}

bool RenderJob::renderPass (AudioFileLoader& source, const RenderSettings& settings, const juce::String& label, Pass& pass)
{
    // Each pass gets a fresh saver owned by Pass; the report later asks it for the clipped-sample
    // count.
    pass.saver = std::make_unique<AudioFileSaver> (plan.output, info.sampleRate, info.channels, plan.format, options.bits);
    if (auto problem = pass.saver->open(); problem.isNotEmpty())
        return fail (problem);

    // The file as written, and (where words are shorter than float) the signal before
    // clipping, whose peaks the report gives when the file clipped.
    LoudnessMeter writtenMeter (info.channels, info.sampleRate);
    // Only for 16 and 24 bit, where words can clip. For 32-bit float the written figures are
    // reused as the unclipped ones.
    std::unique_ptr<LoudnessMeter> unclippedMeter;
    if (options.bits < 32)
        unclippedMeter = std::make_unique<LoudnessMeter> (info.channels, info.sampleRate, LoudnessMeter::Figures::peaksOnly);
    // The saver reports what it actually wrote through this callback, which captures the local
    // meter by reference.
    pass.saver->onWritten ([&writtenMeter] (const double* const* channels, int n) { writtenMeter.add (channels, n); });

    const bool picture = plan.picture != juce::File();
    WaveformEnvelope envelope (info.length, picture ? ReportPicture::waveformColumns() : 0);
    SpectrumAnalyser spectrum (info.channels);

    OfflineRenderer::Stream stream;
    stream.channels = info.channels;
    stream.sampleRate = info.sampleRate;
    stream.length = info.length;
    // Render reads pass no counter, since the measuring pass already counted and judged the
    // replaced samples.
    stream.read = [this, &source] (juce::AudioBuffer<double>& block, juce::int64 start, int n) { return readBlock (source, block, start, n, nullptr); };
    // Returning false stops the renderer. The saver's message is kept in error through fail().
    stream.write = [&] (const double* const* channels, int n) {
        if (auto problem = pass.saver->write (channels, n); problem.isNotEmpty())
            return fail (problem);
        if (unclippedMeter != nullptr)
            unclippedMeter->add (channels, n);
        if (picture)
        {
            envelope.add (channels, info.channels, n);
            spectrum.add (channels, n);
        }
        return true;
    };

    ProgressDisplay progress (progressStream, ProgressDisplay::styleFor (progressStream, options.quiet), label, info.seconds());
    pass.render = OfflineRenderer::render (stream, settings, [&progress] (double f) { progress.update (f); });
    progress.finish();
    // A message already in error came from a read, write or interrupt inside the render and is
    // kept. Otherwise the renderer's own error is used.
    if (! pass.render.ok)
        return error.isNotEmpty() ? false : fail (pass.render.error);
    const auto finished = pass.saver->finish();
    pass.saver->onWritten ({}); // the meter it fed ends with this pass
    if (finished.isNotEmpty())
        return fail (finished);

    pass.written = writtenMeter.finish();
    if (unclippedMeter != nullptr)
        pass.unclipped = unclippedMeter->finish();
    else
        pass.unclipped = pass.written;
    if (picture)
    {
        pass.outputSummaries.outputEnvelope = envelope.getColumns();
        pass.outputSummaries.outputSpectrum = spectrum.levels();
    }
    // An interrupt raised after the last read still fails the pass.
    return ! stopRequested();
}

bool RenderJob::run()
{
    AudioFileLoader source (plan.input);
    if (auto problem = source.open(); problem.isNotEmpty())
        return fail (problem);
    info = source.getInfo();

    const auto name = plan.input.getFileName();
    if (options.targetLufs.has_value() && info.seconds() < kShortestMeasurableSeconds)
        return fail (name + " lasts " + juce::String (info.seconds(), 2) + " s; integrated loudness needs at least "
                     + juce::String (kShortestMeasurableSeconds, 1) + " s of audio, so there is none to bring to "
                     + juce::String (*options.targetLufs, 1) + " LUFS");

    if (! analyseInput (source))
        return false;

    auto settings = options.settings;
    Pass pass;
    if (! renderPass (source, settings, name, pass))
        return false;

    // Targeting starts from the output gain the settings gave, as read by the caller from a probe
    // session.
    double gain = startGainDb;
    if (options.targetLufs.has_value())
    {
        const double target = *options.targetLufs;
        // A silent render has no finite integrated loudness, so no gain could reach the target.
        if (! std::isfinite (pass.written.integratedLufs))
            return fail (name + " renders to silence; there is no loudness to bring to " + juce::String (target, 1) + " LUFS");
        for (int number = 2; number <= kMaximumTargetPasses && std::abs (pass.written.integratedLufs - target) > kTargetAim; ++number)
        {
            // The correction assumes loudness moves dB for dB with output gain and is rounded to
            // 0.1 dB. With gain 0, target -14 and measured -17.26: (0 - 14 + 17.26) * 10 = 32.6,
            // which rounds to 33, giving 3.3 dB.
            const double wanted = std::round ((gain + target - pass.written.integratedLufs) * 10.0) / 10.0;
            if (wanted < -12.0 || wanted > 12.0)
                return fail ("reaching " + juce::String (target, 1) + " LUFS needs about " + juce::String (wanted, 1)
                             + " dB of output gain; output-gain goes from -12 to +12 dB");
            // A correction that rounds back to the current gain would render the same output
            // again, so the search stops there.
            if (std::abs (wanted - gain) < 0.05)
                break;
            gain = wanted;
            settings.setOutputGainDb (gain);
            // Resetting the pass releases the previous saver before the next pass opens the same
            // output.
            pass = Pass();
            if (! renderPass (source, settings, name + " (pass " + juce::String (number) + ")", pass))
                return false;
        }
        // Judged against the last pass, whichever condition ended the loop.
        if (std::abs (pass.written.integratedLufs - target) > kTargetTolerance)
            return fail ("could not bring " + name + " to " + juce::String (target, 1) + " LUFS (reached "
                         + juce::String (pass.written.integratedLufs, 2) + " LUFS with " + juce::String (gain, 1) + " dB output gain)");
    }

    // Checked on the final pass before anything is committed, so a refusal writes none of the
    // outputs.
    if (options.ceilingDbtp.has_value() && pass.written.truePeakDbtp > *options.ceilingDbtp)
        return fail ("the output of " + name + " would peak at " + juce::String (pass.written.truePeakDbtp, 2)
                     + " dBTP, above the ceiling of " + juce::String (*options.ceilingDbtp, 1) + " dBTP"
                     + (options.targetLufs.has_value() ? " at " + juce::String (*options.targetLufs, 1) + " LUFS; nothing was written"
                                                       : juce::String ("; nothing was written")));

    if (! finishReport (pass, settings))
        return false;

    juce::MemoryBlock picture;
    if (plan.picture != juce::File())
    {
        // The input summaries are copied, leaving the member intact; the output ones are moved out
        // of the pass.
        auto summaries = inputSummaries;
        summaries.outputEnvelope = std::move (pass.outputSummaries.outputEnvelope);
        summaries.outputSpectrum = std::move (pass.outputSummaries.outputSpectrum);
        const auto image = ReportPicture::draw (report, summaries, pass.render);
        // Drawing can take a while, so the interrupt flag is checked again before encoding.
        if (stopRequested())
            return false;
        juce::MemoryOutputStream png (picture, false);
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return fail ("cannot draw the picture " + plan.picture.getFullPathName());
    }
    if (stopRequested())
        return false;
    return commit (pass, picture);
}

bool RenderJob::finishReport (const Pass& pass, const RenderSettings& settings)
{
    RenderSettings::Applied applied;
    {
        // Applying the final settings, including any gain set by targeting, to a throwaway session
        // yields the changes, seed and state to save.
        SoundSession probe;
        if (auto problem = settings.applyTo (probe, &applied); problem.isNotEmpty())
            return fail (problem);
    }
    savedState = applied.state;

    const auto& render = pass.render;
    report.inputFile = plan.input.getFullPathName();
    report.outputFile = plan.output.getFullPathName();
    report.sampleRate = info.sampleRate;
    report.channels = info.channels;
    report.seconds = info.seconds();
    report.inputFormat = describeFormat (info.formatName, info.bitsPerSample, info.floatingPoint);
    report.outputFormat = describeFormat (AudioFileSaver::nameOf (plan.format), options.bits, options.bits == 32)
                          + (options.bits < 32 ? ", TPDF dither" : "");
    // The description comes from the settings as given, while the changes come from the final
    // settings.
    report.settings = options.settings.describe();
    report.changes = applied.changes;
    report.limitedTimes = applied.limitedTimes;
    report.seed = applied.seed;
    report.oversamplingFactor = render.oversamplingFactor;
    report.oversamplingReason = render.oversamplingReason;
    report.latencySamples = render.latencySamples;
    report.outputGainDb = render.outputGainDb;
    report.targeted = options.targetLufs.has_value();
    report.targetLufs = options.targetLufs.value_or (0.0);
    report.replacedSamples = replacedSamples;
    // Counted by the saver of the final pass only.
    report.clippedSamples = pass.saver->clippedSamples();
    report.input = inputFigures;
    report.output = pass.written;
    report.unclippedTruePeakDbtp = pass.unclipped.truePeakDbtp;
    report.unclippedSamplePeakDbfs = pass.unclipped.samplePeakDbfs;
    for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
        report.gainReduction[c] = RenderReport::summarise (render.gainReduction[c]);
    report.renderSeconds = render.renderSeconds;
    report.processingSeconds = render.processingSeconds;
    report.processingCpuSeconds = render.processingCpuSeconds;
    return true;
}

// The audio, its picture and its state file appear together, at the very end.
bool RenderJob::commit (Pass& pass, const juce::MemoryBlock& picture)
{
    // The audio is committed first, then the picture, then the state file. Each later write runs
    // only if the ones before it succeeded.
    if (auto problem = pass.saver->commit(); problem.isNotEmpty())
        return fail (problem);
    if (plan.picture != juce::File())
        if (auto problem = writeFile (plan.picture, picture.getData(), picture.getSize()); problem.isNotEmpty())
            return fail (problem);
    // An empty File means --save-state was not given.
    if (plan.savedState != juce::File())
        if (auto problem = writeFile (plan.savedState, savedState.getData(), savedState.getSize()); problem.isNotEmpty())
            return fail (problem);
    return true;
}
} // namespace orvane::render
