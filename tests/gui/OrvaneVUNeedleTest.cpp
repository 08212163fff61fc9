#include "gui/controls/OrvaneVUNeedle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvane::gui;

namespace
{
// A needle picture like the skins': a thin line in one corner of a mostly clear image.
SkinElement needleElement()
{
    SkinElement element;
    element.name = element.shortName = "input-vuneedle-meter";
    element.width = 300;
    element.height = 176;
    element.image = juce::Image (juce::Image::ARGB, element.width, element.height, true);
    juce::Graphics g (element.image);
    g.setColour (juce::Colours::black);
    g.drawLine (12.0f, 98.0f, 100.0f, 176.0f, 3.0f);
    return element;
}

class NeedleFixture : public ::testing::Test
{
protected:
    NeedleFixture()
    {
        // Half the canvas size, as the editor opens by default.
        needle.setSize ((element.width + 2 * OrvaneVUNeedle::kMargin) / 2, (element.height + 2 * OrvaneVUNeedle::kMargin) / 2);
    }

    // Three seconds of ticks: far longer than the ballistic needs to settle.
    void settle()
    {
        for (int tick = 0; tick < 90; ++tick)
            needle.advance();
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    SkinElement element = needleElement();
    float level = -20.0f;
    OrvaneVUNeedle needle { element, [this] { return level; }, {} };
};
} // namespace

TEST_F (NeedleFixture, ANeedleAtRestAsksForNoRedraw)
{
    struct Case
    {
        const char* what;
        float level;
        float restingAngle;
    };
    const Case cases[] = {
        { "at the floor", -20.0f, 0.0f },
        { "mid-scale", -8.5f, 67.5f },
        { "at the ceiling", 3.0f, 135.0f },
        { "beyond the ceiling", 12.0f, 135.0f },
        { "no reading", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "back to mid-scale", -8.5f, 67.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        level = c.level;
        settle();
        // It is drawn where the level puts it (within a fraction of a pixel at the tip, some
        // 80 px from the pivot here), and stays there without redrawing.
        EXPECT_NEAR (needle.getPaintedAngle(), c.restingAngle, 0.2f);
        EXPECT_NEAR (needle.currentAngle(), c.restingAngle, 1.0e-3f);
        for (int tick = 0; tick < 60; ++tick)
            ASSERT_TRUE (needle.advance().isEmpty()) << "tick " << tick;
    }
}

TEST_F (NeedleFixture, AMovingNeedleRedrawsOnlyTheStripItSweeps)
{
    level = -3.0f;
    const auto before = needle.getPaintedAngle();
    const auto area = needle.advance();
    const auto after = needle.getPaintedAngle();
    ASSERT_FALSE (area.isEmpty());
    EXPECT_GT (after, before);

    // Both the needle it covers up and the one it draws lie inside the redrawn area...
    EXPECT_TRUE (area.contains (needle.needleBounds (before)));
    EXPECT_TRUE (area.contains (needle.needleBounds (after)));
    // ...which is a part of the meter, not the whole of it.
    const auto whole = needle.getLocalBounds();
    EXPECT_LT (area.getWidth() * area.getHeight(), whole.getWidth() * whole.getHeight() / 2);
}

TEST_F (NeedleFixture, ChangesTooSmallToSeeAreNotDrawn)
{
    level = -10.0f;
    settle();
    const auto rested = needle.getPaintedAngle();

    // A reading that wobbles by a thousandth of a dB moves the tip by far less than a pixel.
    for (int tick = 0; tick < 60; ++tick)
    {
        level = -10.0f + ((tick % 2) != 0 ? 0.001f : -0.001f);
        ASSERT_TRUE (needle.advance().isEmpty()) << "tick " << tick;
    }
    EXPECT_FLOAT_EQ (needle.getPaintedAngle(), rested);

    // A visible change is drawn at once.
    level = -9.0f;
    EXPECT_FALSE (needle.advance().isEmpty());
}
