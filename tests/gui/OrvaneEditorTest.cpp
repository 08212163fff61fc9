/*
 * Drives the plug-in editor against the generated skins and checks its sizing, control set, lamp
 * feeding, skin switching, keyboard and accessibility behaviour, and layout. A fixture loads the
 * controls config and a SkinCache, then wires SkinHooks and MeteringTaps as lambdas over its own
 * fields. A test changes a field such as level, stereo or storedWidth and calls timerCallback to
 * make the editor read it. Each editor comes from open(), lamps are found by short name through
 * lamp(), and two free helpers pick out knobs, selectors and click areas so the focus order can be
 * checked.
 */
#include "gui/skin/ControlsConfig.h"
#include "gui/editor/EditorTables.h"
#include "gui/skin/KnobTable.h"
#include "gui/editor/OrvaneEditor.h"
#include "gui/skin/VuSkinConfig.h"

#include "GuiTestSupport.h"
#include "support/SoundSwitcherRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane::gui;

namespace
{
// Tests derived from it change these fields, then reopen or tick the editor to observe the result.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto root = orvane::gui::testing::generatedSkinsRoot();
        // GTEST_SKIP in SetUp skips the test body, so a missing skins folder skips the test rather
        // than failing it.
        if (! root.getChildFile ("skins").isDirectory())
            GTEST_SKIP() << "generated skins not found";
        // The controls config is applied before the cache and editor are built; TearDown later
        // resets what it fills.
        applyControlsConfig (root.getChildFile ("configs").getChildFile ("gui_controls.json"));
        cache = std::make_unique<SkinCache> (root.getChildFile ("skins"));

        // Each hook reads or writes a fixture field, so a test sees what the editor stored and can
        // set what it reads next.
        skinHooks.getSkin = [this] { return storedSkin; };
        skinHooks.setSkin = [this] (const juce::String& name) { storedSkin = name; };
        skinHooks.getEditorWidth = [this] { return storedWidth; };
        skinHooks.setEditorWidth = [this] (int width) { storedWidth = width; };
        // A changed storedWidth only reaches an open editor once this revision moves, as the first
        // sizing test shows.
        skinHooks.getEditorWidthRevision = [this] { return widthRevision; };

        // Channel 0 reports level and channel 1 one unit below it, so with level -4 the right
        // channel reads -5.
        taps.inputPeak = [this] (int channel) { return channel == 0 ? level : level - 1.0f; };
        taps.outputPeak = [this] (int channel) { return channel == 0 ? level : level - 1.0f; };
        taps.isStereo = [this] { return stereo; };
        taps.isRunning = [this] { return running; };
        // Correlation is fixed at 0.5, which the timer test expects to light width-45-led and
        // leave width-90-led dark.
        taps.correlation = [] { return 0.5f; };
        taps.mainCompLevel = [this] { return level; };
        taps.mainCompGainReductionLeft = [this] { return gainReduction; };
        taps.mainCompGainReductionRight = [this] { return gainReduction; };
    }

    void TearDown() override
    {
        // knobTable() returns a shared table, so restoring defaultKnobTable() keeps one test's
        // loaded config out of the next.
        knobTable() = defaultKnobTable();
        clearVuSkinConfigs();
    }

    // Builds a fresh editor from the fixture's current fields each call, with empty previous-value
    // and preset-bar hooks; the fixture keeps ownership of the cache.
    std::unique_ptr<OrvaneEditor> open()
    {
        return std::make_unique<OrvaneEditor> (host, host.state, taps, skinHooks, orvane::PreviousValueHooks {},
                                               orvane::PresetBarHooks {}, sounds.switcher, cache.get());
    }

    // Linear search by short name, nullptr when absent; callers that dereference the result at
    // once need the name to exist in the loaded skin.
    static const OrvaneLED* lamp (const OrvaneEditor& editor, const juce::String& shortName)
    {
        for (const auto* led : editor.getLamps())
            if (led->getElement().shortName == shortName)
                return led;
        return nullptr;
    }

    // Declared first, so by C++ member order the GUI runtime starts before the other members and
    // ends after them.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;
    // Built from host.state, so it must follow host in declaration order.
    orvane::test::SoundSwitcherRig sounds { host.state };
    std::unique_ptr<SkinCache> cache;
    orvane::SkinHooks skinHooks;
    orvane::MeteringTaps taps;
    // Read by the editor at open; "nevy" and "amok" are the only names the stored-name test sees
    // accepted.
    juce::String storedSkin { "nevy" };
    int storedWidth = 0;
    unsigned int widthRevision = 0;
    // Read by the level, peak and gain-reduction taps; tests change them between timer ticks.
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
    // The largest is 1.25 x the canvas, or the display's work area when that is smaller.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // With the canvas 2776 wide, 1.25 x is 3470; the height bound turns the work-area height into
    // a width at the ratio 2776 / 1372.
    const auto largest = juce::jmin (3470, display->userArea.getWidth(),
                                     juce::roundToInt (display->userArea.getHeight() * 2776.0 / 1372.0));
    // Stored 0 opens at the default 1388 x 686, half the canvas; 5000 clamps to largest; 100 is
    // raised to 694 x 343, a quarter; 1800 stays, and 1800 x 1372 / 2776 = 889.6 rounds to 890.
    const Case cases[] = { { 0, 1388, 686 }, { 5000, largest, juce::roundToInt (largest * 1372.0 / 2776.0) },
                           { 100, 694, 343 }, { 1800, 1800, 890 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storedWidth = c.stored;
        auto editor = open();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // Every case must also have loaded the layout with the default skin.
        EXPECT_TRUE (editor->getLayout().loaded);
        EXPECT_EQ (editor->getCurrentSkinName(), "nevy");
    }

    // A width restored with the plug-in state reaches the open editor on the next tick.
    storedWidth = 0;
    auto editor = open();
    // Changing storedWidth alone is not the signal; the revision bump is, and the width lands at
    // the next timerCallback rather than at once.
    storedWidth = 1782;
    ++widthRevision;
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 1782);
}

