#include "OfflineRenderer.h"

#include "RenderTestSupport.h"

#include "plugin/Orvane7Processor.h"
#include "session/SoundSession.h"

#include <map>
#include <optional>

namespace orvane::render
{
using test::Runner;

namespace
{
    constexpr double kRate = 48000.0;

    // Lag (output behind input, in samples) at which the two signals correlate best.
    int bestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int range)
    {
        int best = 0;
        double bestValue = -1.0;
        for (int lag = -range; lag <= range; ++lag)
        {
            double sum = 0.0;
            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                for (int i = range; i < input.getNumSamples() - range; ++i)
                    sum += static_cast<double> (input.getSample (ch, i)) * output.getSample (ch, i + lag);
            if (sum > bestValue)
            {
                bestValue = sum;
                best = lag;
            }
        }
        return best;
    }

    // The delay the processor itself puts on a signal at this factor, measured on it
    // directly, beside the latency it reports.
    std::pair<int, int> processorDelayAndReportedLatency (const juce::String& factor, const juce::AudioBuffer<float>& input)
    {
        Orvane7Processor processor;
        auto* oversampling = processor.getValueTreeState().getParameter ("output-oversampling");
        oversampling->setValueNotifyingHost (oversampling->convertTo0to1 (static_cast<float> (juce::StringArray { "2x", "4x", "8x", "16x" }.indexOf (factor))));
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (kRate, input.getNumSamples());
        processor.prepareToPlay (kRate, input.getNumSamples());
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        processor.processBlock (output, midi);
        return { bestLag (input, output, 40), processor.getLatencySamples() };
    }
} // namespace

class RenderAlignment : public ::testing::TestWithParam<std::tuple<Runner, const char*>>
{
};

// The rendered file lines up with the input to the sample, whatever the oversampling
// factor (and so the latency), called as a library or run as the program.
TEST_P (RenderAlignment, OutputLinesUpWithTheInputToTheSample)
{
    const auto [runner, factor] = GetParam();
    test::ScratchFolder scratch;
    // Noise kept below 2 kHz: the latency is the chain's delay where the music's weight
    // is; higher up, the oversampling filters' rising group delay would pull a
    // whole-sample correlation towards the next lag at 16x.
    auto input = test::noise (2, static_cast<int> (0.4 * kRate), 0.1f);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int pass = 0; pass < 2; ++pass)
        {
            juce::IIRFilter lowPass;
            lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (kRate, 2000.0));
            lowPass.processSamples (input.getWritePointer (ch), input.getNumSamples());
        }
    ASSERT_TRUE (test::writeAudio (scratch.file ("in.wav"), input, kRate));

    const auto run = test::runRenderer (runner, { scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                                  "--bits", "32", "--oversampling", factor, "--quiet" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto output = test::readAudio (scratch.file ("out.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_TRUE (run.out.contains (juce::String (factor) + " oversampling")) << run.out;

    // The renderer removes the latency the processor reports, as a host does: the render
    // lines up exactly when that report is the processor's true delay.
    const int lag = bestLag (input, output, 40);
    const auto [delay, reported] = processorDelayAndReportedLatency (factor, input);
    EXPECT_EQ (delay, reported) << "the processor's own delay at " << factor;
    EXPECT_EQ (lag, 0) << factor << " through the " << test::runnerName (runner);
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, RenderAlignment,
                          ::testing::Combine (::testing::Values (Runner::library, Runner::program), ::testing::Values ("2x", "4x", "8x", "16x")),
                          [] (const auto& info) {
                              return juce::String (test::runnerName (std::get<0> (info.param))).toStdString() + "_"
                                     + juce::String (std::get<1> (info.param)).toStdString();
                          });

// Silence in gives silence out, as long as the input, in mono and stereo: the chain
// adds nothing audible once its modelled hiss is switched off (with it on, the hiss is
// the sound of the unit), and a 16-bit file of it is digital silence, not dither noise.
TEST (OfflineRenderer, SilenceInGivesSilenceOutOfTheSameLength)
{
    for (const int channels : { 1, 2 })
    {
        test::ScratchFolder scratch;
        juce::AudioBuffer<float> silence (channels, static_cast<int> (0.3 * kRate) + 17);
        silence.clear();
        RenderSettings settings;
        settings.addOverride ("output-noise-enabled", "off");
        const auto result = OfflineRenderer::render (silence, kRate, settings);
        ASSERT_TRUE (result.ok) << result.error;
        ASSERT_EQ (result.output.getNumChannels(), channels);
        ASSERT_EQ (result.output.getNumSamples(), silence.getNumSamples());
        double peak = 0.0;
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < silence.getNumSamples(); ++i)
                peak = std::max (peak, std::abs (result.output.getSample (ch, i)));
        EXPECT_LT (peak, 1e-6) << channels << " channels"; // -120 dBFS

        ASSERT_TRUE (test::writeAudio (scratch.file ("silence.wav"), silence, kRate, 16));
        const auto run = test::runRenderer (Runner::program, { scratch.file ("silence.wav").getFullPathName(), "-o",
                                                               scratch.file ("out.wav").getFullPathName(), "--bits", "16", "--quiet",
                                                               "--set", "output-noise-enabled=off" });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto written = test::readAudio (scratch.file ("out.wav"));
        ASSERT_EQ (written.getNumSamples(), silence.getNumSamples());
        ASSERT_EQ (written.getNumChannels(), channels);
        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (written.getMagnitude (ch, 0, written.getNumSamples()), 0.0f) << channels << " channels";
    }
}
} // namespace orvane::render

namespace orvane::render
{
// Every render uses the same unit unless told otherwise, so the same settings give the
// same output bit for bit; another seed is another unit and sounds (slightly) different.
TEST (OfflineRenderer, SameSettingsGiveTheSameOutput)
{
    const auto input = test::noise (2, static_cast<int> (0.25 * kRate), 0.2f);
    RenderSettings settings;
    const auto first = OfflineRenderer::render (input, kRate, settings);
    const auto second = OfflineRenderer::render (input, kRate, settings);
    settings.setSeed (0x1234);
    const auto otherUnit = OfflineRenderer::render (input, kRate, settings);
    ASSERT_TRUE (first.ok && second.ok && otherUnit.ok);

    double sameDifference = 0.0, otherDifference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            sameDifference = std::max (sameDifference, std::abs (first.output.getSample (ch, i) - second.output.getSample (ch, i)));
            otherDifference = std::max (otherDifference, std::abs (first.output.getSample (ch, i) - otherUnit.output.getSample (ch, i)));
        }
    EXPECT_EQ (sameDifference, 0.0);
    EXPECT_GT (otherDifference, 0.0);
}
} // namespace orvane::render

