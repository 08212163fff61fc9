/*
 * Checks how the knob control turns mouse drags, wheel turns, keys, alt-clicks and typed text into
 * parameter values, and how its read-out and accessibility describe them. KnobFixture keeps the
 * parameters in a test host and puts each knob in a 1000 x 800 window. Two maps, of previous and
 * committed values, are wired into the knob through four callbacks. Mouse input is driven by
 * calling press, then dragBy, then release on the knob itself, with every position measured from
 * the same centre point. FineKnobFixture swaps in a layout that has only a finely stepped parallel
 * parameter.
 */
#include "session/SuppressionWindow.h"
#include "gui/controls/OrvaneKnob.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;
using orvane::gui::testing::mouseEventFor;

namespace
{
class KnobFixture : public ::testing::Test
{
protected:
    // The default is the plug-in's full parameter layout; a subclass can pass a smaller one.
    explicit KnobFixture (juce::AudioProcessorValueTreeState::ParameterLayout layout = orvane::createParameterLayout())
        : host (std::move (layout))
    {
        // The window is 1000 x 800. The read-out placement test relies on the 800 height to find
        // the bottom edge.
        window.setBounds (0, 0, 1000, 800);
        // Read-outs and value entry stay quiet just after a state restore elsewhere in the process.
        while (orvane::insideSuppressionWindow())
            juce::Thread::sleep (10);
    }

    // A knob whose picture is 100 x 100 canvas units at scale 1.
    std::unique_ptr<OrvaneKnob> makeKnob (const juce::String& id)
    {
        // A 100 x 100 picture pivoting about its centre, so angles turn about the middle of the
        // picture.
        SkinElement element;
        element.name = element.shortName = id + "-knob";
        element.width = element.height = 100;
        element.pivotX = element.pivotY = 0.5f;
        // findKnobEntry is dereferenced, so the id must name a known knob.
        auto knob = std::make_unique<OrvaneKnob> (host.state, *findKnobEntry (id), element);
        // The four callbacks read previous, write previous, read committed and write committed,
        // all backed by the fixture's maps.
        knob->setPreviousValueFunctions (
            [this] (const juce::String& pid) { return maps.getPrevious (pid); },
            [this] (const juce::String& pid, float v) { maps.previous[pid] = v; },
            [this] (const juce::String& pid) { return maps.getCommitted (pid); },
            [this] (const juce::String& pid, float v) { maps.committed[pid] = v; });
        window.addAndMakeVisible (*knob);
        // 160 x 116 leaves margins around the 100-unit picture for the read-out. `centre` (80, 58)
        // is the middle of these bounds.
        knob->setBounds (200, 200, 160, 116);
        return knob;
    }

    void press (OrvaneKnob& knob, juce::ModifierKeys mods = {}) { knob.mouseDown (mouseEventFor (knob, centre, mods)); }
    void dragBy (OrvaneKnob& knob, float dy, juce::ModifierKeys mods = {})
    {
        // Each drag event records `centre` as the press position, so dy is the total distance from
        // the press, not a step; negative dy is upward.
        knob.mouseDrag (mouseEventFor (knob, centre.translated (0.0f, dy), mods, 1, centre));
    }
    void release (OrvaneKnob& knob, float dy) { knob.mouseUp (mouseEventFor (knob, centre.translated (0.0f, dy), {}, 1, centre)); }

    void snapshotValues()
    {
        // Ids missing from the layout are skipped, which lets the one-parameter fixture call this
        // too.
        for (const auto* id : { "input-gain", "output-gain", "subcomp-threshold", "subcomp-parallel" })
            if (host.state.getParameter (id) != nullptr)
                maps.previous[id] = maps.committed[id] = host.plain (id);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;
    orvane::gui::testing::ValueMaps maps;
    juce::Component window;
    const juce::Point<float> centre { 80.0f, 58.0f };
};

juce::AudioProcessorValueTreeState::ParameterLayout fineParallelLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // 0 to 100 in steps of 0.1, starting at 50.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "subcomp-parallel", 1 }, "Parallel",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 50.0f));
    return layout;
}

class FineKnobFixture : public KnobFixture
{
protected:
    FineKnobFixture() : KnobFixture (fineParallelLayout()) {}
};
} // namespace

