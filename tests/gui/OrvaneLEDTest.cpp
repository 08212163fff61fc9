/*
 * Checks how lamps pick their brightness and how built lamps read settings from their element
 * names. Most of the cases call OrvaneLED::targetBrightness directly. From the results, its
 * arguments after the entry are a threshold, a meter value, a parameter value, whether the
 * parameter exists, whether the lamp is inactive, and the current brightness. The last test builds
 * real lamps over a parameter host. It checks that a threshold or step number comes from the
 * element's short name, that the shown brightness fades to the target, and that a clickable switch
 * lamp toggles its parameter.
 */
#include "gui/controls/OrvaneLED.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane::gui;

namespace
{
// Builds an entry with only the mode, step and correlation position set; the other fields keep
// their defaults.
LedEntry entryFor (LedMode mode, int step = 0, int position = 0)
{
    LedEntry ledEntry;
    ledEntry.mode = mode;
    ledEntry.stepIndex = step;
    ledEntry.correlationPosition = position;
    return ledEntry;
}

float brightness (const LedEntry& ledEntry, float value, float threshold = std::nanf (""))
{
    // Meter lamps are called as if no parameter exists, with no dimming and a current brightness
    // of 0.
    return OrvaneLED::targetBrightness (ledEntry, threshold, value, 0.0f, false, false, 0.0f);
}
} // namespace

TEST (OrvaneLED, ValueLampBrightness)
{
    struct Case
    {
        const char* what;
        LedEntry ledEntry;
        float threshold;
        float value;
        float expected;
    };
    const auto nan = std::nanf ("");
    // A level lamp fades in over the 3 dB below its threshold: -7.5 at -6 gives (-7.5 + 9) / 3 =
    // 0.5. A step lamp shows value minus (step - 1), clamped, so 2.4 on step 3 gives 0.4. A clip
    // lamp ramps from -5 to -3, so -4 gives 0.5. NaN or missing inputs give 0.
    const Case cases[] = {
        { "level -7.5 at -6", entryFor (LedMode::LevelMeter), -6.0f, -7.5f, 0.5f },
        { "level -9 at -6", entryFor (LedMode::LevelMeter), -6.0f, -9.0f, 0.0f },
        { "level -20 at -6", entryFor (LedMode::LevelMeter), -6.0f, -20.0f, 0.0f },
        { "level -6 at -6", entryFor (LedMode::LevelMeter), -6.0f, -6.0f, 1.0f },
        { "level +2 at -6", entryFor (LedMode::LevelMeter), -6.0f, 2.0f, 1.0f },
        { "level without threshold", entryFor (LedMode::LevelMeter), nan, 10.0f, 0.0f },
        { "gr 2.4 on step 3", entryFor (LedMode::GainReductionStep, 3), nan, 2.4f, 0.4f },
        { "gr 2.4 on step 2", entryFor (LedMode::GainReductionStep, 2), nan, 2.4f, 1.0f },
        { "gr 2.0 on step 3", entryFor (LedMode::GainReductionStep, 3), nan, 2.0f, 0.0f },
        { "corr 0.5 at 45", entryFor (LedMode::CorrelationPosition, 0, 6), nan, 0.5f, 1.0f },
        { "corr 0.5 at 22.5", entryFor (LedMode::CorrelationPosition, 0, 7), nan, 0.5f, 0.5f },
        { "corr 0.5 at 67.5", entryFor (LedMode::CorrelationPosition, 0, 5), nan, 0.5f, 0.5f },
        { "corr 0.5 at 90", entryFor (LedMode::CorrelationPosition, 0, 4), nan, 0.5f, 0.0f },
        { "corr +1 at 0", entryFor (LedMode::CorrelationPosition, 0, 8), nan, 1.0f, 1.0f },
        { "corr -1 at 180", entryFor (LedMode::CorrelationPosition, 0, 0), nan, -1.0f, 1.0f },
        { "corr none at 180", entryFor (LedMode::CorrelationPosition, 0, 0), nan, -2.0f, 0.0f },
        { "corr none at 0", entryFor (LedMode::CorrelationPosition, 0, 8), nan, -2.0f, 0.0f },
        { "clip -4", entryFor (LedMode::ClipIndicator), nan, -4.0f, 0.5f },
        { "clip -3", entryFor (LedMode::ClipIndicator), nan, -3.0f, 1.0f },
        { "clip -5.5", entryFor (LedMode::ClipIndicator), nan, -5.5f, 0.0f },
        { "clip off stage", entryFor (LedMode::ClipIndicator), nan, -120.0f, 0.0f },
        { "clip nan", entryFor (LedMode::ClipIndicator), nan, nan, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (brightness (c.ledEntry, c.value, c.threshold), c.expected, 1.0e-5f);
    }
}

TEST (OrvaneLED, ParameterLampsFollowTheirParameterAndDimWhenInactive)
{
    LedEntry toggle = entryFor (LedMode::ParameterSwitch);
    // A switch lamp is full when its parameter is on and dark when off. Inactive forces 0.2 either
    // way. A missing parameter leaves the current brightness as it was.
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 1.0f, true, false, 0.0f), 1.0f);
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 0.0f, true, false, 1.0f), 0.0f);
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 1.0f, true, true, 0.0f), 0.2f);
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 0.0f, true, true, 0.0f), 0.2f);
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 0.0f, false, false, 0.7f), 0.7f); // missing: unchanged
    toggle.invert = true;
    // invert turns an off parameter into a full lamp.
    EXPECT_EQ (OrvaneLED::targetBrightness (toggle, 0.0f, 0.0f, 0.0f, true, false, 0.0f), 1.0f);

    LedEntry choice = entryFor (LedMode::ChoiceIndicator);
    choice.choiceIndex = 2;
    // A choice lamp is lit only when the parameter equals its choiceIndex.
    EXPECT_EQ (OrvaneLED::targetBrightness (choice, 0.0f, 0.0f, 2.0f, true, false, 0.0f), 1.0f);
    EXPECT_EQ (OrvaneLED::targetBrightness (choice, 0.0f, 0.0f, 1.0f, true, false, 1.0f), 0.0f);
}

