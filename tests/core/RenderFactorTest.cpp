// Which factor the chain runs at as a host goes offline and back, and the latency it
// keeps meanwhile; the sound of it is checked through real hosting in the host tests.
#include "support/ProcessorFixture.h"

#include "session/PluginState.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

struct MovablePlayHead : juce::AudioPlayHead
{
    std::int64_t samples = 480000;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samples);
        return info;
    }
};

struct Host
{
    Orvane7Processor p;
    MovablePlayHead head;
    juce::AudioBuffer<float> block { 2, kBlock };

    Host() { p.setPlayHead (&head); }

    void play (double seconds)
    {
        for (int done = 0; done < seconds * kRate; done += kBlock)
        {
            block.clear();
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
            head.samples += kBlock;
        }
    }
};
} // namespace

TEST (RenderFactor, TheChainRunsAtTheRenderFactorOnlyWhereNoRenderCanBeHalfSwitched)
{
    enum Move { beforeActivation, withLocate, withoutLocate, locateTooLate, backToRealtime, firstBlockOffline };
    struct Case
    {
        const char* name;
        Move move;
        int playback;   // oversampling index the settings ask for
        int render;     // "Render at" (0: playback)
        int expected;   // index the chain runs at once the render is under way
    } cases[] = {
        { "offline before activation", beforeActivation, 1, 4, 4 },
        { "offline while running, then a locate", withLocate, 1, 3, 3 },
        { "offline while running, no locate", withoutLocate, 1, 4, 1 },
        { "a locate more than a second after going offline", locateTooLate, 1, 4, 1 },
        { "back to real time", backToRealtime, 1, 4, 1 },
        { "offline from the first block after activation", firstBlockOffline, 1, 4, 4 },
        { "render at playback", beforeActivation, 2, 0, 2 },
        { "render factor below the playback factor", beforeActivation, 3, 2, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host;
        // The stages make no difference to the factor; off, the test runs faster.
        disableAllStages (host.p);
        setParameter (host.p, "output-oversampling", static_cast<float> (c.playback - 1));
        host.p.setRenderOversampling (c.render);
        const int playbackLatency = Orvane7Processor::latencyFor (c.playback, true);

        switch (c.move)
        {
            case beforeActivation:
                host.p.setNonRealtime (true);
                prepare (host.p, kRate, kBlock);
                break;
            case withLocate:
            case withoutLocate:
            case locateTooLate:
                prepare (host.p, kRate, kBlock);
                host.play (0.2);
                host.p.setNonRealtime (true);
                if (c.move == locateTooLate)
                    host.play (1.2);
                if (c.move != withoutLocate)
                    host.head.samples = 0;
                break;
            case backToRealtime:
                host.p.setNonRealtime (true);
                prepare (host.p, kRate, kBlock);
                host.play (0.2);
                ASSERT_EQ (host.p.getCurrentOversamplingIndex(), c.render);
                host.p.setNonRealtime (false);
                break;
            case firstBlockOffline:
                prepare (host.p, kRate, kBlock);
                host.p.setNonRealtime (true);
                break;
        }
        host.play (0.3);
        EXPECT_EQ (host.p.getCurrentOversamplingIndex(), c.expected);
        // The host compensates for the playback factor's latency, whatever factor runs.
        EXPECT_EQ (host.p.getLatencySamples(), playbackLatency);
        EXPECT_EQ (host.p.computeLatency(), playbackLatency);

        // Once a render runs at one factor it stays there to its end, loops included.
        host.play (1.0);
        host.head.samples = 96000;
        host.play (0.1);
        EXPECT_EQ (host.p.getCurrentOversamplingIndex(), c.expected);
    }
}

TEST (RenderFactor, TheSettingTravelsInTheStateAndAnUnknownOneFallsBackToPlayback)
{
    Orvane7Processor saved;
    saved.setRenderOversampling (3);
    setParameter (saved, "output-gain", 2.0f);
    juce::MemoryBlock block;
    saved.getStateInformation (block);

    Orvane7Processor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (restored.getRenderOversampling(), 3);

    // A later version's value: playback, and the rest of the state still restores.
    auto tree = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
    tree.setProperty (pluginstate::kRenderAtAttribute, "32x", nullptr);
    juce::MemoryBlock future;
    pluginstate::writeBlock (tree, future);
    Orvane7Processor fromFuture;
    fromFuture.setRenderOversampling (4);
    fromFuture.setStateInformation (future.getData(), static_cast<int> (future.getSize()));
    EXPECT_EQ (fromFuture.getRenderOversampling(), 0);
    EXPECT_FLOAT_EQ (fromFuture.getValueTreeState().getRawParameterValue ("output-gain")->load(), 2.0f);

    // The setting is not part of the sound: it never reaches a preset or marks one modified.
    Orvane7Processor p;
    p.setPresetModified (false);
    p.setRenderOversampling (4);
    EXPECT_FALSE (p.isPresetModified());
    EXPECT_FALSE (p.getSoundSwitcher().captureSound().hasProperty (pluginstate::kRenderAtAttribute));
}