TEST (EditorSizing, MinimumScaleKeepsThePresetBarOffTheSkinSwitch)
{
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (120), 0.28, 1.0e-9);
    // Both 0 and 400 give 0.25, the same scale as the 694-pixel smallest width above (694 / 2776).
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (0), 0.25, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (400), 0.25, 1.0e-9);
    // At 100 the same sum gives 35 - (28 + 5.6) = 1.4 at 0.35.
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (100), 0.35, 1.0e-9);
    EXPECT_NEAR (OrvaneEditor::minimumScaleForSkinSwitch (85), 0.5, 1.0e-9); // no scale leaves room
    // At 0.275 the gap above y = 120 is 0.6 units, at 0.28 it is 1.12.
    EXPECT_LT (0.275 * 120 - (28 + 4.4), 1.0);
    // Worked: 0.28 x 120 = 33.6 against 32.48 leaves 1.12; 0.275 x 120 = 33 against 32.4 leaves
    // 0.6; the second term is 16 x scale in both.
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

    // Click areas must cover every toggle entry, every element of every choice entry and the three
    // action areas; extra areas still pass.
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

    // Every switch lamp and the auto-gain lamp must exist.
    for (const auto& entry : switchLampTable())
        EXPECT_NE (lamp (*editor, entry.element), nullptr) << entry.element;
    EXPECT_NE (lamp (*editor, kAutoGainLamp.element), nullptr);
    // Each correlation lamp's entry must carry the position listed for its name.
    for (const auto& [name, position] : correlationLampPositions())
        EXPECT_EQ (lamp (*editor, name)->getEntry().correlationPosition, position) << name;
}

