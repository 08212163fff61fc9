// The same settings and input give the same samples by every road: the engine run
// directly, the plug-in shell as a host drives it, the built VST3 bundle loaded by a
// host, and the offline renderer.
#include "OfflineRenderer.h"
#include "RenderSettings.h"
#include "RenderTestSupport.h"

#include "engine/FixedSettings.h"
#include "plugin/Orvane7Processor.h"
#include "session/SoundSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::render
{
namespace
{
    constexpr double kRate = 48000.0;
    // Every road uses this host block size, so each sees the same chunking of the input.
    constexpr int kBlock = 512;

    // Describes one configuration that is sent down every road: a label for messages, a channel
    // count, a factory program given by name or number, and an oversampling choice index.
    struct Road
    {
        const char* label;
        int channels;
        const char* program;     // empty: the defaults
        int oversamplingChoice;  // 0..3 for 2x..16x
    };

    juce::AudioBuffer<float> testSignal (int channels, int length)
    {
        juce::AudioBuffer<float> signal (channels, length);
        // The fixed seed 7 gives the same noise on every call, so all roads get identical input.
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / kRate;
            // A 220 Hz tone at 0.4 fades in over the first 50 ms, since t × 20 reaches 1 at 0.05
            // s. Each channel adds noise scaled by its index + 1, so the channels differ.
            const double tone = 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) * std::min (1.0, t * 20.0);
            for (int ch = 0; ch < channels; ++ch)
                signal.setSample (ch, i, static_cast<float> (tone + 0.05 * (random.nextDouble() - 0.5) * (ch + 1)));
        }
        return signal;
    }

    // Builds the settings the same way for the session, the engine and the renderer, so the roads
    // differ only in how they run them.
    RenderSettings settingsFor (const Road& road)
    {
        RenderSettings settings;
        // An empty program string leaves the defaults in place.
        if (juce::String (road.program).isNotEmpty())
            settings.useProgram (road.program);
        settings.setOversamplingChoice (road.oversamplingChoice);
        return settings;
    }

    // Runs the input and then the latency's worth of silence in host blocks and keeps the
    // part of the output that lines up with the input.
    template <typename ProcessBlock>
    juce::AudioBuffer<double> runAligned (const juce::AudioBuffer<float>& input, int latency, ProcessBlock&& processBlock)
    {
        const int channels = input.getNumChannels();
        const int length = input.getNumSamples();
        juce::AudioBuffer<double> output (channels, length);
        juce::AudioBuffer<double> block (channels, kBlock);
        // Feeds length + latency samples so the last input samples emerge through the delay. For
        // example, 24000 samples with a latency of 100 run 24100 samples: 47 full blocks of 512
        // and a last block of 36.
        for (int position = 0; position < length + latency; position += kBlock)
        {
            const int n = std::min (kBlock, length + latency - position);
            // Views the reused block's memory trimmed to n samples, so a short last block reaches
            // the processor at its real size.
            juce::AudioBuffer<double> piece (block.getArrayOfWritePointers(), channels, 0, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    piece.setSample (ch, i, position + i < length ? static_cast<double> (input.getSample (ch, position + i)) : 0.0);
            processBlock (piece);
            // Output sample i of this block belongs to input position + i − latency. Samples
            // landing before 0, during the delay's start, or past the end are dropped.
            for (int i = 0; i < n; ++i)
                if (const int at = position + i - latency; at >= 0 && at < length)
                    for (int ch = 0; ch < channels; ++ch)
                        output.setSample (ch, at, piece.getSample (ch, i));
        }
        return output;
    }

    // The state a host would hold for these settings (the session writes it as the
    // plug-in does), and the unit it carries.
    juce::MemoryBlock stateFor (const Road& road, std::uint64_t& seed)
    {
        SoundSession session;
        // applyTo returns an error text, and an empty text means the settings were accepted.
        EXPECT_TRUE (settingsFor (road).applyTo (session).isEmpty());
        // The seed is read back so the engine and renderer can be given the same unit explicitly,
        // and so the shell can be checked to restore it from the state.
        seed = session.getUnitSeed();
        juce::MemoryBlock state;
        session.writeState (state);
        return state;
    }

    // The plug-in class in this binary, driven as a host would: the settings restored as
    // a saved project is, then prepare and process in double precision.
    juce::AudioBuffer<double> throughTheShell (const Road& road, const juce::AudioBuffer<float>& input, const juce::MemoryBlock& state,
                                               std::uint64_t seed)
    {
        Orvane7Processor processor;
        // The state is restored before the layout and prepare, in the order a host reopening a
        // project follows.
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (processor.getUnitSeed(), seed);
        const auto set = road.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // setBusesLayout returns false for a layout the processor refuses, so a mono road that the
        // shell rejects fails here.
        EXPECT_TRUE (processor.setBusesLayout (layout));
        // Double precision is set before prepareToPlay, as JUCE expects, so the shell's double
        // output can be compared with the engine's bit for bit.
        processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        juce::MidiBuffer midi;
        // The output is aligned by the latency the shell reports, which is the figure a host would
        // compensate for.
        return runAligned (input, processor.getLatencySamples(), [&] (juce::AudioBuffer<double>& piece) { processor.processBlock (piece, midi); });
    }

    // The built VST3 bundle, loaded through JUCE's VST3 hosting by a helper program (this
    // binary carries the plug-in's own JUCE, which cannot host), with the same state.
    juce::AudioBuffer<double> throughTheHostedVst3 (const Road& road, const juce::AudioBuffer<float>& input, const juce::MemoryBlock& state)
    {
        const int channels = road.channels;
        const int length = input.getNumSamples();
        juce::AudioBuffer<double> output (channels, length);
        output.clear();

        test::ScratchFolder scratch;
        // Samples are interleaved frame by frame (ch0, ch1, ch0, ...) as 32-bit floats for
        // input.f32.
        std::vector<float> interleaved (static_cast<size_t> (channels * length));
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved[static_cast<size_t> (i * channels + ch)] = input.getSample (ch, i);
        EXPECT_TRUE (scratch.file ("input.f32").replaceWithData (interleaved.data(), interleaved.size() * sizeof (float)));
        EXPECT_TRUE (scratch.file ("settings.state").replaceWithData (state.getData(), state.getSize()));

        juce::ChildProcess host;
        // The helper receives the bundle, the state, the input and output paths, the channel
        // count, the rate and the block size. The helper and bundle paths come from build-time
        // macros.
        const juce::StringArray command { ORVANE_HOSTED_RENDER, ORVANE_VST3_BUNDLE,
                                          scratch.file ("settings.state").getFullPathName(),
                                          scratch.file ("input.f32").getFullPathName(),
                                          scratch.file ("output.f64").getFullPathName(),
                                          juce::String (channels), juce::String (kRate), juce::String (kBlock) };
        // If the helper cannot start, the test fails and returns silence, so the comparison below
        // also reports this road.
        if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            ADD_FAILURE() << "cannot start " << ORVANE_HOSTED_RENDER;
            return output;
        }
        // The helper's printed text is kept to explain a non-zero exit or a short output.
        const auto said = host.readAllProcessOutput();
        host.waitForProcessToFinish (60000);
        EXPECT_EQ (host.getExitCode(), 0u) << road.label << ": " << said;

        juce::MemoryBlock rendered;
        scratch.file ("output.f64").loadFileAsData (rendered);
        // A missing or short output is caught by its size, which must be length × channels
        // doubles. For example, 24000 × 2 × 8 = 384000 bytes for a stereo road.
        if (rendered.getSize() != interleaved.size() * sizeof (double))
        {
            ADD_FAILURE() << road.label << ": the hosted plug-in gave " << rendered.getSize() << " bytes; " << said;
            return output;
        }
        // Reads the helper's interleaved doubles back into separate channels.
        const auto* samples = static_cast<const double*> (rendered.getData());
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < channels; ++ch)
                output.setSample (ch, i, samples[i * channels + ch]);
        return output;
    }

    juce::AudioBuffer<double> throughTheEngine (const Road& road, const juce::AudioBuffer<float>& input, std::uint64_t seed)
    {
        // The settings as the program and the factor give them, read off a session;
        // nothing of the shell runs.
        SoundSession session;
        EXPECT_TRUE (settingsFor (road).applyTo (session).isEmpty());
        FixedSettings fixed;
        // The session copies its settings into the fixed settings the engine is built from.
        session.read (fixed.settings);

        StripEngine engine (fixed);
        // The seed from the state is restored, so the engine models the same unit as every other
        // road.
        engine.restoreUnitSeed (seed);
        const int latency = engine.settingsLatency();
        // The engine's own settings latency is given to it as the reported latency, and the same
        // figure aligns its output below.
        engine.setReportedLatency (latency);
        engine.prepare (kRate, kBlock, road.channels);
        return runAligned (input, latency, [&] (juce::AudioBuffer<double>& piece) { engine.process (piece, std::nullopt); });
    }

    // Assumes b has at least as many channels and samples as a. The caller checks the channel
    // counts first.
    double largestDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        double largest = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    }
} // namespace

