// A restore, a program change or a preset load wins over every change a host made
// before it, however those changes are still travelling (queued for the audio thread,
// waiting for the message thread, halfway through a fade). Each row drives a loaded
// instance as a host and a validator do, then reads every parameter back at once,
// after the message loop has run, and after more audio.
#include "host/HostedPluginFixture.h"

#include <functional>
#include <vector>

namespace
{
using namespace orvane::test;

using Values = std::vector<float>;

class HostedRecall : public HostedPlugin
{
protected:
    juce::AudioProcessorParameter& ours (juce::AudioPluginInstance& p, int index) const
    {
        // VST3 hosts see our order; JUCE's LV2 host has its own, so there names match.
        auto* param = GetParam() == Format::vst3 ? p.getParameters()[index] : parameter (p, kTable[index].name);
        EXPECT_NE (param, nullptr) << kTable[index].id;
        return *param;
    }

    int indexOf (const char* id) const
    {
        for (int i = 0; i < kOurParameters; ++i)
            if (juce::String (kTable[i].id) == id)
                return i;
        ADD_FAILURE() << id;
        return 0;
    }

    // The host's view of every one of our parameters, normalised.
    Values readBack (juce::AudioPluginInstance& p) const
    {
        Values values;
        for (int i = 0; i < kOurParameters; ++i)
            values.push_back (ours (p, i).getValue());
        return values;
    }

    // Every parameter to a random value, switches included, as a validator does.
    void randomise (juce::AudioPluginInstance& p, int seed, bool keepMasterOn = false) const
    {
        juce::Random random (seed);
        for (int i = 0; i < kOurParameters; ++i)
            ours (p, i).setValueNotifyingHost (random.nextFloat());
        if (keepMasterOn)
            ours (p, indexOf ("input-enable")).setValueNotifyingHost (1.0f);
    }

