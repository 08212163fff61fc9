// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting, exactly as a
// host application does, and checks what a host sees.
#include "host/HostedPluginFixture.h"
#include "support/ClickDelay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using namespace orvane::test;

TEST_P (HostedPlugin, DescribesItselfAsAStereoMasteringEffect)
{
    const auto d = describe();
    ASSERT_TRUE (d.name.isNotEmpty()) << "no plug-in found in " << identifier();
    EXPECT_EQ (d.name, "Orvane 7");
    EXPECT_FALSE (d.isInstrument);
    // LV2 descriptions carry neither a version nor the VST3 sub-category.
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (d.version, ORVANE_VERSION);
        EXPECT_EQ (d.category, "Fx|Mastering");
    }
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_P (HostedPlugin, ExposesItsParametersWithNamesAndDefaults)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto& params = p->getParameters();
    ASSERT_GE (params.size(), kOurParameters);

    // VST3 hosts see our order; JUCE's LV2 host lists the plug-in's parameters in its
    // own order, so there they are matched by name.
    const bool ordered = GetParam() == Format::vst3;
    for (int i = 0; i < kOurParameters; ++i)
    {
        SCOPED_TRACE (kTable[i].id);
        auto* hosted = ordered ? params[i] : parameter (*p, kTable[i].name);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getName (100), kTable[i].name);
        EXPECT_NEAR (hosted->getDefaultValue(), orvane::test::normalisedDefault (kTable[i], ordered), 1e-4);
    }
    // Anything beyond ours comes from the wrapper (program, bypass), never from us.
    EXPECT_LE (params.size(), kOurParameters + 3);
}

TEST_P (HostedPlugin, AcceptsStereoAndMonoLayoutsOnly)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    std::vector<Case> cases { { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::stereo(), false }, { Set::create5point1(), Set::create5point1(), false } };
    if (GetParam() == Format::vst3)
        cases.push_back ({ Set::mono(), Set::mono(), true });
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_P (HostedPlugin, ReportsTheMeasuredDelayAtActivationAtEveryRateAndFactor)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int choice = 0; choice < 4; ++choice)
        {
            const std::string what = std::to_string (static_cast<int> (rate)) + " Hz " + std::to_string (2 << choice) + "x";
            auto p = load (rate, 512);
            ASSERT_NE (p, nullptr);
            // Every stage off except the master switch, noise off: the chain is nearly linear.
            for (auto* name : { "Input TX On", "Filter On", "Sub On", "HF On", "HFSC On", "Comp On", "EQ On", "Width On", "Output TX On", "Noise On" })
                parameter (*p, name)->setValueNotifyingHost (0.0f);
            setChoice (*p, "Oversampling", choice, 4);
            // The host hands the values over (a VST3 host through its controller on the
            // message thread, an LV2 host in the next run), then activates the plug-in.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            p->prepareToPlay (rate, 512);
            juce::AudioBuffer<float> warmUp (2, 512);
            warmUp.clear();
            process (*p, warmUp);
            p->releaseResources();
            p->prepareToPlay (rate, 512);

            // Right after activation: a VST3 host reads the figure before the plug-in's
            // prepareToPlay runs; an LV2 host reads its latency port after the first run.
            constexpr int length = 16 * 512;
            juce::AudioBuffer<float> signal (2, length);
            signal.clear();
            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    signal.setSample (ch, i, static_cast<float> (orvane::test::bandLimitedClick (i, 4 * 512)));
            auto output = signal;
            const int beforeFirstBlock = p->getLatencySamples();
            {
                juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, 512);
                process (*p, first);
            }
            const int atActivation = GetParam() == Format::vst3 ? beforeFirstBlock : p->getLatencySamples();
            for (int start = 512; start < length; start += 512)
            {
                juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
                process (*p, block);
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            const int settled = p->getLatencySamples();

            // The lag at which the output best matches the click, to a fraction of a sample.
            const double measured = orvane::test::clickDelay ([&] (int i) { return signal.getSample (0, i); },
                                                              [&] (int i) { return output.getSample (0, i); }, 4 * 512);
            std::cout << "[          ] " << what << ": at activation " << atActivation << ", settled " << settled << ", measured " << measured
                      << std::endl;
            EXPECT_EQ (atActivation, settled) << what;
            EXPECT_EQ (static_cast<int> (std::lround (measured)), settled) << what;
            p->releaseResources();
        }
}

