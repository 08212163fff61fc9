/*
 * Writes double-precision audio through a JUCE WAV, AIFF or FLAC writer into a hidden temporary
 * file next to the target, and renames it onto the target only in commit. Samples pass frame by
 * frame through pushFrame. 32-bit output is stored as float. 16- and 24-bit output is quantised by
 * a per-channel TpdfDither, except that a run of at least kMinimumSilentRun frames below half an
 * LSB on every channel is written as exact zeros. Frames gather in 8192-frame chunks that are
 * flushed to the writer and shown to the `written` callback. The call order is open, then write
 * any number of times, then finish or commit; save runs all three.
 */
#include "AudioFileSaver.h"

#include <cstring>

namespace orvane::render
{
namespace
{
    constexpr int kChunk = 8192;
} // namespace

bool AudioFileSaver::formatFromName (const juce::String& name, Format& format)
{
    // Surrounding spaces and leading dots are removed and case is ignored, so " .WAV " is accepted
    // as wav.
    const auto n = name.trim().trimCharactersAtStart (".").toLowerCase();
    if (n == "wav" || n == "wave")
        format = Format::wav;
    else if (n == "aiff" || n == "aif")
        format = Format::aiff;
    else if (n == "flac")
        format = Format::flac;
    else
        return false;
    return true;
}

juce::String AudioFileSaver::extensionFor (Format format)
{
    switch (format)
    {
        case Format::wav: return ".wav";
        case Format::aiff: return ".aiff";
        case Format::flac: return ".flac";
    }
    // Reached only for a value outside the three enumerators.
    return ".wav";
}

juce::String AudioFileSaver::nameOf (Format format)
{
    switch (format)
    {
        case Format::wav: return "WAV";
        case Format::aiff: return "AIFF";
        case Format::flac: return "FLAC";
    }
    return "WAV";
}

juce::String AudioFileSaver::formatList()
{
    return "wav, aiff or flac";
}

juce::String AudioFileSaver::checkBitDepth (Format format, int bits)
{
    // 32 means float output, which checkBitDepth allows only for WAV.
    if (bits != 16 && bits != 24 && bits != 32)
        return "bit depth must be 16, 24 or 32 (float)";
    if (bits == 32 && format != Format::wav)
        return "32-bit float output is written as WAV only (" + nameOf (format) + " holds 16 or 24 bit)";
    return {};
}

// Each per-channel buffer gets one row per channel, and a negative channel count gives no rows.
// The held buffer has room for exactly one minimum silent run.
AudioFileSaver::AudioFileSaver (const juce::File& targetFile, double rate, int numChannels, Format fileFormat, int bitsPerSample,
                                std::uint64_t ditherSeed)
    : target (targetFile), sampleRate (rate), channels (numChannels), format (fileFormat), bits (bitsPerSample),
      halfLsb (TpdfDither::halfLsb (bitsPerSample)),
      words (static_cast<size_t> (std::max (0, numChannels)), std::vector<int> (kChunk)),
      values (static_cast<size_t> (std::max (0, numChannels)), std::vector<double> (kChunk)),
      held (static_cast<size_t> (std::max (0, numChannels)), std::vector<double> (TpdfDither::kMinimumSilentRun))
{
    // Each channel's dither is seeded with the base seed plus the channel number times a fixed
    // constant, so channels get distinct seeds.
    for (int ch = 0; ch < channels; ++ch)
        dithers.emplace_back (bits, ditherSeed + static_cast<std::uint64_t> (ch) * 0x9e3779b97f4a7c15ULL);
}

// The writer goes first, so that the temporary file is closed before it is removed.
AudioFileSaver::~AudioFileSaver()
{
    writer.reset();
    temporary.reset();
}

juce::String AudioFileSaver::open()
{
    // The bit depth is checked before anything touches the disk.
    if (auto problem = checkBitDepth (format, bits); problem.isNotEmpty())
        return problem;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "output folder does not exist: " + folder.getFullPathName();
    if (! folder.hasWriteAccess())
        return "output folder cannot be written: " + folder.getFullPathName();

    // Created in the target's folder so that the final rename never crosses file systems.
    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        return "cannot create a file in " + folder.getFullPathName();

    std::unique_ptr<juce::AudioFormat> writerFormat;
    switch (format)
    {
        case Format::wav: writerFormat = std::make_unique<juce::WavAudioFormat>(); break;
        case Format::aiff: writerFormat = std::make_unique<juce::AiffAudioFormat>(); break;
        case Format::flac: writerFormat = std::make_unique<juce::FlacAudioFormat>(); break;
    }
    // If the writer is created it takes the stream. If not, the stream is still owned by `stream`
    // and is deleted on return.
    writer.reset (writerFormat->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), bits, {}, 0));
    if (writer == nullptr)
        return "the " + nameOf (format) + " writer refused " + juce::String (channels) + " channels at "
               + juce::String (sampleRate) + " Hz and " + juce::String (bits) + " bit";
    stream.release(); // the writer owns it now
    return {};
}

