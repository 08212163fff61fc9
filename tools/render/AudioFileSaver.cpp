/*
 * Maps format names to WAV, AIFF or FLAC, checks which bit depths each format may hold, and writes
 * a double-precision buffer through a JUCE writer into a hidden temporary file beside the target.
 * save checks the depth and the folder first. It then converts the audio in 8192-sample chunks: 16
 * and 24-bit words come from one TpdfDither per channel, with silent stretches kept at exact zero,
 * while 32-bit samples pass as float bit patterns. Only after the writer is closed and the
 * temporary file holds data is it renamed over the target. Every failure returns a message rather
 * than throwing.
 */
#include "AudioFileSaver.h"

#include "TpdfDither.h"

#include <cstring>
#include <vector>

namespace orvane::render
{
bool AudioFileSaver::formatFromName (const juce::String& name, Format& format)
{
    // Leading dots are stripped so that an extension from getFileExtension, such as ".WAV", is
    // accepted like a typed name; " .Aif" becomes "aif" and picks AIFF. On a false return, format
    // is left untouched, and callers rely on that to keep their default.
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
    // Reached only by a Format value outside the three enumerators, which the switch does not
    // handle.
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

juce::String AudioFileSaver::checkBitDepth (Format format, int bits)
{
    // The general check comes first, so a depth such as 20 gets the general message for every
    // format. Depth 32 then passes only for WAV.
    if (bits != 16 && bits != 24 && bits != 32)
        return "bit depth must be 16, 24 or 32 (float)";
    if (bits == 32 && format != Format::wav)
        return "32-bit float output is written as WAV only (" + nameOf (format) + " holds 16 or 24 bit)";
    return {};
}

juce::String AudioFileSaver::save (const juce::File& target, const juce::AudioBuffer<double>& audio, double sampleRate,
                                   Format format, int bits, juce::int64* clippedSamples, std::uint64_t ditherSeed)
{
    // The depth is checked before the disk is touched, so a wrong depth never creates even a
    // temporary file.
    if (auto problem = checkBitDepth (format, bits); problem.isNotEmpty())
        return problem;

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "output folder does not exist: " + folder.getFullPathName();
    if (! folder.hasWriteAccess())
        return "output folder cannot be written: " + folder.getFullPathName();

    // Created in the target's folder so that the final rename never crosses file systems.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& temp = temporary.getFile();
    {
        // The stream and writer live in this inner scope so the writer is destroyed, and its
        // header finished, before the size check and the rename below.
        auto stream = temp.createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
            return "cannot create a file in " + folder.getFullPathName();

        std::unique_ptr<juce::AudioFormat> writerFormat;
        switch (format)
        {
            case Format::wav: writerFormat = std::make_unique<juce::WavAudioFormat>(); break;
            case Format::aiff: writerFormat = std::make_unique<juce::AiffAudioFormat>(); break;
            case Format::flac: writerFormat = std::make_unique<juce::FlacAudioFormat>(); break;
        }

        const int channels = audio.getNumChannels();
        // No metadata and quality option 0 are passed. A null writer means the format rejected
        // this channel count, rate or depth, and the temporary file is then discarded.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            writerFormat->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), bits, {}, 0));
        if (writer == nullptr)
            return "the " + nameOf (format) + " writer refused " + juce::String (channels) + " channels at "
                   + juce::String (sampleRate) + " Hz and " + juce::String (bits) + " bit";
        stream.release(); // the writer owns it now

        constexpr int kChunk = 8192;
        const int total = audio.getNumSamples();
        // One reusable chunk of integer words per channel. pointers has one extra entry that stays
        // null, because the writer's write call takes a null-terminated array of channel pointers.
        std::vector<std::vector<int>> words (static_cast<size_t> (channels), std::vector<int> (kChunk));
        std::vector<const int*> pointers (static_cast<size_t> (channels) + 1, nullptr);
        std::vector<TpdfDither> dithers;
        std::vector<const double*> sources;
        for (int ch = 0; ch < channels; ++ch)
        {
            // Each channel's dither seed is ditherSeed plus the channel index times a fixed
            // constant, so no two channels start from the same seed.
            dithers.emplace_back (bits, ditherSeed + static_cast<std::uint64_t> (ch) * 0x9e3779b97f4a7c15ULL);
            sources.push_back (audio.getReadPointer (ch));
        }
        // One flag per sample position, shared by all channels. Flagged samples are written as
        // exact zero words instead of dithered noise. The vector is built only below 32 bit, which
        // is also the only case that reads it.
        const auto silent = bits < 32 ? TpdfDither::silentStretches (sources, total, bits) : std::vector<bool>();

        for (int start = 0; start < total; start += kChunk)
        {
            // The last chunk may be short: 20000 samples are written as 8192, 8192 and 3616.
            const int n = std::min (kChunk, total - start);
            for (int ch = 0; ch < channels; ++ch)
            {
                const double* source = audio.getReadPointer (ch, start);
                auto* destination = words[static_cast<size_t> (ch)].data();
                if (bits == 32)
                    for (int i = 0; i < n; ++i)
                    {
                        // Float formats take the float's bits through the integer interface.
                        const auto value = static_cast<float> (source[i]);
                        std::memcpy (destination + i, &value, sizeof (float));
                    }
                else
                    for (int i = 0; i < n; ++i)
                        destination[i] = silent[static_cast<size_t> (start + i)] ? 0 : dithers[static_cast<size_t> (ch)].quantiseLeftJustified (source[i]);
                pointers[static_cast<size_t> (ch)] = destination;
            }
            if (! writer->write (pointers.data(), n))
                return "writing " + target.getFileName() + " failed (disk full?)";
        }
        // Counts are summed over channels, so a stereo frame clipped on both sides counts twice.
        if (clippedSamples != nullptr)
        {
            *clippedSamples = 0;
            for (const auto& dither : dithers)
                *clippedSamples += dither.clippedSamples();
        }
        // Closing the writer completes the header.
        writer.reset();
    }
    // A zero-byte file after closing is treated as a failed write, even though every write call
    // reported success.
    if (temp.getSize() <= 0)
        return "writing " + target.getFileName() + " failed (disk full?)";

    // Only here does the target change. On any early return, the TemporaryFile destructor removes
    // the hidden file, and the target keeps what it held.
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the finished file to " + target.getFullPathName();
    return {};
}
} // namespace orvane::render