    // Host blocks; without the message loop, changes the audio thread made stay queued.
    static void play (juce::AudioPluginInstance& p, int blocks, bool withMessageLoop)
    {
        juce::AudioBuffer<float> b (2, 512);
        for (int k = 0; k < blocks; ++k)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    b.setSample (ch, i, 0.2f * std::sin (0.031f * static_cast<float> (k * 512 + i) + static_cast<float> (ch)));
            process (p, b);
            if (withMessageLoop)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> running()
    {
        auto p = load();
        if (p != nullptr)
        {
            p->prepareToPlay (48000.0, 512);
            settle (*p);
        }
        return p;
    }

    // A state saved after random settings, with the master switch on so that a switch
    // change after the restore acts on that switch alone.
    juce::MemoryBlock savedState (int seed)
    {
        auto p = running();
        juce::MemoryBlock block;
        if (p == nullptr)
            return block;
        randomise (*p, seed, true);
        settle (*p);
        p->getStateInformation (block);
        p->releaseResources();
        return block;
    }

    // What a calm instance reads back after the same load: the reference.
    Values calmlyLoaded (const std::function<void (juce::AudioPluginInstance&)>& loadIt)
    {
        auto p = running();
        if (p == nullptr)
            return {};
        loadIt (*p);
        settle (*p);
        auto values = readBack (*p);
        p->releaseResources();
        return values;
    }

    static void restore (juce::AudioPluginInstance& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // A host's preset load: a VST3 host reads a .vstpreset into the component; an LV2
    // host applies one of the bundle's presets.
    void loadPreset (juce::AudioPluginInstance& p, const juce::MemoryBlock& vst3Preset) const
    {
        if (GetParam() == Format::lv2)
        {
            p.setCurrentProgram (programNamed (p, "Warm Vintage"));
            return;
        }
        // JUCE's VST3 host passes its own parameter edits to the controller on a timer
        // and, unlike a state restore, does not flush them before a preset load: they
        // would arrive after it. Its state call flushes them, as a DAW's would have.
        juce::MemoryBlock flushed;
        p.getStateInformation (flushed);
        struct Loader : juce::ExtensionsVisitor
        {
            const juce::MemoryBlock& preset;
            bool loaded = false;
            explicit Loader (const juce::MemoryBlock& m) : preset (m) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
        } loader (vst3Preset);
        p.getExtensions (loader);
        EXPECT_TRUE (loader.loaded);
    }

    static juce::MemoryBlock vst3PresetOf (juce::AudioPluginInstance& p)
    {
        struct Saver : juce::ExtensionsVisitor
        {
            juce::MemoryBlock preset;
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        } saver;
        p.getExtensions (saver);
        return saver.preset;
    }

    // What the plug-in holds, from its own state, and what the host shows. A host that
    // has not been told yet (JUCE's LV2 host learns values in its next run) is only
    // checked once it has run.
    void expectLoaded (juce::AudioPluginInstance& p, const Values& expected, const std::string& when, bool hostHasRun) const
    {
        ASSERT_EQ (expected.size(), static_cast<size_t> (kOurParameters)) << when;
        const auto held = pluginParameterValues (p);
        ASSERT_FALSE (held.empty()) << when;
        const bool vst3 = GetParam() == Format::vst3;
        for (int i = 0; i < kOurParameters; ++i)
        {
            const auto& row = kTable[i];
            ASSERT_TRUE (held.count (row.id)) << row.id;
            EXPECT_NEAR (held.at (row.id), valueFromNormalised (row, expected[static_cast<size_t> (i)], vst3), 0.01f * row.step)
                << row.id << " held by the plug-in " << when;
            if (vst3 || hostHasRun)
                EXPECT_NEAR (ours (p, i).getValue(), expected[static_cast<size_t> (i)], 1.0e-4f) << row.id << " as the host shows it " << when;
        }
    }
};

TEST_P (HostedRecall, ALoadWinsOverEverythingQueuedBeforeIt)
{
    const auto stateA = savedState (101);
    const auto stateC = savedState (303);
    ASSERT_GT (stateA.getSize(), 0u);
    const auto restoredA = calmlyLoaded ([&] (auto& p) { restore (p, stateA); });

    juce::MemoryBlock presetA;
    if (GetParam() == Format::vst3)
    {
        auto source = running();
        ASSERT_NE (source, nullptr);
        restore (*source, stateA);
        settle (*source);
        presetA = vst3PresetOf (*source);
        ASSERT_GT (presetA.getSize(), 0u);
    }

    const int filterOn = indexOf ("filter-enable");
    const int master = indexOf ("input-enable");
    const int oversampling = indexOf ("output-oversampling");

    using Step = std::function<void (juce::AudioPluginInstance&)>;
    enum class Moment { atOnce, afterMessageLoop, afterAudio };
    const bool lv2 = GetParam() == Format::lv2;
    struct Row
    {
        const char* name;
        Step load;                                                    // what the host does after its own random changes
        std::function<Values (juce::AudioPluginInstance&)> expected; // read in the instance just before the load
        // When the host has handed the load over to the plug-in at the latest: JUCE's
        // hosts pass a program change on through their own queues, and an LV2 host a
        // parameter change only in its next run.
        Moment handedOver = Moment::atOnce;
    };
    const auto expectA = [&] (juce::AudioPluginInstance&) { return restoredA; };
    const auto program = [&] (const char* name) {
        return [name, this] (juce::AudioPluginInstance& p) { p.setCurrentProgram (programNamed (p, name)); };
    };
    // A program or preset keeps the user's oversampling choice.
    const auto keepingOversampling = [&] (Values values) {
        return [values, oversampling, this] (juce::AudioPluginInstance& p) {
            auto v = values;
            // The choice as the plug-in holds it: a host's 0.55 is the third of four.
            v[static_cast<size_t> (oversampling)] = std::round (ours (p, oversampling).getValue() * 3.0f) / 3.0f;
            return v;
        };
    };

    auto filterFlipped = restoredA;
    filterFlipped[static_cast<size_t> (filterOn)] = restoredA[static_cast<size_t> (filterOn)] > 0.5f ? 0.0f : 1.0f;

    const std::vector<Row> rows {
        { "restore at once", [&] (auto& p) { restore (p, stateA); }, expectA },
        { "restore while a switch fade runs",
          [&] (auto& p) {
              auto& m = ours (p, master);
              m.setValueNotifyingHost (m.getValue() > 0.5f ? 0.0f : 1.0f);
              play (p, 1, false); // the master switch's crossfade is now under way
              restore (p, stateA);
          },
          expectA },
        { "restore, restore", [&] (auto& p) { restore (p, stateC); restore (p, stateA); }, expectA },
        { "restore then one change",
          [&] (auto& p) {
              restore (p, stateA);
              ours (p, filterOn).setValueNotifyingHost (filterFlipped[static_cast<size_t> (filterOn)]);
          },
          [&] (auto&) { return filterFlipped; }, lv2 ? Moment::afterAudio : Moment::atOnce },
        { "program change", program ("Gentle Glue"), keepingOversampling (calmlyLoaded (program ("Gentle Glue"))), Moment::afterMessageLoop },
        { "preset load", [&] (auto& p) { loadPreset (p, presetA); },
          GetParam() == Format::vst3 ? std::function<Values (juce::AudioPluginInstance&)> (expectA)
                                     : keepingOversampling (calmlyLoaded (program ("Warm Vintage"))),
          lv2 ? Moment::afterMessageLoop : Moment::atOnce },
    };

    int seed = 7000;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto p = running();
        ASSERT_NE (p, nullptr);
        // Other random values, switches included; the audio thread takes them up while
        // the message thread has not yet run.
        randomise (*p, ++seed);
        play (*p, 2, false);

        const auto expected = row.expected (*p);
        row.load (*p);
        if (row.handedOver == Moment::atOnce)
            expectLoaded (*p, expected, "at once", false);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        if (row.handedOver != Moment::afterAudio)
            expectLoaded (*p, expected, "after the message loop", false);

        play (*p, 20, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        expectLoaded (*p, expected, "after audio", true);
        p->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRecall, testing::Values (Format::vst3, Format::lv2), formatName);
} // namespace
