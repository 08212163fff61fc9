/*
 * Test helpers for the renderer. runRenderer runs it either in this process through
 * RenderCommand::run, using temporary files for its output streams, or as the built program in a
 * child process, and collects the exit status and printed text in a RunResult.
 * runProgramAndInterrupt forks and execs the program itself, so it can send SIGINT at a moment
 * chosen by a predicate it polls. ScratchFolder gives each test a randomly named temporary folder
 * that is deleted with it. writeAudio, readAudio, noise and sine make the audio buffers and files
 * that tests feed in and check.
 */
#pragma once

#include "AudioFileLoader.h"
#include "RenderCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

namespace orvane::render::test
{
// What a run of the renderer left behind: its exit status and what it printed.
struct RunResult
{
    // Stays -1 when the program could not be started or forked, so a failed start reads as a
    // non-zero status.
    int status = -1;
    juce::String out, err;
};

// library calls RenderCommand::run in this process; program launches the executable named by
// ORVANE_RENDER_PROGRAM.
enum class Runner { library, program };

inline const char* runnerName (Runner runner) { return runner == Runner::library ? "library" : "program"; }

// Flushes and rewinds first, because the renderer's writes leave the position at the end; then
// reads 4096-byte chunks until fread returns 0.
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
        // The files are read only after run returns; fclose then removes them, since tmpfile files
        // vanish when closed.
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
    // Output is read before this wait; the wait is capped at 600000 ms, ten minutes, and only then
    // is the exit code taken.
    process.waitForProcessToFinish (600000);
    result.status = static_cast<int> (process.getExitCode());
    result.err = result.out;
    return result;
}

// Runs the built program and sends it SIGINT (as Ctrl-C does) once `ready` says so,
// polled while it runs; the status is 128 + the signal when the signal ended it.
inline RunResult runProgramAndInterrupt (const juce::StringArray& arguments, const std::function<bool()>& ready)
{
    RunResult result;
    const auto log = juce::File::createTempFile ("orvane-render-log");
    // words owns the strings that argv points into, so it must outlive execv; the trailing nullptr
    // ends the list as execv requires.
    std::vector<std::string> words { ORVANE_RENDER_PROGRAM };
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    // Converted before fork, so the child has nothing to build before open and execv.
    const std::string logPath = log.getFullPathName().toStdString();

    const pid_t child = fork();
    if (child == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        const int out = open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0)
        {
            dup2 (out, STDOUT_FILENO);
            dup2 (out, STDERR_FILENO);
        }
        // execv returns only on failure, and 127 then becomes the status, the shell's code for a
        // command that could not run.
        execv (argv[0], argv.data());
        _exit (127);
    }
    if (child < 0)
        return result;

    int status = 0;
    bool signalled = false;
    // WNOHANG makes this a poll: ready is asked every 5 ms until it first returns true, SIGINT is
    // sent once, and the loop ends when the child has exited.
    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (! signalled && ready())
        {
            kill (child, SIGINT);
            signalled = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // For example, SIGINT is 2 on POSIX, so a program that the signal killed reports 130, while
    // one that caught it and exited with 1 reports 1.
    result.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    result.out = result.err = log.loadFileAsString();
    log.deleteFile();
    return result;
}

// A scratch folder for one test, removed afterwards.
class ScratchFolder
{
public:
    // A random 64-bit value in hex names the folder, so concurrent tests do not share one.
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
        // sort (false) is case-sensitive, giving a fixed order to compare against.
        list.sort (false);
        return list;
    }

    // Everything in the folder and below, as paths relative to it.
    juce::StringArray allNames() const
    {
        juce::StringArray list;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            list.add (f.getRelativePathFrom (folder));
        list.sort (false);
        return list;
    }

private:
    juce::File folder;
};

// Picks the format from the string: "aiff", "flac", and anything else gives WAV. The old file is
// deleted first, because JUCE opens an existing file for appending.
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
    // The writer now owns the stream and deletes it, so the unique_ptr lets go only after
    // createWriterFor has succeeded.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::AudioBuffer<float> readAudio (const juce::File& file)
{
    const auto loaded = AudioFileLoader::load (file, false);
    // A failed load is a non-fatal test failure carrying the loader's message, and the samples are
    // returned regardless.
    EXPECT_TRUE (loaded.ok) << loaded.error;
    return loaded.audio.samples;
}

inline juce::AudioBuffer<float> noise (int channels, int length, float amplitude, juce::int64 seed = 1)
{
    juce::AudioBuffer<float> b (channels, length);
    // The same seed gives the same buffer; samples are uniform in [-amplitude, amplitude), because
    // nextFloat is in [0, 1).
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