TEST_P (HostedPlugin, ReportsNoLatencyWithTheMasterSwitchOff)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    parameter (*p, "Input On")->setValueNotifyingHost (0.0f);
    p->prepareToPlay (48000.0, 512);
    settle (*p);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST_P (HostedPlugin, EveryRouteToTheSettingsGivesTheSameSoundAndLatency)
{
    // One set of settings (a factory program, 2x oversampling) reached the ways a host
    // reaches it; every instance carries the same unit seed through a first state.
    const double rate = 48000.0;
    auto seedSource = load (rate, 512);
    ASSERT_NE (seedSource, nullptr);
    juce::MemoryBlock seed;
    seedSource->getStateInformation (seed);

    auto target = load (rate, 512);
    target->setStateInformation (seed.getData(), static_cast<int> (seed.getSize()));
    settle (*target);
    const juce::String program ("Punchy Master");
    ASSERT_GE (programNamed (*target, program), 0);
    target->setCurrentProgram (programNamed (*target, program));
    setChoice (*target, "Oversampling", 0, 4);
    settle (*target);
    juce::MemoryBlock targetState;
    target->getStateInformation (targetState);

    using Action = std::function<void (juce::AudioPluginInstance&)>;
    struct Route { const char* name; Action beforePrepare, atChange, atReturn; };
    const auto restoreTarget = [&] (juce::AudioPluginInstance& p) { p.setStateInformation (targetState.getData(), static_cast<int> (targetState.getSize())); };
    const std::vector<Route> routes {
        { "restore before prepare", restoreTarget, {}, {} },
        { "restore while running", {}, restoreTarget, {} },
        { "factory program change", [&] (juce::AudioPluginInstance& p) { setChoice (p, "Oversampling", 0, 4); },
          [&] (juce::AudioPluginInstance& p) { p.setCurrentProgram (programNamed (p, program)); }, {} },
        { "oversampling round trip", restoreTarget, [&] (juce::AudioPluginInstance& p) { setChoice (p, "Oversampling", 3, 4); },
          [&] (juce::AudioPluginInstance& p) { setChoice (p, "Oversampling", 0, 4); } },
    };

    constexpr int blocks = 94; // about a second
    struct Result { std::vector<float> out; int atActivation = -1, settled = -1; };
    std::vector<Result> results;
    for (const auto& route : routes)
    {
        auto p = load (rate, 512);
        ASSERT_NE (p, nullptr);
        p->setStateInformation (seed.getData(), static_cast<int> (seed.getSize()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        if (route.beforePrepare)
            route.beforePrepare (*p);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        p->prepareToPlay (rate, 512);

        Result result;
        for (int block = 0; block < blocks; ++block)
        {
            if (block == 10 && route.atChange)
                route.atChange (*p);
            if (block == 24 && route.atReturn)
                route.atReturn (*p);
            juce::AudioBuffer<float> b (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                const double t = (block * 512 + i) / rate;
                const double swell = 0.3 + 0.2 * std::sin (2.0 * M_PI * 1.7 * t);
                b.setSample (0, i, static_cast<float> (swell * (0.6 * std::sin (2.0 * M_PI * 97.0 * t) + 0.4 * std::sin (2.0 * M_PI * 1031.0 * t))));
                b.setSample (1, i, static_cast<float> (swell * (0.6 * std::sin (2.0 * M_PI * 97.0 * t + 0.3) + 0.4 * std::sin (2.0 * M_PI * 2203.0 * t))));
            }
            process (*p, b);
            if (block == 0)
                result.atActivation = p->getLatencySamples();
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    result.out.push_back (b.getSample (ch, i));
            // The host's message thread runs between blocks, as in a DAW.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        result.settled = p->getLatencySamples();
        results.push_back (std::move (result));
        p->releaseResources();
    }

    // Compared with the settings restored before prepareToPlay: reached while audio
    // runs, the chain still carries a little of its history after a second.
    const auto& reference = results.front();
    const size_t from = 2 * 512 * 84;
    for (size_t r = 0; r < routes.size(); ++r)
    {
        double worst = 0.0;
        for (size_t i = from; i < reference.out.size(); ++i)
            worst = std::max (worst, static_cast<double> (std::abs (results[r].out[i] - reference.out[i])));
        const double worstDb = worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0;
        std::cout << "[          ] " << routes[r].name << ": latency at activation " << results[r].atActivation << ", settled "
                  << results[r].settled << "; largest difference " << worstDb << " dBFS" << std::endl;
        EXPECT_EQ (results[r].settled, 29) << routes[r].name;
        EXPECT_LT (worstDb, -50.0) << routes[r].name;
    }
}

TEST_P (HostedPlugin, ProcessesAudioAfterPrepare)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    double energy = 0.0;
    for (int k = 0; k < 50; ++k)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                b.setSample (ch, i, 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (i + k * 256) / 44100.0f));
        process (*p, b);
        if (k > 10)
            energy += b.getRMSLevel (0, 0, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (ch, i)));
    }
    EXPECT_GT (energy, 1.0);
    p->releaseResources();
}