TEST (OrvaneLED, NumbersInNames)
{
    EXPECT_EQ (OrvaneLED::numberInName ("input-L-6-led"), 6);
    EXPECT_EQ (OrvaneLED::numberInName ("compressor-3-led-L"), 3);
    EXPECT_EQ (OrvaneLED::numberInName ("output-R-0-led"), 0);
    EXPECT_EQ (OrvaneLED::numberInName ("input-L-led"), -1);
    // The first dash-separated number in the name is taken, so "22-5" gives 22, and -1 means no
    // number was found.
    EXPECT_EQ (OrvaneLED::numberInName ("width-22-5-led"), 22);
}

TEST (OrvaneLED, BuiltLampsReadThresholdsAndFadeToTheirTarget)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;

    SkinElement element;
    element.shortName = "input-L-6-led";
    OrvaneLED level (host.state, element, entryFor (LedMode::LevelMeter));
    // The 6 in the name becomes a threshold of -6 for a level meter.
    EXPECT_FLOAT_EQ (level.getThreshold(), -6.0f);
    level.setLevel (-7.5f);
    EXPECT_FLOAT_EQ (level.getTargetBrightness(), 0.5f);
    for (int i = 0; i < 200; ++i)
        level.advanceFade();
    // Two hundred fade steps are enough to land exactly on 0.5, not just close to it.
    EXPECT_FLOAT_EQ (level.getShownBrightness(), 0.5f); // small gaps snap onto the target

    element.shortName = "compressor-4-led-R";
    OrvaneLED step (host.state, element, entryFor (LedMode::GainReductionStep));
    EXPECT_EQ (step.getEntry().stepIndex, 4);

    // A switch lamp shows its state at once and can be clicked.
    element.shortName = "eq-enable-led";
    LedEntry lampEntry = entryFor (LedMode::ParameterSwitch);
    lampEntry.parameterId = "eq-enable";
    lampEntry.fastFade = true;
    lampEntry.clickable = true;
    OrvaneLED lamp (host.state, element, lampEntry);
    // With fastFade the lamp shows its parameter's on state at construction, without waiting for
    // fade steps.
    EXPECT_FLOAT_EQ (lamp.getShownBrightness(), 1.0f);
    lamp.mouseDown (orvane::gui::testing::mouseEventFor (lamp, {}));
    lamp.mouseUp (orvane::gui::testing::mouseEventFor (lamp, {}));
    // Press and release on a clickable lamp turn its parameter from on to off.
    EXPECT_FLOAT_EQ (host.plain ("eq-enable"), 0.0f);
    lamp.setInactive (true);
    // Inactive dims the target to 0.2 even though the parameter's state is unchanged.
    EXPECT_FLOAT_EQ (lamp.getTargetBrightness(), 0.2f);
}
