#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvane::render
{
// Opens a WAV, AIFF or FLAC file of one or two channels for reading block by block, and
// checks first that it can be rendered: it exists, is readable, holds audio, and holds
// as much audio as its header declares. Non-finite samples are found while reading
// (replaceNonFinite); load() reads a whole file at once and refuses them, or replaces
// them with silence when asked.
class AudioFileLoader
{
public:
    struct Info
    {
        double sampleRate = 0.0;
        int channels = 0;
        juce::int64 length = 0;
        int bitsPerSample = 0;
        bool floatingPoint = false;
        juce::String formatName; // "WAV", "AIFF" or "FLAC"

        double seconds() const { return sampleRate > 0.0 ? static_cast<double> (length) / sampleRate : 0.0; }
    };

    explicit AudioFileLoader (const juce::File& file);
    ~AudioFileLoader();

    // Empty text when the file can be rendered, otherwise why not.
    juce::String open();
    const Info& getInfo() const noexcept { return info; }

    // numSamples frames from `start` into the start of `destination` (which has the
    // file's channels and room for them); false when the file cannot be read.
    bool read (juce::AudioBuffer<float>& destination, juce::int64 start, int numSamples);

    // Sets NaN and infinite samples among the first numSamples to zero; how many there were.
    static juce::int64 replaceNonFinite (juce::AudioBuffer<float>& audio, int numSamples);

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

    // A whole file in memory.
    static Result load (const juce::File& file, bool sanitiseNonFinite);

    // The formats the renderer reads and writes, registered in a fresh manager.
    static void registerFormats (juce::AudioFormatManager& manager);

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    Info info;
};
} // namespace orvane::render