juce::String AudioFileSaver::write (const double* const* source, int numSamples)
{
    // Writing after finish is refused just like writing before open.
    if (writer == nullptr || finished)
        return "writing " + target.getFileName() + " failed (the file is not open)";
    // `failure` is sticky: once a flush fails, the remaining frames are skipped and every later
    // call returns the same text.
    for (int i = 0; i < numSamples && failure.isEmpty(); ++i)
        pushFrame (source, i);
    return failure;
}

void AudioFileSaver::pushFrame (const double* const* source, int index)
{
    // Float output skips silence detection and dither.
    if (bits == 32)
    {
        emitFrame (source, index, false);
        return;
    }

    // A frame counts as quiet only when every channel is below half an LSB.
    bool quiet = true;
    for (int ch = 0; ch < channels; ++ch)
        quiet = quiet && std::abs (source[ch][index]) < halfLsb;

    if (! quiet)
    {
        inSilentStretch = false;
        // A loud frame ends any silent stretch. The quiet frames still held are written dithered
        // first, so output order is preserved.
        releaseHeldFrames (false);
        emitFrame (source, index, false);
        return;
    }
    if (inSilentStretch)
    {
        // Once a stretch has reached the minimum length, further quiet frames go straight out as
        // zeros.
        emitFrame (source, index, true);
        return;
    }
    // Quiet frames wait here until the run reaches kMinimumSilentRun. If that count were 4, the
    // first three would wait and the fourth would release all four as zeros, whereas a loud frame
    // arriving earlier releases them dithered.
    for (int ch = 0; ch < channels; ++ch)
        held[static_cast<size_t> (ch)][static_cast<size_t> (heldCount)] = source[ch][index];
    if (++heldCount == TpdfDither::kMinimumSilentRun)
    {
        inSilentStretch = true;
        releaseHeldFrames (true);
    }
}

void AudioFileSaver::releaseHeldFrames (bool silent)
{
    if (heldCount == 0)
        return;
    // Pointing at the held rows gives them the same channel-array shape as a source, so emitFrame
    // can read them by index.
    std::vector<const double*> frame (static_cast<size_t> (channels));
    for (int ch = 0; ch < channels; ++ch)
        frame[static_cast<size_t> (ch)] = held[static_cast<size_t> (ch)].data();
    for (int i = 0; i < heldCount; ++i)
        emitFrame (frame.data(), i, silent);
    heldCount = 0;
}

