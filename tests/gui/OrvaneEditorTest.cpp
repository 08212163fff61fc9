#include "gui/ControlsConfig.h"
#include "gui/EditorTables.h"
#include "gui/KnobTable.h"
#include "gui/OrvaneEditor.h"
#include "gui/VuSkinConfig.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

namespace
{
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto root = orvane::gui::testing::generatedSkinsRoot();
        if (! root.getChildFile ("skins").isDirectory())
            GTEST_SKIP() << "generated skins not found";
        applyControlsConfig (root.getChildFile ("configs").getChildFile ("gui_controls.json"));
        cache = std::make_unique<SkinCache> (root.getChildFile ("skins"));

        skinHooks.getSkin = [this] { return storedSkin; };
        skinHooks.setSkin = [this] (const juce::String& name) { storedSkin = name; };
        skinHooks.getEditorWidth = [this] { return storedWidth; };
        skinHooks.setEditorWidth = [this] (int width) { storedWidth = width; };
        skinHooks.getEditorWidthRevision = [this] { return widthRevision; };

        taps.inputPeak = [this] (int channel) { return channel == 0 ? level : level - 1.0f; };
        taps.outputPeak = [this] (int channel) { return channel == 0 ? level : level - 1.0f; };
        taps.isStereo = [this] { return stereo; };
        taps.isRunning = [this] { return running; };
        taps.correlation = [] { return 0.5f; };
        taps.mainCompLevel = [this] { return level; };
        taps.mainCompGainReductionLeft = [this] { return gainReduction; };
        taps.mainCompGainReductionRight = [this] { return gainReduction; };
    }

    void TearDown() override
    {
        knobTable() = defaultKnobTable();
        clearVuSkinConfigs();
    }

    std::unique_ptr<OrvaneEditor> open()
    {
        return std::make_unique<OrvaneEditor> (host, host.state, taps, skinHooks, orvane::PreviousValueHooks {},
                                               orvane::PresetBarHooks {}, cache.get());
    }

    static const OrvaneLED* lamp (const OrvaneEditor& editor, const juce::String& shortName)
    {
        for (const auto* led : editor.getLamps())
            if (led->getElement().shortName == shortName)
                return led;
        return nullptr;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;
    std::unique_ptr<SkinCache> cache;
    orvane::SkinHooks skinHooks;
    orvane::MeteringTaps taps;
    juce::String storedSkin { "nevy" };
    int storedWidth = 0;
    unsigned int widthRevision = 0;
    float level = -4.0f, gainReduction = 2.4f;
    bool stereo = true, running = true;
};
} // namespace

TEST_F (EditorFixture, OpensAtTheStoredWidthWithinItsLimits)
{
    struct Case
    {
        int stored;
        int width, height;
    };
    const Case cases[] = { { 0, 1388, 686 }, { 5000, 3470, 1715 }, { 100, 694, 343 }, { 2000, 2000, 988 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storedWidth = c.stored;
        auto editor = open();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_TRUE (editor->getLayout().loaded);
        EXPECT_EQ (editor->getCurrentSkinName(), "nevy");
    }

    // A width restored with the plug-in state reaches the open editor on the next tick.
    storedWidth = 0;
    auto editor = open();
    storedWidth = 2082;
    ++widthRevision;
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 2082);
}

TEST (EditorSizing, MinimumScaleKeepsThePresetBarOffTheSkinSwitch)
{
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (120), 0.28, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (0), 0.25, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (400), 0.25, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (100), 0.35, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (85), 0.5, 1.0e-9); // no scale leaves room
    // At 0.275 the gap above y = 120 is 0.6 units, at 0.28 it is 1.12.
    EXPECT_LT (0.275 * 120 - (28 + 4.4), 1.0);
    EXPECT_GE (0.28 * 120 - (28 + 4.48), 1.0);
}

