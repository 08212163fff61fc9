/*
 * Checks the generated skin folders against the tables the editor reads, once for each skin named
 * at the bottom. SetUp loads the named skin's layout and skips the test when the folder is absent.
 * One test checks that every element the knob, switch, lamp, selector and meter tables expect is
 * present, with an image wherever one is drawn. The other checks that every PNG decodes, that
 * every element lies on the canvas and carries the skin's prefix, and that the skin switch sits
 * clear of the preset bar.
 */
#include "gui/editor/EditorTables.h"
#include "gui/skin/KnobTable.h"
#include "gui/skin/SelectorTable.h"
#include "gui/skin/SkinLayout.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

namespace
{
class GeneratedSkins : public ::testing::TestWithParam<const char*>
{
protected:
    // A GTEST_SKIP in SetUp also skips the test body, so a checkout without generated skins passes
    // instead of failing; a failed ASSERT_TRUE likewise stops the test before the body runs.
    void SetUp() override
    {
        folder = orvane::gui::testing::generatedSkinsRoot().getChildFile ("skins").getChildFile (GetParam());
        if (! folder.isDirectory())
            GTEST_SKIP() << "generated skins not found";
        ASSERT_TRUE (loadSkinLayout (layout, folder));
    }

    // has only needs the element to exist, as click areas without a picture do; hasImage also
    // needs a valid image.
    bool has (const juce::String& shortName) const { return layout.find (shortName) != nullptr; }
    bool hasImage (const juce::String& shortName) const
    {
        const auto* element = layout.find (shortName);
        return element != nullptr && element->image.isValid();
    }

    // Declared first, so the runtime is constructed before the layout and its images and destroyed
    // after them.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::File folder;
    SkinLayout layout;
};
} // namespace

TEST_P (GeneratedSkins, NameEveryElementTheEditorRecognises)
{
    EXPECT_EQ (layout.skin, GetParam());
    // Both skins share one 2776 by 1372 canvas.
    EXPECT_EQ (layout.canvasWidth, 2776);
    EXPECT_EQ (layout.canvasHeight, 1372);
    EXPECT_TRUE (hasImage ("faceplate"));

    // Knobs: every parameter of the knob table, with a picture.
    for (const auto& row : defaultKnobTable())
    {
        auto name = row.parameterId + "-knob";
        // Knob parameters that start with "eq-mid-" are drawn under "eq-midhigh-" names: substring
        // (7) drops those seven characters and keeps the suffix, and "-knob" is appended.
        if (row.parameterId.startsWith ("eq-mid-"))
            name = "eq-midhigh-" + row.parameterId.substring (7) + "-knob";
        EXPECT_TRUE (hasImage (name)) << name;
    }

    for (const auto& entry : switchSpriteTable())
        EXPECT_TRUE (hasImage (entry.element)) << entry.element;
    // Toggle and choice areas are only clickable regions, so presence is enough and no picture is
    // needed.
    for (const auto& entry : toggleAreaTable())
        EXPECT_TRUE (has (entry.element)) << entry.element;
    for (const auto& entry : choiceAreaTable())
        for (const auto* element : entry.elements)
            EXPECT_TRUE (has (element)) << element;
    for (const auto& entry : switchLampTable())
        EXPECT_TRUE (hasImage (entry.element)) << entry.element;
    for (const auto& entry : choiceLampTable())
        for (const auto* element : entry.elements)
            EXPECT_TRUE (hasImage (element)) << element;
    for (const auto& [name, position] : correlationLampPositions())
        EXPECT_TRUE (hasImage (name)) << name;
    for (const auto& row : selectorTable())
        EXPECT_TRUE (hasImage (row.element)) << row.element;
    for (const auto* name : { kAutoGainLamp.element, kSoftClipModelSwitch, "input-vuneedle-meter", "output-vuneedle-meter",
                              "input-vuneedlecover-visualfix", "output-vuneedlecover-visualfix" })
        EXPECT_TRUE (hasImage (name)) << name;
    for (const auto* name : { kSkinSwitchArea, kGuideArea })
        EXPECT_TRUE (has (name)) << name;

    // One clip lamp per stage, both transformers in every model and heat.
    for (const auto* stage : { "input", "inputtransformer", "filter", "subcomp", "hfcomp", "hfsoftclip", "compressor", "eq",
                               "width", "outputtransformer", "output" })
        EXPECT_TRUE (hasImage (juce::String (stage) + "-clip-led")) << stage;
    // Every model and heat combination for both transformers, named side-model-heat-visual.
    for (const auto* side : { "inputtransformer", "outputtransformer" })
        for (const auto* model : kTransformerModelNames)
            for (const auto* heat : kTransformerHeatNames)
            {
                const auto name = juce::String (side) + "-" + model + "-" + heat + "-visual";
                EXPECT_TRUE (hasImage (name)) << name;
            }

    // Level and gain-reduction ladders carry the numbers the lamps read as thresholds and steps.
    int levelLamps = 0, gainReductionLamps = 0;
    // Counts the left input and right output level lamps and the left gain-reduction lamps of the
    // main compressor; the checks below set lower bounds only.
    for (const auto& element : layout.elements)
    {
        const auto& name = element.shortName;
        if ((name.startsWith ("input-L-") || name.startsWith ("output-R-")) && name.endsWith ("-led"))
            ++levelLamps;
        if (name.startsWith ("compressor-") && name.endsWith ("-led-L"))
            ++gainReductionLamps;
    }
    EXPECT_GE (levelLamps, 8);
    EXPECT_GE (gainReductionLamps, 6);
}

TEST_P (GeneratedSkins, EveryImageDecodesAndElementsStayOnTheCanvas)
{
    // Only the folder's top level is searched, because the false argument turns recursion off.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid()) << file.getFileName();

    const juce::Rectangle<int> canvas (0, 0, layout.canvasWidth, layout.canvasHeight);
    for (const auto& element : layout.elements)
    {
        // A rectangle contains another only when the whole element fits inside, edges included.
        EXPECT_TRUE (canvas.contains (element.bounds())) << element.name;
        EXPECT_TRUE (element.name.startsWith (layout.skin + "-")) << element.name;
    }

    // The skin switch sits low enough that the preset bar never covers it.
    const auto* handle = layout.find (kSkinSwitchArea);
    ASSERT_NE (handle, nullptr);
    // The handle's top edge must be at y 132 or lower on the canvas.
    EXPECT_GE (handle->y, 132);
}

// Each TEST_P runs once for each skin name, which becomes GetParam() and the expected layout.skin.
INSTANTIATE_TEST_SUITE_P (BothSkins, GeneratedSkins, ::testing::Values ("nevy", "amok"));
