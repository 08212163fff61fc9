#pragma once

#include "TpdfDither.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::render
{
// Writes rendered audio as WAV, AIFF or FLAC at 16 or 24 bit (TPDF-dithered from the
// chain's double precision) or 32-bit float (WAV only, written as it is), block by block
// in constant memory. The file is written to a hidden temporary file in the target
// folder and renamed over the target only by commit(), so a failed, refused or
// interrupted write never leaves a partial file: the temporary file goes with the saver.
class AudioFileSaver
{
public:
    enum class Format { wav, aiff, flac };

    static constexpr std::uint64_t kDefaultDitherSeed = 0x7d1e5eedULL;

    // "wav", "aiff"/"aif", "flac" (case-insensitive); false for anything else.
    static bool formatFromName (const juce::String& name, Format& format);
    static juce::String extensionFor (Format format);
    static juce::String nameOf (Format format);
    // "wav, aiff or flac", for messages.
    static juce::String formatList();

    // Empty when the format can hold that depth (16, 24, or 32 meaning float).
    static juce::String checkBitDepth (Format format, int bits);

    AudioFileSaver (const juce::File& target, double sampleRate, int channels, Format format, int bits,
                    std::uint64_t ditherSeed = kDefaultDitherSeed);
    ~AudioFileSaver();

    // Receives every block as the file holds it (after dither and clipping), in order.
    using WrittenBlock = std::function<void (const double* const* channels, int numSamples)>;
    void onWritten (WrittenBlock callback) { written = std::move (callback); }

    // Each returns an empty text on success, otherwise what went wrong.
    juce::String open();
    juce::String write (const double* const* channels, int numSamples);
    // Writes what is held back and completes the file's header.
    juce::String finish();
    // Moves the finished file to the target.
    juce::String commit();

    // Samples so far that lay beyond full scale and were clipped (16 and 24 bit).
    juce::int64 clippedSamples() const noexcept;

    // A whole buffer: open, write, finish and commit.
    static juce::String save (const juce::File& target, const juce::AudioBuffer<double>& audio, double sampleRate,
                              Format format, int bits, juce::int64* clippedSamples = nullptr, std::uint64_t ditherSeed = kDefaultDitherSeed);

private:
    void pushFrame (const double* const* channels, int index);
    void emitFrame (const double* const* channels, int index, bool silent);
    void releaseHeldFrames (bool silent);
    juce::String flushChunk();

    juce::File target;
    double sampleRate;
    int channels;
    Format format;
    int bits;
    double halfLsb;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<TpdfDither> dithers;
    WrittenBlock written;
    juce::String failure;

    // The block on its way to the writer, as words and as the values they stand for.
    std::vector<std::vector<int>> words;
    std::vector<std::vector<double>> values;
    int chunkFilled = 0;

    // Quiet frames held back until it is known whether their stretch is long enough to be
    // written as digital silence.
    std::vector<std::vector<double>> held;
    int heldCount = 0;
    bool inSilentStretch = false;
    bool finished = false;
};
} // namespace orvane::render
