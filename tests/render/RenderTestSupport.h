#pragma once

#include "AudioFileLoader.h"
#include "RenderCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace orvane::render::test
{
// What a run of the renderer left behind: its exit status and what it printed.
struct RunResult
{
    int status = -1;
    juce::String out, err;
};

enum class Runner { library, program };

inline const char* runnerName (Runner runner) { return runner == Runner::library ? "library" : "program"; }

inline juce::String readAll (std::FILE* file)
{
    std::fflush (file);
    std::rewind (file);
    juce::MemoryOutputStream text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread (chunk, 1, sizeof (chunk), file)) > 0)
        text.write (chunk, n);
    return text.toString();
}

// Runs the renderer with these arguments, as a function call or as the built program.
inline RunResult runRenderer (Runner runner, const juce::StringArray& arguments)
{
    RunResult result;
    if (runner == Runner::library)
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        result.status = RenderCommand::run (arguments, out, err);
        result.out = readAll (out);
        result.err = readAll (err);
        std::fclose (out);
        std::fclose (err);
        return result;
    }

    juce::StringArray command { ORVANE_RENDER_PROGRAM };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    // stdout and stderr arrive mixed; both are kept in `out` and `err`.
    result.out = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    result.status = static_cast<int> (process.getExitCode());
    result.err = result.out;
    return result;
}

// A scratch folder for one test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvane-render-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

    // Everything in the folder, hidden temporary files included.
    juce::StringArray names() const
    {
        juce::StringArray list;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            list.add (f.getFileName());
        list.sort (false);
        return list;
    }

private:
    juce::File folder;
};

inline bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 32,
                        const juce::String& format = "wav")
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> writerFormat;
    if (format == "aiff")
        writerFormat = std::make_unique<juce::AiffAudioFormat>();
    else if (format == "flac")
        writerFormat = std::make_unique<juce::FlacAudioFormat>();
    else
        writerFormat = std::make_unique<juce::WavAudioFormat>();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        writerFormat->createWriterFor (stream.get(), rate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::AudioBuffer<float> readAudio (const juce::File& file)
{
    const auto loaded = AudioFileLoader::load (file, false);
    EXPECT_TRUE (loaded.ok) << loaded.error;
    return loaded.audio.samples;
}

inline juce::AudioBuffer<float> noise (int channels, int length, float amplitude, juce::int64 seed = 1)
{
    juce::AudioBuffer<float> b (channels, length);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

inline juce::AudioBuffer<float> sine (int channels, int length, double frequency, double rate, double amplitude)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)));
    return b;
}
} // namespace orvane::render::test