void AudioFileSaver::emitFrame (const double* const* source, int index, bool silent)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        const double sample = source[ch][index];
        // Both buffers are filled at slot chunkFilled in each channel's row.
        auto& word = words[static_cast<size_t> (ch)][static_cast<size_t> (chunkFilled)];
        auto& value = values[static_cast<size_t> (ch)][static_cast<size_t> (chunkFilled)];
        if (bits == 32)
        {
            // Float formats take the float's bits through the integer interface.
            const auto asFloat = static_cast<float> (sample);
            // memcpy copies the float's bit pattern into the int without breaking aliasing rules.
            std::memcpy (&word, &asFloat, sizeof (float));
            value = asFloat;
        }
        else
        {
            word = silent ? 0 : dithers[static_cast<size_t> (ch)].quantiseLeftJustified (sample);
            // The left-justified word is scaled by 2^-31, so a word of 2^30 gives 0.5; this is the
            // quantised value the file will hold.
            value = std::ldexp (static_cast<double> (word), -31);
        }
    }
    // A full chunk is flushed at once, and a successful flush sets failure back to empty text.
    if (++chunkFilled == kChunk)
        failure = flushChunk();
}

juce::String AudioFileSaver::flushChunk()
{
    if (chunkFilled == 0)
        return {};
    // One extra entry stays null, because the writer's write() expects a null-terminated array of
    // channel pointers.
    std::vector<const int*> pointers (static_cast<size_t> (channels) + 1, nullptr);
    std::vector<const double*> valuePointers (static_cast<size_t> (channels));
    for (int ch = 0; ch < channels; ++ch)
    {
        pointers[static_cast<size_t> (ch)] = words[static_cast<size_t> (ch)].data();
        valuePointers[static_cast<size_t> (ch)] = values[static_cast<size_t> (ch)].data();
    }
    const int n = chunkFilled;
    // The fill count is reset before writing, so a failed write does not send the same frames
    // again.
    chunkFilled = 0;
    if (! writer->write (pointers.data(), n))
        return "writing " + target.getFileName() + " failed (disk full?)";
    // The optional `written` callback sees the flushed frames as doubles, in file order.
    if (written)
        written (valuePointers.data(), n);
    return {};
}

juce::String AudioFileSaver::finish()
{
    // A saver that was never opened fails here; once finished, later calls just return the stored
    // result.
    if (writer == nullptr && ! finished)
        return "writing " + target.getFileName() + " failed (the file is not open)";
    if (! finished)
    {
        // finished is set first, so repeated calls skip this block.
        finished = true;
        // Quiet frames still held at the end never completed a run, so they are written dithered
        // rather than as zeros.
        releaseHeldFrames (false);
        if (failure.isEmpty())
            failure = flushChunk();
        // Closing the writer completes the header.
        writer.reset();
        // An empty temporary file after closing is treated as a failed write.
        if (failure.isEmpty() && temporary->getFile().getSize() <= 0)
            failure = "writing " + target.getFileName() + " failed (disk full?)";
    }
    return failure;
}

juce::String AudioFileSaver::commit()
{
    if (auto problem = finish(); problem.isNotEmpty())
        return problem;
    // The rename happens only after a successful finish, so the target is replaced only by a
    // complete file.
    if (! temporary->overwriteTargetFileWithTemporary())
        return "cannot move the finished file to " + target.getFullPathName();
    return {};
}

juce::int64 AudioFileSaver::clippedSamples() const noexcept
{
    juce::int64 total = 0;
    // The clip count is the sum of each channel's dither clip count.
    for (const auto& dither : dithers)
        total += dither.clippedSamples();
    return total;
}

juce::String AudioFileSaver::save (const juce::File& target, const juce::AudioBuffer<double>& audio, double sampleRate,
                                   Format format, int bits, juce::int64* clippedSamples, std::uint64_t ditherSeed)
{
    AudioFileSaver saver (target, sampleRate, audio.getNumChannels(), format, bits, ditherSeed);
    auto problem = saver.open();
    if (problem.isEmpty())
        problem = saver.write (audio.getArrayOfReadPointers(), audio.getNumSamples());
    if (problem.isEmpty())
        problem = saver.commit();
    // The clip count is reported even when saving failed, covering the frames quantised so far.
    if (clippedSamples != nullptr)
        *clippedSamples = saver.clippedSamples();
    return problem;
}
} // namespace orvane::render
