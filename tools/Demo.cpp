// Renders a few seconds of a deterministic synthetic mix through the offline renderer
// at the default settings: writes the mix and its master, prints the renderer's report
// (with a picture and JSON beside the master) and the real-time factor at 2x and 16x.
#include "OfflineRenderer.h"
#include "RenderCommand.h"
#include "DemoSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
using orvane::demo::kSampleRate;
using orvane::demo::kSeconds;
using orvane::demo::makeDemoSignal;

// The mix as 32-bit float, so that the renderer reads exactly what was generated.
bool writeMix (const juce::File& file, const juce::AudioBuffer<float>& b)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kSampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File inFile (cwd.getChildFile (argc > 1 ? argv[1] : "demo-in.wav"));
    const juce::File outFile (cwd.getChildFile (argc > 2 ? argv[2] : "demo-out.wav"));
    const auto pictureFile = outFile.getSiblingFile ("demo-report.png");
    const auto jsonFile = outFile.getSiblingFile ("demo-report.json");

    const auto mix = makeDemoSignal();
    if (! writeMix (inFile, mix))
    {
        std::fprintf (stderr, "could not write %s\n", inFile.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::StringArray arguments { inFile.getFullPathName(), "-o", outFile.getFullPathName(), "--overwrite",
                                  "--png", pictureFile.getFullPathName(), "--json", jsonFile.getFullPathName() };
    for (int i = 3; i < argc; ++i)
        arguments.add (argv[i]);
    std::printf ("orvane7-render %s\n\n", arguments.joinIntoString (" ").toRawUTF8());
    std::fflush (stdout);
    if (const int status = orvane::render::RenderCommand::run (arguments, stdout, stderr); status != 0)
        return status;

    // Seconds of audio per second of this thread's CPU time (steady on a busy machine)
    // and of wall-clock time, for the audio alone (the pre-roll is not counted).
    for (const int choice : { 0, 3 })
    {
        orvane::render::RenderSettings settings;
        settings.setOversamplingChoice (choice);
        const auto result = orvane::render::OfflineRenderer::render (mix, kSampleRate, settings);
        if (! result.ok)
            return 1;
        std::printf ("real-time factor at %2dx: %6.2fx on CPU time, %6.2fx on wall-clock time (%.0f s at %.0f Hz, default settings)\n",
                     result.oversamplingFactor, kSeconds / result.processingCpuSeconds, kSeconds / result.processingSeconds, kSeconds, kSampleRate);
    }
    std::printf ("picture: %s\nJSON: %s\n", pictureFile.getFullPathName().toRawUTF8(), jsonFile.getFullPathName().toRawUTF8());
    return 0;
}