TEST_F (EditorFixture, TimerFeedsLampsAndDimsThemWhenPoweredOff)
{
    auto editor = open();
    // The compressor stage is enabled so its gain-reduction and clip lamps can light, as the
    // switched-off block below shows.
    host.setPlain ("compressor-enable", 1.0f);
    editor->timerCallback();
    // With gainReduction 2.4 the first tick lights compressor-2 fully and compressor-3 at 0.4; at
    // level -4 the clip lamp sits at half.
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-3-led-L")->getTargetBrightness(), 0.4f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-clip-led")->getTargetBrightness(), 0.5f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-6-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "width-45-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "width-90-led")->getTargetBrightness(), 0.0f);

    // Mono: the right channel's lamps stay dark.
    stereo = false;
    editor->timerCallback();
    // The right tap still reports -5, so the isStereo tap alone darkens the right channel's lamps.
    EXPECT_FLOAT_EQ (lamp (*editor, "input-R-6-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-R")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-6-led")->getTargetBrightness(), 1.0f);

    // A stage switched off darkens its clip and gain-reduction lamps.
    host.setPlain ("compressor-enable", 0.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-clip-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 0.0f);
    // Re-enabled so the powered-off block below tests only the running flag.
    host.setPlain ("compressor-enable", 1.0f);

    // Powered off: clip lamps dark, the stage switch lamps at 0.2, levels still fed.
    running = false;
    // Level -3 should light input-L-3-led, showing levels are still fed while not running.
    level = -3.0f;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "output-clip-led")->getTargetBrightness(), 0.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "eq-enable-led")->getTargetBrightness(), 0.2f);
    EXPECT_FLOAT_EQ (lamp (*editor, "input-L-3-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "compressor-2-led-L")->getTargetBrightness(), 1.0f);

    running = true;
    // Running again, the output clip lamp lights at level -3.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "output-clip-led")->getTargetBrightness(), 1.0f);
}

TEST_F (EditorFixture, SkinSwitchRebuildsUnderTheOverlays)
{
    auto editor = open();
    // Kept only to prove the rebuild replaced the knobs rather than reusing them.
    const auto* firstKnob = editor->getKnobs().getFirst();
    // toggleSkin flips to the other skin, writes its name through setSkin and rebuilds the layout
    // and controls.
    editor->toggleSkin();
    EXPECT_EQ (editor->getCurrentSkinName(), "amok");
    EXPECT_EQ (storedSkin, "amok");
    EXPECT_EQ (editor->getLayout().skin, "amok");
    ASSERT_EQ (editor->getKnobs().size(), 43);
    EXPECT_NE (editor->getKnobs().getFirst(), firstKnob);

    // A higher child index draws in front in JUCE, so the veil, guide and grip must sit above
    // every rebuilt knob and the preset bar below them.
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

    // A second toggle returns to nevy, so the switch flips between the two.
    editor->toggleSkin();
    EXPECT_EQ (editor->getCurrentSkinName(), "nevy");
}

TEST_F (EditorFixture, StoredSkinNamesOutsideThePairAreIgnored)
{
    // Matching is case-sensitive: "Nevy", an unknown name and the empty string each fall back to
    // nevy.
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
    // Points the cache at a directory not expected to exist, so no skin loads.
    cache = std::make_unique<SkinCache> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                             .getChildFile ("orvane-no-skins-here"));
    auto editor = open();
    // Without a layout the editor still opens at the default 1388 x 686 with no knobs.
    EXPECT_FALSE (editor->getLayout().loaded);
    EXPECT_EQ (editor->getWidth(), 1388);
    EXPECT_EQ (editor->getHeight(), 686);
    EXPECT_EQ (editor->getKnobs().size(), 0);
}

TEST_F (EditorFixture, ClipLampsWatchBothChannels)
{
    // Left far below clip and right near it, so a clip lamp that lights must be reading the right
    // channel.
    float left = -30.0f, right = -2.0f;
    taps.inputPeak = [&] (int channel) { return channel == 0 ? left : right; };
    taps.outputPeak = [&] (int channel) { return channel == 0 ? left : right; };
    auto editor = open();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "input-clip-led")->getTargetBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (lamp (*editor, "output-clip-led")->getTargetBrightness(), 1.0f);

    // After the swap the loud signal is on the left, and the input clip lamp stays lit.
    std::swap (left, right);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "input-clip-led")->getTargetBrightness(), 1.0f);

    // Mono: the right channel carries nothing of its own.
    std::swap (left, right);
    // In mono the right channel's -2 is ignored and the left -30 leaves the lamp dark.
    stereo = false;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (lamp (*editor, "input-clip-led")->getTargetBrightness(), 0.0f);
}

