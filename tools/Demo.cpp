// Renders a few seconds of a deterministic synthetic mix through the offline renderer
// at the default settings: writes the mix and its master, prints the renderer's report
// (with a picture and JSON beside the master) and the real-time factor at 2x and 16x.
#include "OfflineRenderer.h"
#include "RenderCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kSeconds = 8.0;

// Kick, bass, a chord pad, hats and a little noise: enough to exercise every stage.
juce::AudioBuffer<float> makeDemoSignal()
{
    const int total = static_cast<int> (kSeconds * kSampleRate);
    juce::AudioBuffer<float> buffer (2, total);
    juce::Random random (7);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < total; ++i)
    {
        const double t = i / kSampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick = 0.8 * std::exp (-beat * 18.0) * std::sin (twoPi * (45.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
        const double bass = 0.25 * std::sin (twoPi * 55.0 * t) * (0.6 + 0.4 * std::sin (twoPi * 0.5 * t));
        const double pad = 0.08 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t));
        const double hatEnvelope = std::exp (-std::fmod (t + 0.25, 0.25) * 60.0);
        const double hat = 0.12 * hatEnvelope * (random.nextDouble() * 2.0 - 1.0);
        const double spread = 0.05 * std::sin (twoPi * 0.25 * t);
        buffer.setSample (0, i, static_cast<float> (0.7 * (kick + bass + pad * (1.0 + spread) + hat * 0.8)));
        buffer.setSample (1, i, static_cast<float> (0.7 * (kick + bass + pad * (1.0 - spread) + hat * 1.2)));
    }
    return buffer;
}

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
        orvane::render::ProcessorSettings settings;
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