TEST_P (HostedPlugin, ListsTheFactoryProgramsAndAppliesThemKeepingOversampling)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);

    const juce::StringArray expected { "Init", "SLL Default", "Nevy Default", "Amok Default",
                                       "Gentle Glue", "Punchy Master", "Warm Vintage", "Transparent Bus" };
    ASSERT_EQ (p->getNumPrograms(), expected.size());
    juce::StringArray names;
    for (int i = 0; i < p->getNumPrograms(); ++i)
        names.add (p->getProgramName (i));
    // JUCE's LV2 host lists presets in its own order; VST3 keeps ours.
    if (GetParam() == Format::lv2)
    {
        auto listed = names;
        listed.sort (true);
        auto sorted = expected;
        sorted.sort (true);
        EXPECT_EQ (listed, sorted);
    }
    else
    {
        EXPECT_EQ (names, expected);
    }

    // A user setting the row does not name, and the personal oversampling choice.
    parameter (*p, "Width")->setValueNotifyingHost (0.9f);
    setChoice (*p, "Oversampling", 2, 4);
    settle (*p);

    p->setCurrentProgram (programNamed (*p, "Punchy Master"));
    settle (*p);

    const auto values = pluginParameterValues (*p);
    const auto valueOf = [&] (const char* id, const char* name, float lo, float hi) {
        if (! values.empty())
            return values.count (id) ? values.at (id) : -1000.0f;
        return lo + parameter (*p, name)->getValue() * (hi - lo);
    };
    EXPECT_NEAR (valueOf ("input-circuit-selector", "Circuit", 0, 2), 1.0f, 1e-3f);       // Nevy
    EXPECT_NEAR (valueOf ("input-truerail", "TrueRail", 0, 2), 1.0f, 1e-3f);              // B
    EXPECT_NEAR (valueOf ("inputtransformer-drive", "Input TX Drive", 0, 200), 130.0f, 1e-2f);
    EXPECT_NEAR (valueOf ("subcomp-threshold", "Sub Threshold", -18, 6), -10.0f, 1e-2f);
    EXPECT_NEAR (valueOf ("width-width", "Width", -100, 100), 10.0f, 1e-2f);             // back to its default
    EXPECT_NEAR (valueOf ("output-oversampling", "Oversampling", 0, 3), 2.0f, 1e-3f);     // kept
    p->releaseResources();
}

TEST_P (HostedPlugin, StateSavedByTheHostRestoresExactlyInANewInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 512);
    juce::Random random (11);
    const auto& params = first->getParameters();
    for (int i = 0; i < kOurParameters; ++i)
        params[i]->setValueNotifyingHost (random.nextFloat());
    settle (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    settle (*second);

    // What the host stores for the new instance is exactly what it restored.
    juce::MemoryBlock back;
    second->getStateInformation (back);
    EXPECT_TRUE (back == state);

    // And the plug-in reports the restored values, parameter by parameter.
    const auto restored = pluginParameterValues (*second);
    if (! restored.empty())
        for (int i = 0; i < kOurParameters; ++i)
        {
            auto* a = GetParam() == Format::vst3 ? params[i] : parameter (*first, kTable[i].name);
            ASSERT_TRUE (restored.count (kTable[i].id)) << kTable[i].id;
            EXPECT_NEAR (restored.at (kTable[i].id), valueFromNormalised (kTable[i], a->getValue(), GetParam() == Format::vst3), 1e-3f) << kTable[i].id;
        }
    first->releaseResources();
    second->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2), formatName);

TEST (HostedVst3, OutputsSilenceBeforePrepare)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3BundlePath());
    ASSERT_FALSE (types.isEmpty());
    juce::String error;
    auto p = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    ASSERT_NE (p, nullptr) << error;
    // The host has activated processing but no audio has run yet: the first block
    // must not carry anything unsettled.
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    juce::MidiBuffer midi;
    p->prepareToPlay (48000.0, 256);
    p->processBlock (b, midi);
    EXPECT_LT (b.getMagnitude (0, 256), 1e-3f);
}
} // namespace