TEST (OneEngine, TheEngineTheShellTheHostedPlugInAndTheRendererGiveTheSameSamples)
{
    // Beside the stereo defaults, these roads cover a named factory program at the highest factor
    // and a mono layout at 4x.
    const Road roads[] = {
        { "defaults, 2x, stereo", 2, "", 0 },
        { "second factory program, 16x, stereo", 2, "2", 3 },
        { "defaults, 4x, mono", 1, "", 1 },
    };
    for (const auto& road : roads)
    {
        // Half a second of input gives 24000 samples per channel.
        const auto input = testSignal (road.channels, static_cast<int> (kRate / 2));

        std::uint64_t seed = 0;
        // The state is built first because it yields the seed that every other road is given.
        const auto state = stateFor (road, seed);
        const auto engine = throughTheEngine (road, input, seed);

        auto settings = settingsFor (road);
        // The renderer is given the seed explicitly, so it models the same unit as the state.
        settings.setSeed (seed);
        const auto rendered = OfflineRenderer::render (input, kRate, settings, {}, kBlock);
        ASSERT_TRUE (rendered.ok) << road.label << ": " << rendered.error;

        const struct
        {
            const char* name;
            juce::AudioBuffer<double> output;
        } others[] = {
            { "plug-in shell", throughTheShell (road, input, state, seed) },
            { "hosted VST3", throughTheHostedVst3 (road, input, state) },
            { "renderer", rendered.output },
        };
        // Each road must match the engine exactly: the difference must be zero, not merely within
        // a tolerance.
        for (const auto& other : others)
        {
            ASSERT_EQ (other.output.getNumChannels(), engine.getNumChannels()) << road.label << ", " << other.name;
            EXPECT_EQ (largestDifference (other.output, engine), 0.0) << road.label << ": " << other.name << " against the engine";
        }
        // Not a silent pass: the chain made something of the signal.
        EXPECT_GT (engine.getMagnitude (0, engine.getNumSamples()), 0.1) << road.label;
    }
}
} // namespace orvane::render
