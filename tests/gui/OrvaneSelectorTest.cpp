/*
 * Tests the rotary selector, the click-area button and the transformer layer visual. The fixture
 * owns a JUCE GUI runtime and a test parameter host whose state every control is built on. Each
 * test sets a plain value on the host, acts on a control with synthetic mouse events, and reads
 * back either the control's index or the host's plain value. makeSelector and dragThrough hold the
 * geometry that the drag tests' pixel numbers rely on.
 */
#include "gui/controls/OrvaneButton.h"
#include "gui/controls/OrvaneSelector.h"
#include "gui/controls/OrvaneTransformerVisual.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;
using orvane::gui::testing::mouseEventFor;

namespace
{
class ControlFixture : public ::testing::Test
{
protected:
    // The selector is given 120 x 96 bounds, so its horizontal centre is at x = 60. The tests use
    // x = 100 for the right half and x = 10 for the left half. The element must name a known
    // selector entry, because the result of findSelectorEntry is dereferenced without a check.
    std::unique_ptr<OrvaneSelector> makeSelector (const juce::String& element)
    {
        SkinElement e;
        e.name = e.shortName = element;
        e.width = e.height = 60;
        e.pivotX = e.pivotY = 0.5f;
        auto selector = std::make_unique<OrvaneSelector> (host.state, *findSelectorEntry (element), e);
        selector->setBounds (0, 0, 120, 96);
        return selector;
    }

    // Presses at (x, 50) and drags through the given y positions.
    void dragThrough (OrvaneSelector& selector, int x, std::initializer_list<int> ys)
    {
        // Every press happens at y = 50, so drag distances are measured from 50. The release is
        // reported back at the press point, which means the release itself never adds a step.
        const juce::Point<float> down ((float) x, 50.0f);
        selector.mouseDown (mouseEventFor (selector, down));
        for (const auto y : ys)
            selector.mouseDrag (mouseEventFor (selector, { (float) x, (float) y }, {}, 1, down));
        selector.mouseUp (mouseEventFor (selector, down));
    }

    // Members are built in declaration order, so the GUI runtime exists before the host and its
    // state, and it is torn down after them.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;
};
} // namespace

// The selector starts at plain value 0 on the four-position filter model parameter. Every drag
// ends with a release before the next one begins.
TEST_F (ControlFixture, SelectorStepsEveryFiftyPixels)
{
    auto selector = makeSelector ("filter-model-selector");
    host.setPlain ("filter-model", 0.0f);

    // Right half, pulling down turns it clockwise: one step per 50 px, counted from the last step.
    dragThrough (*selector, 100, { 50 + 49 });
    EXPECT_EQ (selector->currentIndex(), 0);
    dragThrough (*selector, 100, { 50 + 49, 50 + 50 });
    EXPECT_EQ (selector->currentIndex(), 1);
    // Tracing the case: the step at y = 100 is 50 px from the press, so the index goes 1 -> 2. y =
    // 149 is only 49 px past that step, so nothing more happens.
    dragThrough (*selector, 100, { 100, 149 });
    EXPECT_EQ (selector->currentIndex(), 2);
    // Both y = 100 and y = 150 land a full 50 px after the previous step, so two steps are taken:
    // 2 -> 3 -> 0.
    dragThrough (*selector, 100, { 100, 150 });
    EXPECT_EQ (selector->currentIndex(), 0); // four positions wrap: 2 -> 3 -> 0

    // Left half, pulling down turns it anticlockwise, and wraps below the first position.
    dragThrough (*selector, 10, { 100 });
    EXPECT_EQ (selector->currentIndex(), 3);
    // Left half, pulling up turns it clockwise again.
    dragThrough (*selector, 10, { 0 });
    EXPECT_EQ (selector->currentIndex(), 0);
}

// This selector has three positions and starts at 1. Dragging 200 px would be four steps, but the
// drag stops at the last index, 2. The wheel, by contrast, wraps in both directions.
TEST_F (ControlFixture, ThreePositionSelectorStopsWhenDraggedButWrapsOnTheWheel)
{
    auto selector = makeSelector ("input-circuit-selector");
    host.setPlain ("input-circuit-selector", 1.0f);

    dragThrough (*selector, 100, { 100, 150, 200, 250 });
    EXPECT_EQ (selector->currentIndex(), 2);

    // The details are value-initialised, so deltaY is the only non-zero field the selector sees.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    selector->mouseWheelMove (mouseEventFor (*selector, {}), wheel);
    EXPECT_EQ (selector->currentIndex(), 0);
    wheel.deltaY = -1.0f;
    selector->mouseWheelMove (mouseEventFor (*selector, {}), wheel);
    EXPECT_EQ (selector->currentIndex(), 2);

    // A click without a drag changes nothing.
    dragThrough (*selector, 60, {});
    EXPECT_EQ (selector->currentIndex(), 2);
}