namespace
{
// The handler a screen reader would get (asked for directly: the editor is not on the desktop).
std::unique_ptr<juce::AccessibilityHandler> accessibilityOf (juce::Component* component)
{
    // Tried as knob, then selector, then button; anything else, a lamp included, yields nullptr.
    if (auto* knob = dynamic_cast<OrvaneKnob*> (component))
        return knob->createAccessibilityHandler();
    if (auto* selector = dynamic_cast<OrvaneSelector*> (component))
        return selector->createAccessibilityHandler();
    if (auto* area = dynamic_cast<OrvaneButton*> (component))
        return area->createAccessibilityHandler();
    return nullptr;
}

// Returns the skin element behind a panel control, or nullptr otherwise, which tells panel
// controls from preset-bar components.
const SkinElement* elementOf (juce::Component* component)
{
    if (auto* knob = dynamic_cast<OrvaneKnob*> (component))
        return &knob->getElement();
    if (auto* selector = dynamic_cast<OrvaneSelector*> (component))
        return &selector->getElement();
    if (auto* area = dynamic_cast<OrvaneButton*> (component))
        return &area->getElement();
    return nullptr;
}
} // namespace

TEST_F (EditorFixture, KeyboardFocusFollowsTheSignalAndEveryControlIsNamed)
{
    for (const auto* skin : { "nevy", "amok" })
    {
        SCOPED_TRACE (skin);
        storedSkin = skin;
        auto editor = open();
        // The traverser's full order is the tab order a user steps through.
        const auto order = editor->createKeyboardFocusTraverser()->getAllComponents (editor.get());
        ASSERT_FALSE (order.empty());

        // The preset bar's controls first, then the panel's, stage by stage along the signal.
        EXPECT_TRUE (editor->getPresetBar().isParentOf (order.front()));
        // Starts at -1 so the first stage passes; each control's stage must not fall below the
        // highest seen so far.
        int lastStage = -1;
        int panelControls = 0;
        for (auto* component : order)
        {
            const auto* element = elementOf (component);
            if (element == nullptr)
                continue;
            ++panelControls;
            const auto stage = signalFlowStage (element->shortName);
            EXPECT_GE (stage, lastStage) << element->shortName;
            lastStage = juce::jmax (lastStage, stage);

            const auto handler = accessibilityOf (component);
            ASSERT_NE (handler, nullptr) << element->shortName;
            EXPECT_TRUE (handler->getTitle().isNotEmpty()) << element->shortName;
            // The title must differ from the skin short name, so it names the control by what it
            // does.
            EXPECT_NE (handler->getTitle(), element->shortName) << "titled by what it does";
        }
        // Equal counts together with the unique-name check below mean each knob, selector and
        // click area appears exactly once.
        EXPECT_EQ (panelControls, editor->getKnobs().size() + editor->getSelectors().size() + editor->getClickAreas().size());
        juce::StringArray focusableNames;
        for (auto* component : order)
            if (const auto* element = elementOf (component))
                EXPECT_TRUE (focusableNames.addIfNotAlreadyThere (element->shortName)) << "one tab stop per control";

        // Titles come from the parameters; the state is part of the tooltip.
        for (auto* area : editor->getClickAreas())
        {
            if (area->getElement().shortName == "output-noise-enabled-button")
            {
                // In this state the tooltip is the title, a colon and the state, and the role is a
                // checked toggle.
                EXPECT_EQ (area->getTitle(), "Noise On");
                EXPECT_EQ (area->getTooltip(), "Noise On: on");
                EXPECT_EQ (area->createAccessibilityHandler()->getRole(), juce::AccessibilityRole::toggleButton);
                EXPECT_TRUE (area->createAccessibilityHandler()->getCurrentState().isChecked());
            }
            if (area->getElement().shortName == "output-oversampling-4x-led")
                EXPECT_EQ (area->getTitle(), "Oversampling 4x");
        }
        // Knobs by the panel's captions.
        for (const auto* knob : editor->getKnobs())
        {
            // Every knob's parameter needs a caption, and the knob's title must end with it.
            const auto* caption = findKnobCaption (knob->getEntry().parameterId);
            ASSERT_NE (caption, nullptr) << knob->getEntry().parameterId;
            EXPECT_TRUE (knob->getTitle().endsWith (caption->caption)) << knob->getTitle();
        }
        // Lamps are not counted above but must still carry a title.
        for (const auto* led : editor->getLamps())
            EXPECT_TRUE (led->getTitle().isNotEmpty()) << led->getElement().shortName;
    }
}

