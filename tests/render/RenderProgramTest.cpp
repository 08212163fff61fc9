// The built orvane7-render as a mastering engineer uses it: one row per way it used to
// go wrong, each with the command, the exit status, what it must say, and exactly which
// files exist afterwards.
#include "OfflineRenderer.h"
#include "RenderCommand.h"
#include "RenderTestSupport.h"

#include "InterruptFlag.h"

#include <map>

namespace orvane::render
{
namespace
{
    constexpr double kRate = 48000.0;

    // A short programme with some dynamics: noise bursts over a low tone.
    juce::AudioBuffer<float> programme (double seconds, float level = 1.0f)
    {
        auto audio = test::sine (2, static_cast<int> (seconds * kRate), 110.0, kRate, 0.2 * level);
        const auto bursts = test::noise (2, audio.getNumSamples(), 0.3f * level, 9);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (std::fmod (i / kRate, 0.5) < 0.2)
                    audio.addSample (ch, i, bursts.getSample (ch, i));
        return audio;
    }

    // The first `keep` of a file's bytes, as a copy cut short in transfer would be.
    void cutShort (const juce::File& from, const juce::File& to, double keep)
    {
        juce::MemoryBlock data;
        from.loadFileAsData (data);
        to.replaceWithData (data.getData(), static_cast<size_t> (static_cast<double> (data.getSize()) * keep));
    }

    // A 64-bit float WAV, which the readers do not take: written by hand.
    void writeDoubleWav (const juce::File& file, int frames)
    {
        juce::MemoryOutputStream out;
        const int channels = 2, bytesPerFrame = channels * 8;
        out.write ("RIFF", 4);
        out.writeInt (36 + frames * bytesPerFrame);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (3); // IEEE float
        out.writeShort (channels);
        out.writeInt (static_cast<int> (kRate));
        out.writeInt (static_cast<int> (kRate) * bytesPerFrame);
        out.writeShort (static_cast<short> (bytesPerFrame));
        out.writeShort (64);
        out.write ("data", 4);
        out.writeInt (frames * bytesPerFrame);
        for (int i = 0; i < frames * channels; ++i)
            out.writeDouble (0.1 * std::sin (0.01 * i));
        file.replaceWithData (out.getData(), out.getDataSize());
    }

    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.isDirectory())
            file.loadFileAsData (data);
        return data;
    }

    juce::StringArray difference (const juce::StringArray& after, const juce::StringArray& before)
    {
        juce::StringArray added;
        for (const auto& name : after)
            if (! before.contains (name))
                added.add (name);
        return added;
    }

    juce::var json (const juce::File& file) { return juce::JSON::parse (file.loadFileAsString()); }
} // namespace

