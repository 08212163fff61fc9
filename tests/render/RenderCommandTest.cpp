/*
 * Drives the command-line renderer with argument lists, either in process or as the built program,
 * and checks exit codes, messages, written files and JSON reports. Loudness targeting is verified
 * by measuring the written file with the loudness meter. Bad inputs run against a snapshot of the
 * scratch folder's names, so no refused case may leave a file. A batch render checks per-input
 * masters, PNG pictures and one shared report, and argument decoding and the program and parameter
 * lists are checked directly.
 */
#include "RenderCommand.h"

#include "LoudnessMeter.h"
#include "RenderTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace orvane::render
{
using test::Runner;

namespace
{
    constexpr double kRate = 48000.0;

    // Copies to double because the meter measures double buffers. The error text is ignored, so a
    // failed measurement shows up only as a wrong figure.
    double integratedLufs (const juce::AudioBuffer<float>& audio, double rate)
    {
        juce::AudioBuffer<double> copy (audio.getNumChannels(), audio.getNumSamples());
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                copy.setSample (ch, i, audio.getSample (ch, i));
        juce::String error;
        return LoudnessMeter::measure (copy, rate, error).integratedLufs;
    }

    // A short programme with some dynamics: noise bursts over a low tone.
    juce::AudioBuffer<float> programme (double seconds)
    {
        // A 0.2 sine at 110 Hz gets noise of 0.3 (seed 9) added during the first 0.2 s of every
        // 0.5 s. The bursts are on 40% of the time, which gives the loudness something to move
        // over.
        auto audio = test::sine (2, static_cast<int> (seconds * kRate), 110.0, kRate, 0.2);
        const auto bursts = test::noise (2, audio.getNumSamples(), 0.3f, 9);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (std::fmod (i / kRate, 0.5) < 0.2)
                    audio.addSample (ch, i, bursts.getSample (ch, i));
        return audio;
    }

    // A file that is not JSON gives a void var, so the lookups that follow find nothing and the
    // checks fail.
    juce::var parseJson (const juce::File& file) { return juce::JSON::parse (file.loadFileAsString()); }
} // namespace

// Each test in this suite runs twice, once in process and once through the built program.
class RenderCommandByRunner : public ::testing::TestWithParam<Runner>
{
};

// --target-lufs moves the output gain until the output's integrated loudness is within
// 0.1 LU of the target, and the report says which gain it chose. A ceiling the result
// would break refuses the render and writes nothing.
TEST_P (RenderCommandByRunner, TargetLoudnessLandsWithinATenthOfAnLu)
{
    test::ScratchFolder scratch;
    ASSERT_TRUE (test::writeAudio (scratch.file ("mix.wav"), programme (2.0), kRate));
    const auto in = scratch.file ("mix.wav").getFullPathName();

    for (const double target : { -20.0, -14.0 })
    {
        // File names carry the target's magnitude, such as master20.wav and report14.json, so the
        // two targets do not overwrite each other.
        const auto out = scratch.file ("master" + juce::String (static_cast<int> (-target)) + ".wav");
        const auto json = scratch.file ("report" + juce::String (static_cast<int> (-target)) + ".json");
        const auto run = test::runRenderer (GetParam(), { in, "-o", out.getFullPathName(), "--bits", "32", "--quiet",
                                                          "--target-lufs", juce::String (target), "--json", json.getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        // The loudness is measured on the written file itself rather than taken from the report.
        EXPECT_NEAR (integratedLufs (test::readAudio (out), kRate), target, 0.1) << target;

        // The report holds a renders array with one entry per input, so the single input is entry
        // 0.
        const auto report = parseJson (json)["renders"][0];
        EXPECT_NEAR (static_cast<double> (report["loudness"]["output"]["integratedLufs"]), target, 0.1);
        EXPECT_NEAR (static_cast<double> (report["targetLufs"]), target, 1e-9);
        // The chosen gain may be stored as an int or a double, so either counts as a number.
        EXPECT_TRUE (report["outputGainDb"].isDouble() || report["outputGainDb"].isInt());
    }

    const auto refused = scratch.file ("refused.wav");
    // A -8 LUFS target with a -6 dBTP ceiling cannot be met for this programme. The render must
    // end with kRenderFailed and leave refused.wav unwritten.
    const auto run = test::runRenderer (GetParam(), { in, "-o", refused.getFullPathName(), "--quiet", "--target-lufs", "-8",
                                                      "--ceiling-dbtp", "-6" });
    EXPECT_EQ (run.status, RenderCommand::kRenderFailed);
    EXPECT_TRUE (run.err.contains ("above the ceiling of -6.0 dBTP")) << run.err;
    EXPECT_FALSE (refused.exists());
}

// Every kind of bad input gets its own message and a non-zero exit, and leaves no
// output behind (nor a temporary file).
TEST_P (RenderCommandByRunner, BadInputIsRefusedWithItsMessageAndNoOutput)
{
    test::ScratchFolder scratch;
    const auto good = scratch.file ("good.wav");
    ASSERT_TRUE (test::writeAudio (good, test::noise (2, 24000, 0.1f), kRate));
    auto withNan = test::noise (2, 24000, 0.1f);
    // One NaN and one infinity are planted, which is why the expected message counts 2.
    withNan.setSample (1, 5000, std::numeric_limits<float>::quiet_NaN());
    withNan.setSample (0, 7000, std::numeric_limits<float>::infinity());
    ASSERT_TRUE (test::writeAudio (scratch.file ("nan.wav"), withNan, kRate));
    ASSERT_TRUE (test::writeAudio (scratch.file ("six.wav"), test::noise (6, 4800, 0.1f), kRate));
    ASSERT_TRUE (test::writeAudio (scratch.file ("empty.wav"), juce::AudioBuffer<float> (2, 0), kRate));
    ASSERT_TRUE (scratch.file ("notes.wav").replaceWithText ("these are not samples"));
    // Holds only the four-byte RIFF tag, a WAV that stops at once.
    ASSERT_TRUE (scratch.file ("damaged.wav").replaceWithData ("RIFF", 4));
    // An existing output that the refused render must leave untouched. Its text is checked after
    // the loop.
    ASSERT_TRUE (scratch.file ("existing.wav").replaceWithText ("keep me"));
    ASSERT_TRUE (scratch.file ("bad.orv7preset").replaceWithText ("<nonsense/>"));
    ASSERT_TRUE (scratch.file ("bad.state").replaceWithText ("not a state"));
    const auto lockedFolder = scratch.file ("locked");
    lockedFolder.createDirectory();
    // The read-only folder backs the not-writable case. Since root ignores the flag, that case is
    // added only when writing is really refused.
    lockedFolder.setReadOnly (true);
    const bool canWriteLocked = lockedFolder.hasWriteAccess(); // true when the tests run as root

    const auto path = [&] (const char* name) { return scratch.file (name).getFullPathName(); };
    const auto out = path ("out.wav");

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        const char* message;
        int status;
    };
    // Each case gives the arguments, a piece of the expected error and the exit code. Options and
    // settings that cannot be read, including preset and state files, end with kUsageError, and
    // problems with the input or output files end with kRenderFailed. "Output folder missing"
    // places the output under good.wav, a file, so its folder cannot exist. The /proc path names a
    // system folder that refuses new files.
    const std::vector<Case> cases {
        { "missing file", { path ("nowhere.wav"), "-o", out }, "input not found", RenderCommand::kRenderFailed },
        { "not audio", { path ("notes.wav"), "-o", out }, "is not a WAV, AIFF or FLAC file", RenderCommand::kRenderFailed },
        { "damaged file", { path ("damaged.wav"), "-o", out }, "is not a WAV, AIFF or FLAC file", RenderCommand::kRenderFailed },
        { "six channels", { path ("six.wav"), "-o", out }, "has 6 channels", RenderCommand::kRenderFailed },
        { "zero length", { path ("empty.wav"), "-o", out }, "holds no audio", RenderCommand::kRenderFailed },
        { "NaN samples", { path ("nan.wav"), "-o", out }, "contains 2 NaN or infinite samples", RenderCommand::kRenderFailed },
        { "unknown program", { path ("good.wav"), "-o", out, "--program", "Loudness War" }, "unknown program \"Loudness War\"",
          RenderCommand::kUsageError },
        { "program number", { path ("good.wav"), "-o", out, "--program", "99" }, "unknown program \"99\"", RenderCommand::kUsageError },
        { "missing preset", { path ("good.wav"), "-o", out, "--preset", path ("none.orv7preset") }, "preset file not found",
          RenderCommand::kUsageError },
        { "bad preset", { path ("good.wav"), "-o", out, "--preset", path ("bad.orv7preset") }, "is not an Orvane 7 preset file",
          RenderCommand::kUsageError },
        { "bad state", { path ("good.wav"), "-o", out, "--state", path ("bad.state") }, "is not a state saved by Orvane 7",
          RenderCommand::kUsageError },
        { "unknown parameter", { path ("good.wav"), "-o", out, "--set", "turbo=on" }, "unknown parameter \"turbo\"",
          RenderCommand::kUsageError },
        { "out of range", { path ("good.wav"), "-o", out, "--set", "output-gain=+20 dB" }, "out of range for output-gain",
          RenderCommand::kUsageError },
        { "wrong unit", { path ("good.wav"), "-o", out, "--set", "eq-hi-freq=3 dB" }, "wrong unit for eq-hi-freq",
          RenderCommand::kUsageError },
        { "output exists", { path ("good.wav"), "-o", path ("existing.wav") }, "exists (--overwrite replaces it)",
          RenderCommand::kRenderFailed },
        { "output is the input", { path ("good.wav"), "-o", path ("good.wav"), "--overwrite" }, "would replace the input",
          RenderCommand::kRenderFailed },
        { "float FLAC", { path ("good.wav"), "-o", path ("out.flac"), "--bits", "32" }, "WAV only", RenderCommand::kRenderFailed },
        { "output folder missing", { path ("good.wav"), "-o", path ("good.wav") + "/sub/out.wav" }, "does not exist",
          RenderCommand::kRenderFailed },
        { "output folder refuses files", { path ("good.wav"), "-o", "/proc/orvane-render-test.wav" }, "cannot",
          RenderCommand::kRenderFailed },
        { "unknown option", { path ("good.wav"), "--loud" }, "unknown option --loud", RenderCommand::kUsageError },
        { "no input", { "-o", out }, "no input file", RenderCommand::kUsageError },
    };

    // The fixed list is copied so the case that depends on root can be appended to the copy.
    auto all = cases;
    if (! canWriteLocked)
        all.push_back ({ "folder not writable", { path ("good.wav"), "-o", lockedFolder.getChildFile ("out.wav").getFullPathName() },
                         "cannot be written", RenderCommand::kRenderFailed });

    // Snapshot of the scratch folder's names. After every case it must be unchanged, so neither a
    // partial output nor a temporary file may remain.
    const auto before = scratch.names();
    for (const auto& c : all)
    {
        const auto run = test::runRenderer (GetParam(), c.arguments);
        EXPECT_EQ (run.status, c.status) << c.what << ": " << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << c.what << ": " << run.err;
        EXPECT_EQ (scratch.names(), before) << c.what << " left a file behind";
        // The read-only folder must stay empty as well, whichever case ran.
        EXPECT_EQ (lockedFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0)
            << c.what;
    }
    // The refused overwrite left the existing file's text intact.
    EXPECT_EQ (scratch.file ("existing.wav").loadFileAsString(), "keep me");

    // --sanitise renders the file with NaNs, replacing them with silence.
    const auto run = test::runRenderer (GetParam(), { path ("nan.wav"), "-o", out, "--sanitise", "--quiet" });
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("2 NaN or infinite input samples were replaced")) << run.out;
    // Write access is given back, so the scratch folder's removal is not blocked by the locked
    // subfolder.
    lockedFolder.setReadOnly (false);
}

INSTANTIATE_TEST_SUITE_P (Both, RenderCommandByRunner, ::testing::Values (Runner::library, Runner::program),
                          [] (const auto& info) { return std::string (test::runnerName (info.param)); });

// Several inputs go into one folder, one after another, with one JSON report and a
// picture for each; a factory program and overrides are applied to all of them.
TEST (RenderCommand, RendersSeveralInputsIntoAFolderWithReportsAndPictures)
{
    test::ScratchFolder scratch;
    // Three inputs differ in container, depth, channels and rate: 24-bit WAV and FLAC at 48 kHz
    // stereo, and a 16-bit mono AIFF at 44.1 kHz. The masters therefore show that channels and
    // rate follow each input, while format and depth follow the options.
    ASSERT_TRUE (test::writeAudio (scratch.file ("one.wav"), programme (1.0), kRate, 24));
    ASSERT_TRUE (test::writeAudio (scratch.file ("two.aiff"), test::noise (1, 44100, 0.2f), 44100.0, 16, "aiff"));
    ASSERT_TRUE (test::writeAudio (scratch.file ("three.flac"), programme (1.0), kRate, 24, "flac"));

    // With several inputs, -o names a folder, and each master keeps its input's base name with the
    // extension of --format.
    const auto run = test::runRenderer (Runner::library,
                                        { scratch.file ("one.wav").getFullPathName(), scratch.file ("two.aiff").getFullPathName(),
                                          scratch.file ("three.flac").getFullPathName(), "-o", scratch.file ("masters").getFullPathName(),
                                          "--format", "flac", "--bits", "16", "--program", "Punchy Master", "--set", "compressor-ratio=6:1",
                                          "--json", scratch.file ("report.json").getFullPathName(), "--png",
                                          scratch.file ("pictures.png").getFullPathName() });
    ASSERT_EQ (run.status, 0) << run.err;

    for (const auto* name : { "one", "two", "three" })
    {
        const auto master = scratch.file ("masters").getChildFile (juce::String (name) + ".flac");
        const auto loaded = AudioFileLoader::load (master, false);
        ASSERT_TRUE (loaded.ok) << loaded.error;
        EXPECT_EQ (loaded.audio.bitsPerSample, 16);
        EXPECT_EQ (loaded.audio.samples.getNumChannels(), juce::String (name) == "two" ? 1 : 2);
        EXPECT_EQ (loaded.audio.sampleRate, juce::String (name) == "two" ? 44100.0 : kRate);

        // One --png path becomes one picture per input, named by inserting "-" and the input's
        // base name before the extension.
        const auto picture = juce::ImageFileFormat::loadFrom (scratch.file ("pictures-" + juce::String (name) + ".png"));
        ASSERT_TRUE (picture.isValid()) << name;
        EXPECT_EQ (picture.getWidth(), 1600);
    }

    const auto reports = parseJson (scratch.file ("report.json"))["renders"];
    ASSERT_EQ (reports.size(), 3);
    // The settings line names the program by number and name. Number 6 is the one the list test
    // expects beside "Punchy Master".
    EXPECT_EQ (reports[0]["settings"].toString(), "program 6 \"Punchy Master\"");
    EXPECT_TRUE (reports[1]["gainReduction"]["mainCompressor"]["maxDb"].isDouble()
                 || reports[1]["gainReduction"]["mainCompressor"]["maxDb"].isInt());
    // Without --quiet, a text summary with loudness and gain reduction goes to standard output.
    EXPECT_TRUE (run.out.contains ("integrated (LUFS)"));
    EXPECT_TRUE (run.out.contains ("main compressor"));
}

// The lists name every program and parameter with what --program and --set accept.
TEST (RenderCommand, ArgumentsThatAreNotUtf8AreRefused)
{
    // A value such as "--set" text typed in another encoding; reading it as UTF-8 ran
    // past the end of the text.
    struct Row
    {
        const char* what;
        std::vector<const char*> argv;
        bool accepted;
    };
    // Each row is a whole argv as main receives it, with the program name first. An accepted row
    // yields every argument except that first one.
    const Row rows[] = {
        { "plain and accented text", { "orvane7-render", "mix.wav", "--set", "input-gain=-3 dB", "caf\xc3\xa9.wav" }, true },
        { "a lone lead byte", { "orvane7-render", "--set", "input-gain=\xff" }, false },
        { "a sequence cut short", { "orvane7-render", "mix.wav", "\xe2\x86" }, false },
    };
    for (const auto& row : rows)
    {
        juce::StringArray arguments;
        juce::String error;
        // Takes the raw argc and argv, so decoding is checked before any option is read.
        const bool accepted = RenderCommand::readArguments (static_cast<int> (row.argv.size()), row.argv.data(), arguments, error);
        EXPECT_EQ (accepted, row.accepted) << row.what;
        if (accepted)
            EXPECT_EQ (arguments.size(), static_cast<int> (row.argv.size()) - 1) << row.what;
        else
            EXPECT_TRUE (error.contains ("is not UTF-8 text")) << row.what << ": " << error;
    }
}

TEST (RenderCommand, ListsProgramsAndParameters)
{
    // The program's number and name appear together on one line, since --program accepts either.
    const auto programs = test::runRenderer (Runner::library, { "--list-programs" });
    EXPECT_EQ (programs.status, 0);
    EXPECT_TRUE (programs.out.contains ("  6  Punchy Master")) << programs.out;

    const auto parameters = test::runRenderer (Runner::library, { "--list-parameters" });
    EXPECT_EQ (parameters.status, 0);
    // Trimming drops the trailing line break, so only the heading and the parameter lines count.
    // Adding or removing a parameter changes this figure.
    EXPECT_EQ (juce::StringArray::fromLines (parameters.out.trim()).size(), 86) << parameters.out; // heading + 85
    EXPECT_TRUE (parameters.out.contains ("eq-hi-freq")) << parameters.out;
    // Ranges are shown in display units, here the kHz span of eq-hi-freq, and choices are listed
    // joined by "|".
    EXPECT_TRUE (parameters.out.contains ("4.00 kHz .. 18.00 kHz")) << parameters.out;
    EXPECT_TRUE (parameters.out.contains ("Maney|SLL|Nevy|Amok")) << parameters.out;
}
} // namespace orvane::render
