/*
 * Reads WAV, AIFF and FLAC headers directly to learn how many frames a file truly holds and why a
 * WAV was refused. For WAV and AIFF, findChunk walks the chunk list to the sample data, and
 * framesPresent divides the bytes from there to the end of the file by the frame size. For FLAC, a
 * libFLAC decoder first tries to seek to the last declared sample and decodes the whole stream
 * only when that fails. describeUnreadableWav reads the "fmt " chunk's fields to name the
 * encoding.
 */
#include "AudioFileHeader.h"

#include <FLAC/stream_decoder.h>

#include <memory>
#include <optional>

namespace orvane::render
{
namespace
{
    // A chunk of a RIFF or IFF file: where its body starts and how long it says it is.
    struct Chunk
    {
        juce::String id;
        juce::int64 bodyStart = 0;
        juce::int64 size = 0;
    };

    constexpr int kWaveFormatPcm = 1;
    constexpr int kWaveFormatIeeeFloat = 3;
    constexpr int kWaveFormatExtensible = 0xfffe;

    // Walks the chunks of a RIFF (little-endian sizes) or IFF (big-endian) file after
    // its 12-byte file header, until `wanted` is found; RF64's "ds64" supplies the
    // real size of a "data" chunk whose 32-bit size is a placeholder.
    std::optional<Chunk> findChunk (juce::InputStream& in, bool bigEndian, const char* wanted)
    {
        const auto total = in.getTotalLength();
        // Offset 12 skips the 4-byte "RIFF"/"FORM" tag, the 4-byte file size and the 4-byte form
        // type.
        juce::int64 position = 12;
        std::optional<juce::int64> rf64DataSize;
        // The loop needs room for a whole 8-byte chunk header. A chunk size that runs past the end
        // moves `position` beyond `total` and ends the walk with nullopt.
        while (position + 8 <= total)
        {
            in.setPosition (position);
            char id[5] {};
            if (in.read (id, 4) != 4)
                return std::nullopt;
            // The size is read as unsigned 32-bit, so 0xFFFFFFFF becomes 4294967295 rather than
            // -1.
            const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (bigEndian ? in.readIntBigEndian() : in.readInt()));
            Chunk chunk { juce::String (id, 4), position + 8, size };
            // The ds64 body starts with two little-endian 64-bit sizes, the RIFF size and then the
            // data size. It precedes "data", so the real size is known by the time "data" is
            // reached.
            if (chunk.id == "ds64" && size >= 24)
            {
                in.readInt64(); // RIFF size
                rf64DataSize = in.readInt64();
            }
            if (chunk.id == wanted)
            {
                // The ds64 size replaces the chunk's own size only when that size is the all-ones
                // placeholder.
                if (chunk.id == "data" && size == 0xffffffffLL && rf64DataSize.has_value())
                    chunk.size = *rf64DataSize;
                return chunk;
            }
            // Bodies are padded to an even length: a 5-byte body starting at 20 puts the next
            // header at 26.
            position = chunk.bodyStart + size + (size & 1);
        }
        return std::nullopt;
    }

    juce::String fileTag (juce::InputStream& in, int offset)
    {
        in.setPosition (offset);
        char tag[5] {};
        // A short read gives an empty string, which matches no tag.
        return in.read (tag, 4) == 4 ? juce::String (tag, 4) : juce::String();
    }

    bool isWav (juce::InputStream& in)
    {
        const auto riff = fileTag (in, 0);
        // Accepts the RIFF, RF64 and BW64 containers, but only when offset 8 holds "WAVE".
        return (riff == "RIFF" || riff == "RF64" || riff == "BW64") && fileTag (in, 8) == "WAVE";
    }

    // Where the sample data of a WAV or AIFF file starts.
    std::optional<juce::int64> dataStart (juce::InputStream& in, const juce::String& formatName)
    {
        // Only "WAV" and "AIFF" have a data offset here; any other format name gives nullopt.
        if (formatName == "WAV")
        {
            if (! isWav (in))
                return std::nullopt;
            if (const auto data = findChunk (in, false, "data"))
                return data->bodyStart;
            return std::nullopt;
        }
        if (formatName == "AIFF")
        {
            if (fileTag (in, 0) != "FORM")
                return std::nullopt;
            if (const auto sound = findChunk (in, true, "SSND"))
            {
                in.setPosition (sound->bodyStart);
                // An SSND body opens with a 4-byte offset and a 4-byte block size, so sound starts
                // 8 bytes in plus the offset: body at 54 with offset 0 gives 62.
                const auto offset = static_cast<juce::uint32> (in.readIntBigEndian());
                return sound->bodyStart + 8 + offset;
            }
        }
        return std::nullopt;
    }