TEST (RenderProgram, EachWayOfGoingWrongGivesItsStatusMessageAndFiles)
{
    test::ScratchFolder scratch;
    const auto path = [&] (const juce::String& name) { return scratch.file (name).getFullPathName(); };

    const auto mix = programme (2.0);
    ASSERT_TRUE (test::writeAudio (scratch.file ("mix.wav"), mix, kRate, 24));
    ASSERT_TRUE (test::writeAudio (scratch.file ("a.aiff"), programme (1.0), kRate, 24, "aiff"));
    ASSERT_TRUE (test::writeAudio (scratch.file ("b.flac"), programme (1.0), kRate, 24, "flac"));
    ASSERT_TRUE (test::writeAudio (scratch.file ("long.wav"), programme (30.0), kRate, 24));
    auto shortAudio = test::sine (2, static_cast<int> (0.2 * kRate), 1000.0, kRate, std::pow (10.0, -5.0 / 20.0));
    ASSERT_TRUE (test::writeAudio (scratch.file ("short.wav"), shortAudio, kRate, 24));
    cutShort (scratch.file ("mix.wav"), scratch.file ("cut.wav"), 0.5);
    cutShort (scratch.file ("a.aiff"), scratch.file ("cut.aiff"), 0.5);
    cutShort (scratch.file ("b.flac"), scratch.file ("cut.flac"), 0.5);
    writeDoubleWav (scratch.file ("double.wav"), 4800);
    ASSERT_TRUE (scratch.file ("mix.wav").createSymbolicLink (scratch.file ("current.wav"), true));
    ASSERT_EQ (link (path ("mix.wav").toRawUTF8(), path ("hard.wav").toRawUTF8()), 0);
    ASSERT_TRUE (scratch.file ("settings").createDirectory());

    struct Row
    {
        const char* what;
        juce::StringArray arguments;
        int status;
        juce::String message;
        juce::StringArray creates; // every file that exists afterwards and did not before
        std::function<void()> check = {};
        bool interrupt = false;
    };

    const std::vector<Row> rows {
        { "a truncated WAV is refused", { path ("cut.wav"), "-o", path ("o.wav") }, 1, "is truncated: it holds 1.0 s of the 2.0 s its header declares", {} },
        { "a truncated AIFF is refused", { path ("cut.aiff"), "-o", path ("o.wav") }, 1, "is truncated: it holds", {} },
        { "a truncated FLAC is refused", { path ("cut.flac"), "-o", path ("o.wav") }, 1, "is truncated: it holds", {} },

        { "--overwrite through a symbolic link does not replace the input",
          { path ("current.wav"), "-o", path ("mix.wav"), "--overwrite" }, 1, "would replace the input", {} },
        { "--overwrite through a hard link does not replace the input",
          { path ("hard.wav"), "-o", path ("mix.wav"), "--overwrite" }, 1, "(they are the same file)", {} },
        { "a picture through .. does not replace the input",
          { path ("mix.wav"), "-o", path ("o.wav"), "--png", path ("settings") + "/../mix.wav", "--overwrite" }, 1, "would replace the input", {} },

        { "each output of a batch keeps its own input's format", { path ("a.aiff"), path ("b.flac"), "-o", path ("batch"), "-q" }, 0, "",
          { "batch", "batch/a.aiff", "batch/b.flac" },
          [&] {
              EXPECT_EQ (AudioFileLoader::load (scratch.file ("batch/a.aiff"), false).audio.formatName, "AIFF");
              EXPECT_EQ (AudioFileLoader::load (scratch.file ("batch/b.flac"), false).audio.formatName, "FLAC");
          } },

        { "a streamed render with pictures is the whole-buffer render, sample for sample",
          { path ("mix.wav"), "-o", path ("streamed.wav"), "--bits", "32", "--png", path ("streamed.png"), "-q" }, 0, "",
          { "streamed.png", "streamed.wav" },
          [&] {
              const auto expected = OfflineRenderer::render (test::readAudio (scratch.file ("mix.wav")), kRate, RenderSettings());
              const auto written = test::readAudio (scratch.file ("streamed.wav"));
              ASSERT_EQ (written.getNumSamples(), expected.output.getNumSamples());
              for (int ch = 0; ch < 2; ++ch)
                  for (int i = 0; i < written.getNumSamples(); ++i)
                      ASSERT_EQ (written.getSample (ch, i), static_cast<float> (expected.output.getSample (ch, i))) << ch << ":" << i;
              EXPECT_TRUE (juce::ImageFileFormat::loadFrom (scratch.file ("streamed.png")).isValid());
          } },

        { "peaks are those of the file as written, and clipping is reported apart",
          { path ("mix.wav"), "-o", path ("hot.wav"), "--set", "output-gain=+12 dB", "--json", path ("hot.json") }, 0,
          "were clipped in the file; without clipping the output would have peaked at", { "hot.json", "hot.wav" },
          [&] {
              const auto report = json (scratch.file ("hot.json"))["renders"][0];
              EXPECT_GT (static_cast<juce::int64> (report["clippedSamples"]), 0);
              EXPECT_LE (static_cast<double> (report["loudness"]["output"]["samplePeakDbfs"]), 0.0);
              EXPECT_GT (static_cast<double> (report["unclippedPeak"]["samplePeakDbfs"]), 0.0);
              EXPECT_GT (static_cast<double> (report["unclippedPeak"]["truePeakDbtp"]),
                         static_cast<double> (report["loudness"]["output"]["truePeakDbtp"]));
          } },

        { "Ctrl-C leaves no output, picture or temporary file",
          { path ("long.wav"), "-o", path ("long-out.wav"), "--png", path ("long.png"), "--oversampling", "16x" }, InterruptFlag::kInterruptedStatus,
          "interrupted; nothing was written", {}, {}, true },

        { "the reports give every --set change and the seed, and the saved state reproduces the master",
          { path ("mix.wav"), "-o", path ("p6.wav"), "--bits", "32", "--program", "6", "--set", "compressor-ratio=12:1",
            "--json", path ("p6.json"), "--save-state", path ("p6.state"), "--png", path ("p6.png") },
          0, "changed: compressor-ratio 12.0:1 (was ", { "p6.json", "p6.png", "p6.state", "p6.wav" },
          [&] {
              const auto report = json (scratch.file ("p6.json"))["renders"][0];
              EXPECT_TRUE (report["changes"][0].toString().startsWith ("compressor-ratio")) << juce::JSON::toString (report["changes"]);
              EXPECT_TRUE (report["seed"].toString().containsOnly ("0123456789abcdef") && report["seed"].toString().isNotEmpty());
              const auto again = test::runRenderer (test::Runner::program, { path ("mix.wav"), "-o", path ("again.wav"), "--bits", "32",
                                                                             "--state", path ("p6.state"), "-q" });
              ASSERT_EQ (again.status, 0) << again.err;
              EXPECT_TRUE (contentsOf (scratch.file ("again.wav")) == contentsOf (scratch.file ("p6.wav")));
              scratch.file ("again.wav").deleteFile();
          } },

        { "a file shorter than 0.4 s has no integrated loudness to target",
          { path ("short.wav"), "-o", path ("o.wav"), "--target-lufs", "-14" }, 1, "integrated loudness needs at least 0.4 s", {} },

        { "an unknown output extension is refused", { path ("mix.wav"), "-o", path ("master.mp3") }, 1,
          "is no format this program writes: it writes wav, aiff or flac", {} },
        { "--format makes any output name acceptable", { path ("mix.wav"), "-o", path ("master.mp3"), "--format", "wav", "-q" }, 0, "",
          { "master.mp3" } },

        { "an unwritable report is found before rendering", { path ("mix.wav"), "-o", path ("o.wav"), "--json", "/proc/orvane-report.json" }, 1,
          "cannot be written", {} },
        { "a picture under a file is found before rendering", { path ("mix.wav"), "-o", path ("o.wav"), "--png", path ("mix.wav") + "/p.png" }, 1,
          "does not exist", {} },
        { "a state file that is a folder is found before rendering",
          { path ("mix.wav"), "-o", path ("o.wav"), "--save-state", path ("settings") }, 1, "is a folder", {} },

        { "a 64-bit float WAV says what is unsupported", { path ("double.wav"), "-o", path ("o.wav") }, 1, "is a 64-bit float WAV", {} },
        { "--state with a folder says it is a folder", { path ("mix.wav"), "-o", path ("o.wav"), "--state", path ("settings") }, 2,
          "is a folder, not a state file", {} },
        { "the batch report lists the inputs that failed, with their error",
          { path ("a.aiff"), path ("cut.wav"), "-o", path ("partly"), "--json", path ("partly.json"), "-q" }, 1, "1 of 2 inputs failed",
          { "partly", "partly.json", "partly/a.aiff" },
          [&] {
              const auto report = json (scratch.file ("partly.json"));
              EXPECT_EQ (report["renders"].size(), 1);
              ASSERT_EQ (report["failed"].size(), 1);
              EXPECT_EQ (report["failed"][0]["input"].toString(), path ("cut.wav"));
              EXPECT_TRUE (report["failed"][0]["error"].toString().contains ("is truncated")) << report["failed"][0]["error"].toString();
          } },
        { "a time the compressor circuit limits is reported as the panel shows it",
          { path ("mix.wav"), "-o", path ("limited.wav"), "--set", "compressor-model=Nevy", "--set", "compressor-attack=250ms" }, 0,
          juce::String::fromUTF8 ("compressor-attack 250 ms \xe2\x86\x92 30 ms"), { "limited.wav" } },
        { "--list-parameters shows the limited time too",
          { "--list-parameters", "--set", "compressor-model=Nevy", "--set", "compressor-attack=250ms" }, 0,
          juce::String::fromUTF8 ("250 ms \xe2\x86\x92 30 ms"), {} },
        { "--list-parameters refuses settings that do not apply", { "--list-parameters", "--set", "turbo=on" }, 2,
          "unknown parameter \"turbo\"", {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto before = scratch.allNames();
        std::map<juce::String, juce::MemoryBlock> contents;
        for (const auto& name : before)
            contents[name] = contentsOf (scratch.file (name));

        // An interrupt comes once the render is writing its temporary file.
        const auto run = row.interrupt
                             ? test::runProgramAndInterrupt (row.arguments, [&] { return ! difference (scratch.allNames(), before).isEmpty(); })
                             : test::runRenderer (test::Runner::program, row.arguments);
        EXPECT_EQ (run.status, row.status) << run.err;
        EXPECT_TRUE (run.err.contains (row.message)) << run.err;

        auto created = difference (scratch.allNames(), before);
        created.sort (false);
        EXPECT_EQ (created, row.creates) << created.joinIntoString (" ");
        for (const auto& name : before)
            EXPECT_TRUE (contentsOf (scratch.file (name)) == contents[name]) << name << " was changed";
        if (row.check)
            row.check();
    }
}
} // namespace orvane::render
