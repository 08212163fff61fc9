#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::render
{
// Reads a whole WAV, AIFF or FLAC file of one or two channels into memory and checks
// that it can be rendered: it exists, is readable, holds audio, and every sample is a
// finite number (non-finite samples are refused, or replaced with silence when asked).
class AudioFileLoader
{
public:
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool floatingPoint = false;
        juce::String formatName;       // "WAV", "AIFF" or "FLAC"
        juce::int64 replacedSamples = 0; // non-finite samples set to zero
    };

    struct Result
    {
        bool ok = false;
        juce::String error;
        Audio audio;
    };

    static Result load (const juce::File& file, bool sanitiseNonFinite);

    // The formats the renderer reads and writes, registered in a fresh manager.
    static void registerFormats (juce::AudioFormatManager& manager);
};
} // namespace orvane::render