// One table covers every button mode. Toggle flips 0 and 1. Choice writes its index. Cycle steps
// forward and wraps to 0. Choice on a parameter that is not a choice leaves the value alone.
TEST_F (ControlFixture, ClickAreasToggleSelectAndCycle)
{
    SkinElement e;
    struct Case
    {
        OrvaneButton::Mode mode;
        const char* parameter;
        int index;
        float before;
        float after;
    };
    const Case cases[] = {
        { OrvaneButton::Mode::Toggle, "eq-sharp", 0, 0.0f, 1.0f },
        { OrvaneButton::Mode::Toggle, "eq-sharp", 0, 1.0f, 0.0f },
        { OrvaneButton::Mode::Choice, "output-oversampling", 3, 0.0f, 3.0f },
        { OrvaneButton::Mode::Choice, "input-truerail", 0, 2.0f, 0.0f },
        { OrvaneButton::Mode::Cycle, "hfsoftclip-model", 0, 0.0f, 1.0f },
        { OrvaneButton::Mode::Cycle, "hfsoftclip-model", 0, 1.0f, 0.0f },
        { OrvaneButton::Mode::Cycle, "eq-model", 0, 3.0f, 0.0f },
        { OrvaneButton::Mode::Choice, "eq-sharp", 1, 0.0f, 0.0f }, // not a choice parameter: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " " + juce::String (c.before));
        host.setPlain (c.parameter, c.before);
        // A new button is built for each case after the value has been set, so each press starts
        // from c.before.
        OrvaneButton button (host.state, e, c.mode, c.parameter, c.index);
        button.mouseDown (mouseEventFor (button, {}));
        button.mouseUp (mouseEventFor (button, {}));
        EXPECT_FLOAT_EQ (host.plain (c.parameter), c.after);
    }

    int runs = 0;
    // An action button runs its callback on the press alone; no release is sent before runs is
    // checked.
    OrvaneButton action (e, [&runs] { ++runs; });
    action.mouseDown (mouseEventFor (action, {}));
    EXPECT_EQ (runs, 1);
}

// At model 2 the three layers trade places as drive rises. At 50 all the weight is on cold, with
// warm at half. At 100 cold and warm are both full. At 150 warm is full and hot at half. At 200
// warm and hot are both full. Model 1 gives 0 to every layer.
TEST_F (ControlFixture, TransformerLayersFollowModelAndDrive)
{
    struct Case
    {
        int layerModel;
        float drive;
        float cold, warm, hot;
    };
    const Case cases[] = {
        { 2, 150.0f, 0.0f, 1.0f, 0.5f }, { 2, 50.0f, 1.0f, 0.5f, 0.0f }, { 2, 100.0f, 1.0f, 1.0f, 0.0f },
        { 2, 200.0f, 0.0f, 1.0f, 1.0f }, { 1, 150.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layerModel) + " at " + juce::String (c.drive));
        EXPECT_FLOAT_EQ (OrvaneTransformerVisual::targetOpacity (c.layerModel, 0, 2.0f, c.drive), c.cold);
        EXPECT_FLOAT_EQ (OrvaneTransformerVisual::targetOpacity (c.layerModel, 1, 2.0f, c.drive), c.warm);
        EXPECT_FLOAT_EQ (OrvaneTransformerVisual::targetOpacity (c.layerModel, 2, 2.0f, c.drive), c.hot);
    }

    // Built layers read the parameters and start at their target.
    host.setPlain ("inputtransformer-model", 2.0f);
    host.setPlain ("inputtransformer-drive", 150.0f);
    SkinElement e;
    OrvaneTransformerVisual hot (host.state, e, "inputtransformer-model", "inputtransformer-drive", 2, 2);
    // Model 2 at drive 150 gives the hot layer 0.5 in the table above. The built layer shows that
    // value straight away, without any animation ticks.
    EXPECT_FLOAT_EQ (hot.getShownOpacity(), 0.5f);
    OrvaneTransformerVisual other (host.state, e, "inputtransformer-model", "inputtransformer-drive", 0, 1);
    EXPECT_FLOAT_EQ (other.getShownOpacity(), 0.0f);
}