    // The write callback adds each decoded frame's block size (samples per channel) to the int64
    // passed as client data.
    FLAC__StreamDecoderWriteStatus countFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* count)
    {
        *static_cast<juce::int64*> (count) += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Decode errors are ignored, so decoding continues and the count reflects whatever could be
    // decoded.
    void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const
        {
            // The decoder is finished before it is deleted, and this runs whenever a decoder owned
            // by the unique_ptr is released.
            FLAC__stream_decoder_finish (decoder);
            FLAC__stream_decoder_delete (decoder);
        }
    };

    // A complete FLAC file can seek to its last sample, which costs a few frames; only
    // a file that cannot is decoded through to count what it holds.
    juce::int64 flacFramesPresent (const juce::File& file, juce::int64 declaredFrames)
    {
        juce::int64 decoded = 0;
        // Both decoders report into the local `decoded` through the client-data pointer, which
        // stays valid because neither decoder outlives this function.
        const auto open = [&]() {
            std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
            // When initialisation fails the decoder is dropped, so callers see nullptr.
            if (decoder != nullptr
                && FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countFrames, nullptr, ignoreError, &decoded)
                       != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                decoder.reset();
            return decoder;
        };

        auto seeker = open();
        // Without a decoder or readable metadata nothing can be said, so the declared count
        // stands.
        if (seeker == nullptr || ! FLAC__stream_decoder_process_until_end_of_metadata (seeker.get()))
            return declaredFrames;
        // declaredFrames - 1 is the last sample's index, and the caller guarantees declaredFrames
        // > 0. If the seek succeeds, the file reaches that far.
        if (FLAC__stream_decoder_seek_absolute (seeker.get(), static_cast<FLAC__uint64> (declaredFrames - 1)))
            return declaredFrames;
        seeker.reset();

        auto counter = open();
        if (counter == nullptr)
            return declaredFrames;
        // The seek attempt itself decoded frames through the same callback, so the counter starts
        // again from zero.
        decoded = 0;
        FLAC__stream_decoder_process_until_end_of_stream (counter.get());
        // The min keeps any frames beyond the header's count from raising the result above what
        // was declared.
        return std::min (decoded, declaredFrames);
    }
} // namespace

juce::int64 AudioFileHeader::framesPresent (const juce::File& file, const juce::String& formatName, int channels,
                                            int bitsPerSample, juce::int64 declaredFrames)
{
    // Non-positive inputs return early, which also keeps frameBytes from being zero in the
    // division below.
    if (declaredFrames <= 0 || channels <= 0 || bitsPerSample <= 0)
        return declaredFrames;
    if (formatName == "FLAC")
        return flacFramesPresent (file, declaredFrames);

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return declaredFrames;
    const auto start = dataStart (in, formatName);
    if (! start.has_value())
        return declaredFrames;
    // Each sample is rounded up to whole bytes: 2 channels at 24 bit is 6 bytes, and 2 channels at
    // 12 bit is 4. For example, 600000 bytes after the data start hold 100000 frames.
    const auto frameBytes = static_cast<juce::int64> (channels) * ((bitsPerSample + 7) / 8);
    // Clamped at zero when the data start lies past the end of the file.
    const auto available = std::max<juce::int64> (0, in.getTotalLength() - *start);
    // Every byte after the data start counts, including any later chunks, so the result falls
    // below the declared count only when bytes are missing outright.
    return std::min (declaredFrames, available / frameBytes);
}

juce::String AudioFileHeader::describeUnreadableWav (const juce::File& file)
{
    juce::FileInputStream in (file);
    // Gives an empty result when the file is not a WAV, so the caller falls back to its generic
    // message.
    if (in.failedToOpen() || ! isWav (in))
        return {};
    const auto format = findChunk (in, false, "fmt ");
    // Sixteen bytes is the smallest format body that holds every field read below.
    if (! format.has_value() || format->size < 16)
        return "a WAV file without a readable format chunk";
    in.setPosition (format->bodyStart);
    // The format fields are little-endian: tag, channels, sample rate, bytes per second, block
    // align, then bits per sample.
    int tag = static_cast<juce::uint16> (in.readShort());
    const int channels = static_cast<juce::uint16> (in.readShort());
    in.readInt();   // sample rate
    in.readInt();   // bytes per second
    in.readShort(); // block align
    const int bits = static_cast<juce::uint16> (in.readShort());
    // In an extensible format body, the sub-format GUID begins at offset 24 and needs a 40-byte
    // body. Its first two bytes carry the real tag.
    if (tag == kWaveFormatExtensible && format->size >= 40)
    {
        in.setPosition (format->bodyStart + 24); // the sub-format's first two bytes are its tag
        tag = static_cast<juce::uint16> (in.readShort());
    }
    // Any float depth lands here; 64-bit float, for example, yields "a 64-bit float WAV (...)".
    if (tag == kWaveFormatIeeeFloat)
        return "a " + juce::String (bits) + "-bit float WAV (only 32-bit float can be read; convert it to 32-bit float or 24-bit)";
    if (tag == kWaveFormatPcm)
        return "a " + juce::String (bits) + "-bit, " + juce::String (channels) + "-channel PCM WAV in a layout that cannot be read";
    // Any other tag is reported in hexadecimal; tag 2, for example, appears as "0x2".
    return "a WAV holding compressed audio (format tag 0x" + juce::String::toHexString (tag) + "); only PCM and float WAV can be read";
}
} // namespace orvane::render