namespace orvane::render
{
// A file render is an offline render: the state's "Render at" factor applies unless
// --oversampling chose one, the output still lines up with the input, and the result
// says which factor ran and why.
TEST (OfflineRenderer, RendersAtTheStatesRenderFactorUnlessOversamplingIsChosen)
{
    test::ScratchFolder scratch;
    const auto stateFile = scratch.file ("render-at-16x.state");
    {
        SoundSession session;
        session.setRenderAt (4);
        juce::MemoryBlock block;
        session.writeState (block);
        ASSERT_TRUE (stateFile.replaceWithData (block.getData(), block.getSize()));
    }

    juce::AudioBuffer<float> input (2, static_cast<int> (0.6 * kRate));
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / kRate)));

    struct Case
    {
        const char* name;
        bool fromState;
        std::optional<int> oversamplingChoice;
        int factor;
        const char* reason;
    } cases[] = {
        { "defaults", false, std::nullopt, 2, "playback" },
        { "a state that renders at 16x", true, std::nullopt, 16, "Render at" },
        { "the same state with --oversampling 2x", true, 0, 2, "--oversampling" },
        { "the same state with --oversampling 16x", true, 3, 16, "--oversampling" },
    };
    // The render factor's run is padded to the playback latency, which the render then
    // takes off: it equals a render made at that factor outright, sample for sample.
    std::map<std::string, juce::AudioBuffer<double>> outputs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderSettings settings;
        if (c.fromState)
            settings.useStateFile (stateFile);
        if (c.oversamplingChoice.has_value())
            settings.setOversamplingChoice (*c.oversamplingChoice);
        const auto result = OfflineRenderer::render (input, kRate, settings);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.oversamplingFactor, c.factor);
        EXPECT_EQ (result.oversamplingReason, c.reason);
        outputs[c.name] = result.output;
    }
    const auto& padded = outputs["a state that renders at 16x"];
    const auto& outright = outputs["the same state with --oversampling 16x"];
    // The start-up limiter guards the first 300 ms against the input as it arrives, so
    // while it acts the two differ by where their latencies put its gain; after, not.
    const int limiterDone = static_cast<int> (0.4 * kRate);
    double largest = 0.0;
    for (int ch = 0; ch < padded.getNumChannels(); ++ch)
        for (int i = limiterDone; i < padded.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (padded.getSample (ch, i) - outright.getSample (ch, i)));
    EXPECT_LT (largest, 1e-9);
}
} // namespace orvane::render
