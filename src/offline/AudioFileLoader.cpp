/*
 * Opens an audio file for rendering. open() checks the path, tries every registered format's
 * reader on the file's content and fills Info. It then rejects unsupported channel counts, sample
 * rates, lengths and files shorter than their header declares. read() pulls blocks through the
 * reader that open() kept. load() combines open, a whole-file read and a non-finite scan into a
 * Result.
 */
#include "AudioFileLoader.h"

#include "AudioFileHeader.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // Anything that is neither WAV nor AIFF is named FLAC, since registerFormats registers only
    // these three formats.
    juce::String shortFormatName (const juce::AudioFormat& format)
    {
        if (dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr)
            return "WAV";
        if (dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr)
            return "AIFF";
        return "FLAC";
    }

    juce::String seconds (double value)
    {
        // One decimal place: 12.345 becomes "12.3 s".
        return juce::String (value, 1) + " s";
    }

    // Longer than any mix anyone masters.
    constexpr double kMaximumSeconds = 4.0 * 3600.0;
} // namespace

void AudioFileLoader::registerFormats (juce::AudioFormatManager& manager)
{
    // The second argument makes WAV the manager's default format.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
}

AudioFileLoader::AudioFileLoader (const juce::File& f) : file (f) {}

AudioFileLoader::~AudioFileLoader() = default;

juce::String AudioFileLoader::open()
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return path + " is a folder, not an audio file";
    if (! file.existsAsFile())
        return "input not found: " + path;

    // This stream only tells a permission failure apart from a format failure; it is dropped on
    // return.
    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
        return "cannot read " + path + " (no permission?)";

    juce::AudioFormatManager manager;
    registerFormats (manager);
    const juce::AudioFormat* readerFormat = nullptr;
    // Every format is tried on the content, whatever the file's extension says.
    for (int i = 0; i < manager.getNumKnownFormats() && reader == nullptr; ++i)
    {
        // Each format gets a fresh stream whose ownership passes to createReaderFor. The loop
        // stops at the first format that yields a reader.
        auto in = file.createInputStream();
        if (in == nullptr)
            break;
        auto* format = manager.getKnownFormat (i);
        reader.reset (format->createReaderFor (in.release(), true));
        if (reader != nullptr)
            readerFormat = format;
    }
    if (reader == nullptr)
    {
        if (const auto what = AudioFileHeader::describeUnreadableWav (file); what.isNotEmpty())
            return path + " is " + what;
        return path + " is not a WAV, AIFF or FLAC file this program can read";
    }

    info.channels = static_cast<int> (reader->numChannels);
    info.sampleRate = reader->sampleRate;
    info.length = reader->lengthInSamples;
    info.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    info.floatingPoint = reader->usesFloatingPointData;
    info.formatName = shortFormatName (*readerFormat);

    if (info.channels < 1 || info.channels > 2)
        return path + " has " + juce::String (info.channels) + " channels; only mono and stereo files can be rendered";
    // The negated range test also rejects a NaN sample rate.
    if (! (info.sampleRate >= 8000.0 && info.sampleRate <= 768000.0))
        return path + " has an unusable sample rate (" + juce::String (info.sampleRate) + " Hz)";
    if (info.length <= 0)
        return path + " holds no audio (zero length)";
    // At 48 kHz the limit is 691200000 frames.
    if (static_cast<double> (info.length) > kMaximumSeconds * info.sampleRate)
        return path + " is longer than four hours";

    // The readers fill a missing end with silence; a file cut short must not become a
    // master that ends in silence.
    const auto present = AudioFileHeader::framesPresent (file, info.formatName, info.channels, info.bitsPerSample, info.length);
    // For example: "... is truncated: it holds 12.3 s of the 60.0 s its header declares".
    if (present < info.length)
        return path + " is truncated: it holds " + seconds (static_cast<double> (present) / info.sampleRate) + " of the "
               + seconds (info.seconds()) + " its header declares";
    return {};
}

bool AudioFileLoader::read (juce::AudioBuffer<float>& destination, juce::int64 start, int numSamples)
{
    if (reader == nullptr)
        return false;
    // The left channel is always read, and the right only for stereo, matching the mono or stereo
    // destination.
    return reader->read (&destination, 0, numSamples, start, true, info.channels > 1);
}

juce::int64 AudioFileLoader::replaceNonFinite (juce::AudioBuffer<float>& audio, int numSamples)
{
    juce::int64 replaced = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* d = audio.getWritePointer (ch);
        // Only the first numSamples of each channel are scanned, and each replaced sample counts
        // once per channel.
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (d[i]))
            {
                ++replaced;
                d[i] = 0.0f;
            }
    }
    return replaced;
}

AudioFileLoader::Result AudioFileLoader::load (const juce::File& file, bool sanitiseNonFinite)
{
    Result result;
    AudioFileLoader loader (file);
    if (auto problem = loader.open(); problem.isNotEmpty())
    {
        result.error = problem;
        return result;
    }
    const auto& info = loader.getInfo();
    auto& audio = result.audio;
    audio.sampleRate = info.sampleRate;
    audio.bitsPerSample = info.bitsPerSample;
    audio.floatingPoint = info.floatingPoint;
    audio.formatName = info.formatName;
    const auto length = static_cast<int> (info.length);
    audio.samples.setSize (info.channels, length);
    // The whole file is read in one call into a buffer sized to the declared length.
    if (! loader.read (audio.samples, 0, length))
    {
        result.error = "cannot read the audio of " + file.getFullPathName() + " (file damaged or cut short?)";
        return result;
    }

    // Non-finite samples are zeroed before the decision, so with sanitising on the buffer is
    // already clean and replacedSamples records how many were changed.
    const auto nonFinite = replaceNonFinite (audio.samples, length);
    if (nonFinite > 0 && ! sanitiseNonFinite)
    {
        result.error = file.getFullPathName() + " contains " + juce::String (nonFinite) + " NaN or infinite samples (--sanitise replaces them with silence)";
        return result;
    }
    audio.replacedSamples = nonFinite;
    result.ok = true;
    return result;
}
} // namespace orvane::render