// Threshold spans 24 dB, so a plain drag moves 24 / 250 = 0.096 dB per pixel and shift moves ten
// times finer. 249 px gives -18 + 23.904 = 5.904, snapped to 5.9. A shift drag of 250 px gives -18
// + 2.4 = -15.6. Drags past either end clamp to +6 or -18.
TEST_F (KnobFixture, DragSpansTheRangeIn250PixelsOr2500WithShift)
{
    auto knob = makeKnob ("subcomp-threshold");
    struct Case
    {
        float pixelsUp;
        bool shift;
        float expected;
    };
    const Case cases[] = { { 250.0f, false, 6.0f }, { 249.0f, false, 5.9f }, { 2500.0f, true, 6.0f },
                           { 250.0f, true, -15.6f }, { 400.0f, false, 6.0f }, { -50.0f, false, -18.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pixelsUp);
        // Each case starts from the bottom of the range, so results do not carry over between
        // cases.
        host.setPlain ("subcomp-threshold", -18.0f);
        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        press (*knob, mods);
        dragBy (*knob, -c.pixelsUp, mods);
        release (*knob, -c.pixelsUp);
        EXPECT_NEAR (host.plain ("subcomp-threshold"), c.expected, 1.0e-4f);
    }
}

TEST_F (KnobFixture, ShiftDragOnAGainKnobMovesTheOtherGainTheOtherWay)
{
    auto knob = makeKnob ("input-gain");
    snapshotValues();
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    press (*knob, shift);
    // Gain moves 0.096 dB per pixel too, so its travel is 24 dB, matching the -12 and +12 limits
    // seen in the entry test.
    dragBy (*knob, -30.0f, shift); // 30 px = 2.88 dB, snapped to 2.9
    EXPECT_TRUE (knob->isLinkedGestureActive());
    EXPECT_NEAR (host.plain ("input-gain"), 2.9f, 1.0e-4f);
    EXPECT_NEAR (host.plain ("output-gain"), -2.9f, 1.0e-4f);

    dragBy (*knob, -60.0f); // shift released: only the input gain follows
    EXPECT_FALSE (knob->isLinkedGestureActive());
    // Distance still counts from the press: 60 px is 5.76 dB from 0, snapped to 5.8. The output
    // gain keeps the -2.9 it reached while linked.
    EXPECT_NEAR (host.plain ("input-gain"), 5.8f, 1.0e-4f);
    EXPECT_NEAR (host.plain ("output-gain"), -2.9f, 1.0e-4f);
    release (*knob, -60.0f);

    EXPECT_NEAR (maps.committed["output-gain"], -2.9f, 1.0e-4f);
    // The linked gain's previous value is its value before the gesture, so an alt-click on it can
    // bring back 0.
    EXPECT_NEAR (maps.previous["output-gain"], 0.0f, 1.0e-4f);
    EXPECT_NEAR (maps.committed["input-gain"], 5.8f, 1.0e-4f);
}

TEST_F (KnobFixture, AltClickRecallsThePreviousValueOnce)
{
    auto knob = makeKnob ("input-gain");
    host.setPlain ("input-gain", 2.0f);
    snapshotValues();

    press (*knob);
    // 31 px is 2.976 dB, and 2.0 + 2.976 = 4.976 snaps to 5.0.
    dragBy (*knob, -31.0f); // 2.0 -> 5.0
    release (*knob, -31.0f);
    ASSERT_NEAR (host.plain ("input-gain"), 5.0f, 1.0e-4f);

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    press (*knob, alt);
    EXPECT_NEAR (host.plain ("input-gain"), 2.0f, 1.0e-4f);
    EXPECT_NEAR (maps.committed["input-gain"], 2.0f, 1.0e-4f);
    // After the recall, previous and committed both hold 2.0, so a second alt-click has nothing
    // else to go back to.
    EXPECT_NEAR (maps.previous["input-gain"], 2.0f, 1.0e-4f);

    press (*knob, alt);
    EXPECT_NEAR (host.plain ("input-gain"), 2.0f, 1.0e-4f);

    // A value moved by something else (automation) is recalled to the committed one first.
    host.setPlain ("input-gain", -4.0f);
    press (*knob, alt);
    EXPECT_NEAR (host.plain ("input-gain"), 2.0f, 1.0e-4f);
}

