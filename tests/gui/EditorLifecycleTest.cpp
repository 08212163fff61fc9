#include "plugin/Orvane7Processor.h"
#include "gui/skin/ControlsConfig.h"
#include "gui/skin/KnobTable.h"
#include "gui/editor/OrvaneEditor.h"
#include "gui/skin/VuSkinConfig.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvane::gui;

// Host automation calls the parameter listeners on the audio thread. Every control
// must have removed its listeners when a skin switch or a closed window deletes it,
// or those calls land in freed memory.
TEST (EditorLifecycle, OpeningAndClosingWhileAudioRunsAndParametersMove)
{
    const auto root = orvane::gui::testing::generatedSkinsRoot();
    if (! root.getChildFile ("skins").isDirectory())
        GTEST_SKIP() << "generated skins not found";

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    applyControlsConfig (root.getChildFile ("configs").getChildFile ("gui_controls.json"));
    SkinCache cache (root.getChildFile ("skins"));

    orvane::Orvane7Processor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    auto& state = processor.getValueTreeState();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const char* automated[] = { "subcomp-soft", "eq-sharp", "inputtransformer-drive", "filter-model",
                                    "compressor-threshold", "hfsoftclip-model", "input-gain" };
        juce::Random random (7);
        while (! stop.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, 0.3f * std::sin (0.05f * (float) (i + blocks.load() * 256)));
            for (const auto* id : automated)
                if (auto* parameter = state.getParameter (id))
                    parameter->setValueNotifyingHost (random.nextFloat());
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    orvane::SkinHooks skinHooks;
    juce::String skin = "nevy";
    skinHooks.getSkin = [&skin] { return skin; };
    skinHooks.setSkin = [&skin] (const juce::String& name) { skin = name; };

    for (int round = 0; round < 50; ++round)
    {
        auto editor = std::make_unique<OrvaneEditor> (processor, state, orvane::MeteringTaps {}, skinHooks,
                                                      orvane::PreviousValueHooks {}, orvane::PresetBarHooks {},
                                                      processor.getSoundSwitcher(), &cache);
        ASSERT_TRUE (editor->getLayout().loaded);
        editor->timerCallback();
        if (round % 10 == 0)
            editor->toggleSkin(); // a skin switch deletes and rebuilds every control
        editor.reset();
    }

    // Let the automation run on against the deleted controls.
    const auto target = blocks.load() + 20;
    while (blocks.load() < target)
        std::this_thread::yield();
    stop = true;
    audio.join();

    knobTable() = defaultKnobTable();
    clearVuSkinConfigs();
    EXPECT_EQ (skin, "amok"); // five switches, each from the skin the last one stored
}
