/*
 * Loads a mono or stereo audio file into float samples for rendering. The format is found by
 * trying each registered reader on the file's content. Channel count, sample rate and length are
 * checked before any buffer is allocated. Non-finite samples are counted and set to zero; the file
 * is refused if any were found, unless sanitising was asked for. Every failure returns a Result
 * that has only its error message set.
 */
#include "AudioFileLoader.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    AudioFileLoader::Result refuse (const juce::String& why)
    {
        AudioFileLoader::Result result;
        result.error = why;
        return result;
    }

    // Any format other than WAV or AIFF is reported as FLAC, because registerFormats adds only
    // these three.
    juce::String shortFormatName (const juce::AudioFormat& format)
    {
        if (dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr)
            return "WAV";
        if (dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr)
            return "AIFF";
        return "FLAC";
    }

    // Longer than any mix anyone masters; larger files are refused before allocating.
    constexpr double kMaximumSeconds = 4.0 * 3600.0;
} // namespace

void AudioFileLoader::registerFormats (juce::AudioFormatManager& manager)
{
    // The true flag makes WAV the default format, and registration order sets which reader is
    // tried first.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
}

AudioFileLoader::Result AudioFileLoader::load (const juce::File& file, bool sanitiseNonFinite)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return refuse (path + " is a folder, not an audio file");
    if (! file.existsAsFile())
        return refuse ("input not found: " + path);

    // This stream only proves the file can be opened. Each attempt below opens its own stream,
    // because a reader takes ownership of the stream it is given.
    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
        return refuse ("cannot read " + path + " (no permission?)");

    juce::AudioFormatManager manager;
    registerFormats (manager);
    std::unique_ptr<juce::AudioFormatReader> reader;
    const juce::AudioFormat* readerFormat = nullptr;
    // Every format is tried on the content, whatever the file's extension says.
    for (int i = 0; i < manager.getNumKnownFormats() && reader == nullptr; ++i)
    {
        auto in = file.createInputStream();
        if (in == nullptr)
            break;
        auto* format = manager.getKnownFormat (i);
        reader.reset (format->createReaderFor (in.release(), true));
        if (reader != nullptr)
            readerFormat = format;
    }
    if (reader == nullptr)
        return refuse (path + " is not a WAV, AIFF or FLAC file this program can read");

    const auto channels = static_cast<int> (reader->numChannels);
    const double rate = reader->sampleRate;
    if (channels < 1 || channels > 2)
        return refuse (path + " has " + juce::String (channels) + " channels; only mono and stereo files can be rendered");
    // The negated range also refuses a NaN rate, since every comparison with NaN is false.
    if (! (rate >= 8000.0 && rate <= 768000.0))
        return refuse (path + " has an unusable sample rate (" + juce::String (rate) + " Hz)");
    if (reader->lengthInSamples <= 0)
        return refuse (path + " holds no audio (zero length)");
    // At 48000 Hz the cap is 4 × 3600 × 48000 = 691,200,000 frames. It is tested before setSize,
    // so an oversized file allocates nothing.
    if (static_cast<double> (reader->lengthInSamples) > kMaximumSeconds * rate)
        return refuse (path + " is longer than four hours");

    Result result;
    auto& audio = result.audio;
    audio.sampleRate = rate;
    audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    audio.floatingPoint = reader->usesFloatingPointData;
    audio.formatName = shortFormatName (*readerFormat);
    const auto length = static_cast<int> (reader->lengthInSamples);
    audio.samples.setSize (channels, length);
    // Passing channels > 1 as the right-channel flag makes a mono file fill only its one channel.
    if (! reader->read (&audio.samples, 0, length, 0, true, channels > 1))
        return refuse ("cannot read the audio of " + path + " (file damaged or cut short?)");

    juce::int64 nonFinite = 0;
    // Samples are zeroed before the refusal check, and the count covers both channels together.
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* d = audio.samples.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (d[i]))
            {
                ++nonFinite;
                d[i] = 0.0f;
            }
    }
    if (nonFinite > 0 && ! sanitiseNonFinite)
        return refuse (path + " contains " + juce::String (nonFinite) + " NaN or infinite samples (--sanitise replaces them with silence)");
    audio.replacedSamples = nonFinite;

    result.ok = true;
    return result;
}
} // namespace orvane::render