TEST_F (FineKnobFixture, WheelStepsAccumulateFractions)
{
    auto knob = makeKnob ("subcomp-parallel");
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    // A deltaY of 0.5 is 19.5 steps of 0.1. Only whole steps apply, so 1.9 is added and the half
    // step is kept for the next turn.
    knob->mouseWheelMove (mouseEventFor (*knob, centre), wheel); // 19.5 grid units
    EXPECT_NEAR (host.plain ("subcomp-parallel"), 51.9f, 1.0e-4f);
    knob->mouseWheelMove (mouseEventFor (*knob, centre), wheel); // 0.5 left over + 19.5
    EXPECT_NEAR (host.plain ("subcomp-parallel"), 53.9f, 1.0e-4f);

    // -3.0 would be -117 steps, or -11.7, but one turn moves at most 10 of the 100 range: 53.9 -
    // 10 = 43.9.
    wheel.deltaY = -3.0f; // capped at 10 % of the range
    knob->mouseWheelMove (mouseEventFor (*knob, centre), wheel);
    EXPECT_NEAR (host.plain ("subcomp-parallel"), 43.9f, 1.0e-4f);
    EXPECT_NEAR (maps.committed["subcomp-parallel"], 43.9f, 1.0e-4f);
}

TEST_F (KnobFixture, ValueEntryTakesTheReadOutsFormsAndSnapsToTheRange)
{
    struct Case
    {
        const char* id;
        float before;
        const char* typed;
        float expected;
    };
    // Text that does not parse, such as "-.", "" or "abc", leaves the value as it was. Numbers
    // snap to the 0.1 grid and clamp to the range. A high-cut entry of 18, with or without "k" or
    // "kHz", lands on 18000. Unit suffixes and a ratio's ":1" are accepted.
    const Case cases[] = {
        { "input-gain", 1.5f, "-.", 1.5f },        { "input-gain", 1.5f, "", 1.5f },
        { "input-gain", 1.5f, "3.24", 3.2f },      { "input-gain", 1.5f, "-3 dB", -3.0f },
        { "input-gain", 1.5f, "-40", -12.0f },     { "input-gain", 1.5f, "abc", 1.5f },
        { "input-gain", 1.5f, "1e3", 12.0f }, // "e" is filtered out: 13 dB, snapped to 12
        { "filter-highcut", 22000.0f, "18", 18000.0f },
        { "filter-highcut", 22000.0f, "18k", 18000.0f }, { "filter-highcut", 22000.0f, "18 kHz", 18000.0f },
        { "filter-highcut", 18000.0f, "30k", 22000.0f }, { "subcomp-ratio", 3.0f, "4:1", 4.0f },
        { "compressor-release", 30.0f, "250ms", 250.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.typed);
        auto knob = makeKnob (c.id);
        host.setPlain (c.id, c.before);
        knob->openValueEditor();
        auto* entry = knob->getValueEditor();
        ASSERT_NE (entry, nullptr);
        entry->selectAll();
        entry->insertTextAtCaret (c.typed); // typed text passes the character filter
        knob->commitValueEditor();
        // Committing closes the entry, so the editor pointer goes back to null.
        EXPECT_EQ (knob->getValueEditor(), nullptr);
        EXPECT_NEAR (host.plain (c.id), c.expected, 1.0e-4f);
    }

    auto knob = makeKnob ("input-gain");
    host.setPlain ("input-gain", 1.5f);
    knob->openValueEditor();
    // The entry opens on the current value with no unit, as a plain number.
    EXPECT_EQ (knob->getValueEditor()->getText(), "1.5");
    knob->getValueEditor()->setText ("7");
    // Cancelling throws away the typed "7" and closes the entry without a change.
    knob->cancelValueEditor();
    EXPECT_NEAR (host.plain ("input-gain"), 1.5f, 1.0e-4f);

    // An entry out of range snaps to the limit, and the read-out shows where it went.
    knob->openValueEditor();
    knob->getValueEditor()->setText ("99");
    knob->commitValueEditor();
    ASSERT_NE (knob->getValueTooltip(), nullptr);
    EXPECT_TRUE (knob->getValueTooltip()->isVisible());
    // 99 clamps to the gain's top of 12, and the read-out pops up showing the clamped value.
    EXPECT_EQ (knob->getValueTooltip()->getText(), "12.0 dB");
}

