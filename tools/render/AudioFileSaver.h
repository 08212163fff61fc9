#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::render
{
// Writes a rendered buffer as WAV, AIFF or FLAC at 16 or 24 bit (TPDF-dithered from the
// chain's double precision) or 32-bit float (WAV only, written as it is). The file is
// written to a temporary file in the target folder and renamed over the target only
// when complete, so a failed or interrupted write never leaves a partial file.
class AudioFileSaver
{
public:
    enum class Format { wav, aiff, flac };

    // "wav", "aiff"/"aif", "flac" (case-insensitive); false for anything else.
    static bool formatFromName (const juce::String& name, Format& format);
    static juce::String extensionFor (Format format);
    static juce::String nameOf (Format format);

    // Empty when the format can hold that depth (16, 24, or 32 meaning float).
    static juce::String checkBitDepth (Format format, int bits);

    // An empty text on success, otherwise what went wrong. Never leaves a partial file.
    // Samples beyond full scale are clipped in 16 and 24-bit files; clippedSamples, when
    // given, receives how many were.
    static juce::String save (const juce::File& target, const juce::AudioBuffer<double>& audio, double sampleRate,
                              Format format, int bits, juce::int64* clippedSamples = nullptr, std::uint64_t ditherSeed = 0x7d1e5eedULL);
};
} // namespace orvane::render