TEST_F (EditorFixture, SwitchesSelectorsAndTheGuideWorkFromTheKeyboard)
{
    auto editor = open();
    const auto space = juce::KeyPress (juce::KeyPress::spaceKey);
    for (auto* area : editor->getClickAreas())
    {
        if (area->getElement().shortName == "filter-sharp-button")
        {
            // From off, space turns the switch on and return turns it off; each returns true to
            // mark the key used.
            host.setPlain ("filter-sharp", 0.0f);
            EXPECT_TRUE (area->keyPressed (space));
            EXPECT_EQ (host.plain ("filter-sharp"), 1.0f);
            EXPECT_EQ (area->getTooltip(), "Filter Sharp: on");
            EXPECT_TRUE (area->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            EXPECT_EQ (host.plain ("filter-sharp"), 0.0f);
        }
        if (area->getElement().shortName == "eq-model-nevy-click-area")
        {
            // A choice click area sets its own value rather than toggling; this one selects 2.
            EXPECT_TRUE (area->keyPressed (space));
            EXPECT_EQ (host.plain ("eq-model"), 2.0f);
        }
    }

    for (auto* selector : editor->getSelectors())
    {
        if (selector->getEntry().parameterId == "compressor-model")
        {
            // Up at the last of four positions wraps to 0; end then jumps to the last, labelled
            // Amok.
            host.setPlain ("compressor-model", 3.0f);
            EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
            EXPECT_EQ (host.plain ("compressor-model"), 0.0f); // four positions wrap
            EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
            EXPECT_EQ (selector->getTooltip(), "Comp Model: Amok");
            EXPECT_EQ (selector->createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "Amok");
        }
        if (selector->getEntry().parameterId == "input-circuit-selector")
        {
            // Unlike the compressor model, right at position 2 holds, and home returns to 0.
            host.setPlain ("input-circuit-selector", 2.0f);
            EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
            EXPECT_EQ (host.plain ("input-circuit-selector"), 2.0f); // three positions stop at the end
            EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
            EXPECT_EQ (host.plain ("input-circuit-selector"), 0.0f);
        }
    }

    // Escape closes the guide, whether the guide or the editor hears it.
    auto& guide = editor->getGuide();
    guide.toggleVisibility();
    // The guide handles escape itself and takes the veil down with it.
    EXPECT_TRUE (guide.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (guide.isVisible());
    EXPECT_FALSE (editor->getVeil().isVisible());
    guide.toggleVisibility();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (guide.isVisible());
    // With the guide already closed, the editor returns false and leaves escape unhandled.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorFixture, EveryControlLiesInsideTheWindowWithoutOverlapAtEverySize)
{
    for (const auto* skin : { "nevy", "amok" })
    {
        storedSkin = skin;
        auto editor = open();
        // The smallest width is the canvas width times the minimum scale, rounded.
        const auto minimum = juce::roundToInt (editor->getLayout().canvasWidth * editor->getMinimumScale());
        for (const auto width : { minimum, 760, 1000, 1388, 2000, 3470 })
        {
            SCOPED_TRACE (juce::String (skin) + " at " + juce::String (width));
            // applyWidth resizes in place, so the same editor is checked at each size.
            editor->applyWidth (width);
            const auto window = editor->getLocalBounds();

            // What the user sees and clicks: knob pictures, selectors, click areas, lamps.
            std::vector<std::pair<juce::String, juce::Rectangle<int>>> controls;
            // Knobs are measured by their picture, mapped into editor coordinates, not by their
            // component bounds.
            for (auto* knob : editor->getKnobs())
                controls.push_back ({ knob->getElement().shortName,
                                      editor->getLocalArea (knob, knob->pictureArea()).getSmallestIntegerContainer() });
            for (auto* selector : editor->getSelectors()) // the round body inside its square picture
                controls.push_back ({ selector->getElement().shortName,
                                      (selector->getElement().bounds().toFloat() * editor->getDisplayScale())
                                          .reduced (selector->getElement().width * editor->getDisplayScale() * 0.15f)
                                          .getSmallestIntegerContainer() });
            for (auto* area : editor->getClickAreas())
                controls.push_back ({ area->getElement().shortName, area->getBounds() });
            // Lamps need only fit the window; they stay out of the overlap list because a click
            // area may sit on its own lamp.
            for (auto* led : editor->getLamps())
                EXPECT_TRUE (window.contains (led->getBounds())) << led->getElement().shortName;

            const auto bar = editor->getPresetBar().getBounds();
            EXPECT_TRUE (window.contains (bar));
            for (const auto& [name, bounds] : controls)
            {
                EXPECT_TRUE (window.contains (bounds)) << name;
                EXPECT_FALSE (bar.intersects (bounds)) << name << " under the preset bar";
                EXPECT_FALSE (editor->getResizeGrip().getBounds().intersects (bounds)) << name << " under the grip";
            }

            // Knob pictures and click areas never cover one another (a click area may
            // sit on its own lamp, not on another control).
            for (size_t i = 0; i < controls.size(); ++i)
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE (controls[i].second.reduced (1).intersects (controls[j].second.reduced (1)))
                        << controls[i].first << " and " << controls[j].first;

            // The guide's panel fits, and its text is never drawn too small to read.
            const auto& guide = editor->getGuide();
            // The panel is mapped through the guide's transform to where it lands in the editor;
            // half a pixel of slack absorbs rounding.
            const auto panel = guide.getPanelBounds().toFloat().transformedBy (guide.getTransform());
            EXPECT_TRUE (window.toFloat().expanded (0.5f).contains (panel));
            // The hypot of mat00 and mat10 is the length the transform gives a unit x vector, its
            // scale even under rotation.
            const auto textScale = std::hypot (guide.getTransform().mat00, guide.getTransform().mat10);
            EXPECT_GE (OrvaneGuidePopup::kTextHeight * textScale, OrvaneEditor::kMinimumGuideTextPx - 0.01f);
        }
    }
}

TEST_F (EditorFixture, LinkAndNoiseSwitchesShowTheirStateOnThePanel)
{
    auto editor = open();
    for (const auto* id : { "subcomp-link", "hfcomp-link", "hfsoftclip-link", "compressor-link", "output-noise-enabled" })
    {
        SCOPED_TRACE (id);
        // Each switch's button element is the parameter id plus -button.
        const auto* element = editor->getLayout().find (juce::String (id) + "-button");
        ASSERT_NE (element, nullptr);
        ASSERT_TRUE (element->image.isValid()) << "a lit picture for the switch";
        // Skin bounds times the display scale give the area in editor pixels.
        const auto area = element->bounds().toFloat() * editor->getDisplayScale();

        // Sets the parameter, ticks the timer, then grabs the area; on is taken before off.
        const auto snapshotOf = [&] (float value)
        {
            host.setPlain (id, value);
            editor->timerCallback(); // the timer reads the switch and repaints
            return editor->createComponentSnapshot (area.getSmallestIntegerContainer(), false);
        };
        const auto on = snapshotOf (1.0f);
        const auto off = snapshotOf (0.0f);
        int differing = 0;
        for (int y = 0; y < on.getHeight(); ++y)
            for (int x = 0; x < on.getWidth(); ++x)
                differing += on.getPixelAt (x, y) != off.getPixelAt (x, y) ? 1 : 0;
        // Over a quarter of the pixels must change between on and off, so the lit picture really
        // shows.
        EXPECT_GT (differing, on.getWidth() * on.getHeight() / 4);
    }
}

TEST_F (EditorFixture, ReadOutFollowsTheHostScale)
{
    juce::Component window; // stands in for the host's window around the editor
    auto editor = open();
    window.addAndMakeVisible (*editor);
    // Scale 2 becomes the editor's own transform, the way a host asks for a 200 % display.
    editor->setScaleFactor (2.0f); // what a host asks for on a 200 % display

    auto* knob = editor->getKnobs().getFirst();
    knob->showValueTooltip();
    auto* readout = knob->getValueTooltip();
    ASSERT_NE (readout, nullptr);
    EXPECT_EQ (readout->getParentComponent(), editor.get()); // inside the scaled editor, not the window
    // Mapping the readout into the window passes through the editor's transform, so its height
    // doubles.
    const auto onScreen = window.getLocalArea (readout, readout->getLocalBounds());
    EXPECT_EQ (onScreen.getHeight(), 2 * readout->getHeight());
    knob->hideValueTooltip();
    window.removeChildComponent (editor.get());
}