TEST_F (KnobFixture, KeysStepTheValueAndScreenReadersReadNameAndValue)
{
    auto knob = makeKnob ("subcomp-threshold"); // -18 .. +6 dB in 0.1 dB
    snapshotValues();
    host.setPlain ("subcomp-threshold", 0.0f);
    struct Case
    {
        int key;
        juce::ModifierKeys mods;
        float expected;
    };
    const Case cases[] = {
        { juce::KeyPress::upKey, {}, 0.2f },          // 1 % of the travel (0.24 dB), on the 0.1 grid
        { juce::KeyPress::rightKey, {}, 0.4f },
        { juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0.3f }, // finer: one grid step
        { juce::KeyPress::leftKey, {}, 0.1f },
        { juce::KeyPress::pageUpKey, {}, 2.5f },      // 10 %
        { juce::KeyPress::pageDownKey, {}, 0.1f },
        { juce::KeyPress::endKey, {}, 6.0f },
        { juce::KeyPress::upKey, {}, 6.0f },          // stays at the end
        { juce::KeyPress::homeKey, {}, -18.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::KeyPress (c.key, c.mods, 0).getTextDescription());
        EXPECT_TRUE (knob->keyPressed (juce::KeyPress (c.key, c.mods, 0)));
        EXPECT_NEAR (host.plain ("subcomp-threshold"), c.expected, 1.0e-4f);
    }
    // The committed map ends at the Home result, so each key step is committed on its own and not
    // held as a gesture.
    EXPECT_NEAR (maps.committed["subcomp-threshold"], -18.0f, 1.0e-4f);
    // Keys the knob does not use return false, so they pass on to other handlers.
    EXPECT_FALSE (knob->keyPressed (juce::KeyPress ('x')));

    // Return opens the value entry.
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NE (knob->getValueEditor(), nullptr);
    knob->cancelValueEditor();

    EXPECT_TRUE (knob->getWantsKeyboardFocus());
    const auto handler = knob->createAccessibilityHandler(); // a window on the desktop would ask for it
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "SUB COMP THRESHOLD"); // the panel's caption, after its section
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "-18.0 dB");
    // The accessibility value takes the same text forms as typed entry, unit included.
    handler->getValueInterface()->setValueAsString ("-6 dB");
    EXPECT_NEAR (host.plain ("subcomp-threshold"), -6.0f, 1.0e-4f);
}

TEST_F (KnobFixture, ReadOutNamesTheParameterAndTheTimeTheCircuitActsWith)
{
    // The separator placed between the set value and the effective one in attack read-outs.
    const auto arrow = juce::String::fromUTF8 (" \xe2\x86\x92 ");
    auto attack = makeKnob ("compressor-attack");
    host.setPlain ("compressor-model", 1.0f); // SLL: attack up to 30 ms
    host.setPlain ("compressor-attack", 80.0f);
    // When the model limits the attack, the read-out shows the set value, then the separator, then
    // the value in use. A value the model allows is shown alone, as with 20 ms.
    EXPECT_EQ (attack->getValueText(), "80 ms" + arrow + "30 ms");
    host.setPlain ("compressor-attack", 20.0f);
    EXPECT_EQ (attack->getValueText(), "20 ms");
    host.setPlain ("compressor-model", 0.0f); // Maney: 6 ms at least
    host.setPlain ("compressor-attack", 2.0f);
    EXPECT_EQ (attack->getValueText(), "2 ms" + arrow + "6 ms");

    // A read-out on screen follows a model change (read on the knob's timer).
    attack->showValueTooltip();
    auto* readout = attack->getValueTooltip();
    ASSERT_NE (readout, nullptr);
    EXPECT_EQ (readout->getName(), "COMPRESSOR ATTACK");
    host.setPlain ("compressor-model", 3.0f); // Amok: 0.5 .. 100 ms
    // Called directly here, as the knob's timer would call it, so that the open read-out picks up
    // the model change. Model 3 allows 2 ms, so the separator part goes.
    attack->refreshFromParameter();
    EXPECT_EQ (readout->getText(), "2 ms");

    auto gain = makeKnob ("input-gain");
    // A gain knob with no value set reads 0 dB with one decimal.
    EXPECT_EQ (gain->getValueText(), "0.0 dB");
}

