// Renders a few seconds of a deterministic synthetic mix through the processor at its
// default settings, writes both signals as WAV files and reports their levels and the
// real-time factor.
#include "core/Orvane7Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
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

void report (const char* label, const juce::AudioBuffer<float>& b)
{
    double peak = 0.0, sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double v = b.getSample (ch, i);
            peak = std::max (peak, std::abs (v));
            sum += v * v;
        }
    const double rms = std::sqrt (sum / (b.getNumChannels() * (double) b.getNumSamples()));
    std::printf ("%-7s peak %7.2f dBFS   RMS %7.2f dBFS\n", label, 20.0 * std::log10 (std::max (peak, 1e-12)), 20.0 * std::log10 (std::max (rms, 1e-12)));
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& b)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kSampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File inFile (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : juce::File::getCurrentWorkingDirectory().getChildFile ("demo-in.wav"));
    const juce::File outFile (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : juce::File::getCurrentWorkingDirectory().getChildFile ("demo-out.wav"));

    auto input = makeDemoSignal();
    auto output = input;

    orvane::Orvane7Processor processor;
    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    juce::MidiBuffer midi;
    const auto started = std::chrono::steady_clock::now();
    for (int start = 0; start < output.getNumSamples(); start += kBlockSize)
    {
        const int n = std::min (kBlockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    std::printf ("Orvane 7 demo: %.1f s at %.0f Hz, %dx oversampling, latency %d samples\n", kSeconds, kSampleRate,
                 1 << processor.getCurrentOversamplingIndex(), processor.getLatencySamples());
    report ("input", input);
    report ("output", output);
    std::printf ("render time %.3f s, real-time factor %.1fx\n", elapsed, kSeconds / elapsed);

    // The same render at the costliest factor, for its real-time factor alone.
    {
        orvane::Orvane7Processor atSixteen;
        if (auto* parameter = atSixteen.getValueTreeState().getParameter ("output-oversampling"))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
        atSixteen.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
        atSixteen.prepareToPlay (kSampleRate, kBlockSize);
        auto scratch = input;
        const auto start16 = std::chrono::steady_clock::now();
        for (int start = 0; start < scratch.getNumSamples(); start += kBlockSize)
        {
            juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), 2, start, std::min (kBlockSize, scratch.getNumSamples() - start));
            atSixteen.processBlock (block, midi);
        }
        const double elapsed16 = std::chrono::duration<double> (std::chrono::steady_clock::now() - start16).count();
        std::printf ("at 16x oversampling: render time %.3f s, real-time factor %.1fx\n", elapsed16, kSeconds / elapsed16);
    }

    if (! writeWav (inFile, input) || ! writeWav (outFile, output))
    {
        std::fprintf (stderr, "could not write the WAV files\n");
        return 1;
    }
    std::printf ("wrote %s and %s\n", inFile.getFullPathName().toRawUTF8(), outFile.getFullPathName().toRawUTF8());
    return 0;
}