TEST_F (EditorFixture, BuildsAControlForEveryRecognisedElement)
{
    auto editor = open();
    EXPECT_EQ (editor->getKnobs().size(), 43);
    EXPECT_EQ (editor->getSelectors().size(), 6);
    EXPECT_EQ (editor->getTransformerLayers().size(), 24);
    EXPECT_EQ (editor->getNeedles().size(), 2);
    EXPECT_EQ (editor->getNeedleCovers().size(), 2);

    juce::StringArray areas;
    for (const auto* area : editor->getClickAreas())
        areas.add (area->getElement().shortName);
    for (const auto& entry : toggleAreaTable())
        EXPECT_TRUE (areas.contains (entry.element)) << entry.element;
    for (const auto& entry : choiceAreaTable())
        for (const auto* element : entry.elements)
            EXPECT_TRUE (areas.contains (element)) << element;
    for (const auto* action : { kSkinSwitchArea, kGuideArea, kSoftClipModelSwitch })
        EXPECT_TRUE (areas.contains (action)) << action;

    for (const auto& entry : switchLampTable())
        EXPECT_NE (lamp (*editor, entry.element), nullptr) << entry.element;
    EXPECT_NE (lamp (*editor, kAutoGainLamp.element), nullptr);
    for (const auto& [name, position] : correlationLampPositions())
        EXPECT_EQ (lamp (*editor, name)->getEntry().correlationPosition, position) << name;
}

TEST_F (EditorFixture, TimerFeedsLampsAndDimsThemWhenPoweredOff)
{
    auto editor = open();
    host.setPlain ("compressor-enable", 1.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-3-led-L")->getTargetBrightness(), 0.4f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-clip-led")->getTargetBrightness(), 0.5f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-6-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "width-45-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "width-90-led")->getTargetBrightness(), 0.0f);

    // Mono: the right channel's lamps stay dark.
    stereo = false;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "input-R-6-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-R")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-6-led")->getTargetBrightness(), 1.0f);

    // A stage switched off darkens its clip and gain-reduction lamps.
    host.setPlain ("compressor-enable", 0.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-clip-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 0.0f);
    host.setPlain ("compressor-enable", 1.0f);

    // Powered off: clip lamps dark, the stage switch lamps at 0.2, levels still fed.
    running = false;
    level = -3.0f;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "output-clip-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "eq-enable-led")->getTargetBrightness(), 0.2f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-3-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 1.0f);

    running = true;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "output-clip-led")->getTargetBrightness(), 1.0f);
}

TEST_F (EditorFixture, SkinSwitchRebuildsUnderTheOverlays)
{
    auto editor = open();
    const auto* firstKnob = editor->getKnobs().getFirst();
    editor->toggleSkin();
    EXPECT_EQ (editor->getCurrentSkinName(), "amok");
    EXPECT_EQ (storedSkin, "amok");
    EXPECT_EQ (editor->getLayout().skin, "amok");
    ASSERT_EQ (editor->getKnobs().size(), 43);
    EXPECT_NE (editor->getKnobs().getFirst(), firstKnob);

    const auto veil = editor->getIndexOfChildComponent (&editor->getVeil());
    const auto guide = editor->getIndexOfChildComponent (&editor->getGuide());
    const auto grip = editor->getIndexOfChildComponent (&editor->getResizeGrip());
    const auto bar = editor->getIndexOfChildComponent (&editor->getPresetBar());
    for (const auto* knob : editor->getKnobs())
    {
        const auto index = editor->getIndexOfChildComponent (knob);
        EXPECT_GT (veil, index);
        EXPECT_GT (guide, index);
        EXPECT_GT (grip, index);
        EXPECT_LT (bar, index); // the new controls lie above the preset bar
    }
    for (const auto* area : editor->getClickAreas())
        EXPECT_GT (veil, editor->getIndexOfChildComponent (area));

    // The guide brings the veil with it.
    editor->getGuide().toggleVisibility();
    EXPECT_TRUE (editor->getVeil().isVisible());
    editor->getGuide().toggleVisibility();
    EXPECT_FALSE (editor->getVeil().isVisible());

    editor->toggleSkin();
    EXPECT_EQ (editor->getCurrentSkinName(), "nevy");
}

TEST_F (EditorFixture, StoredSkinNamesOutsideThePairAreIgnored)
{
    for (const auto* stored : { "Nevy", "classic", "" })
    {
        SCOPED_TRACE (stored);
        storedSkin = stored;
        auto editor = open();
        EXPECT_EQ (editor->getCurrentSkinName(), "nevy");
    }
    storedSkin = "amok";
    EXPECT_EQ (open()->getCurrentSkinName(), "amok");
}

TEST_F (EditorFixture, WithoutSkinsTheEditorStillOpensAtTheDefaultSize)
{
    cache = std::make_unique<SkinCache> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                             .getChildFile ("orvane-no-skins-here"));
    auto editor = open();
    EXPECT_FALSE (editor->getLayout().loaded);
    EXPECT_EQ (editor->getWidth(), 1388);
    EXPECT_EQ (editor->getHeight(), 686);
    EXPECT_EQ (editor->getKnobs().size(), 0);
}