TEST_F (KnobFixture, PictureTurnsFromItsDrawnAngle)
{
    auto gain = makeKnob ("input-gain"); // picture drawn pointing up
    host.setPlain ("input-gain", 0.0f);
    // At 0 dB, the middle of -12 .. +12, the pointer sits at the picture's own drawn angle.
    EXPECT_NEAR (gain->pointerAngle() - gain->getEntry().imageAngleDeg, 0.0f, 1.0e-4f);
    host.setPlain ("input-gain", 12.0f);
    EXPECT_NEAR (gain->pointerAngle(), 130.0f, 1.0e-4f);

    auto mix = makeKnob ("output-parallel-mix"); // picture drawn at 135 degrees
    host.setPlain ("output-parallel-mix", 0.0f);
    // The difference between pointerAngle and imageAngleDeg depends on where the picture was
    // drawn; at 0 the mix knob's difference is -270.
    EXPECT_NEAR (mix->pointerAngle() - mix->getEntry().imageAngleDeg, -270.0f, 1.0e-4f);

    // The ratio's skew turns the knob evenly in normalised terms: sqrt(12) sits at the top.
    auto ratio = makeKnob ("subcomp-ratio");
    host.setPlain ("subcomp-ratio", 3.5f);
    // 3.5 is close to sqrt(12), about 3.46, hence the 3-degree allowance.
    EXPECT_NEAR (ratio->pointerAngle(), 0.0f, 3.0f);

    // Clicks count only on the picture, not in the margins left for the read-out.
    EXPECT_TRUE (gain->hitTest (80, 58));
    // x 10 is left of the centred 100-unit picture, which spans roughly 30 to 130 of the 160
    // width.
    EXPECT_FALSE (gain->hitTest (10, 58));
}

TEST_F (KnobFixture, ReadOutSitsBelowOrAboveWhenThereIsNoRoom)
{
    auto knob = makeKnob ("subcomp-threshold");
    knob->showValueTooltip();
    auto* readout = knob->getValueTooltip();
    ASSERT_NE (readout, nullptr);
    // The read-out is added to the knob's parent window, not to the knob, so it can draw outside
    // the knob's bounds.
    EXPECT_EQ (readout->getParentComponent(), &window);
    // No value has been set in this fixture, so this is the threshold's starting value.
    EXPECT_EQ (readout->getText(), "-7.5 dB");
    // The knob's picture ends at 200 + 108, so by default the read-out sits below it.
    EXPECT_GT (readout->getY(), 200 + 108);

    knob->setBounds (200, 800 - 116, 160, 116); // at the bottom edge of the window
    knob->showValueTooltip();
    // Placed at the window's bottom edge, with no room below, the read-out ends above the knob's
    // lower part.
    EXPECT_LT (readout->getBottom(), 800 - 116 + 8);

    knob->hideValueTooltip();
    // Hiding removes the read-out from the window altogether, not just from view.
    EXPECT_EQ (readout->getParentComponent(), nullptr);
    host.setPlain ("subcomp-threshold", 0.0f); // automation does not pop a hidden read-out up
    EXPECT_EQ (readout->getParentComponent(), nullptr);
}
