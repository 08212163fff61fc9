/*
 * Exercises skin loading against throwaway folders on disk. A fixture makes a fresh temporary
 * directory for each test and writes small single-colour images and gui_layout.json files into it.
 * The tests then run loadSkinLayout, findSkinsFolder, findConfigsFolder or SkinCache over that
 * tree. Each image's colour shows which file an element picked up. The last test needs no folder:
 * it checks that acquireSharedSkinCache hands out one object while anyone holds it, and builds a
 * new one once nobody does.
 */
#include "gui/skin/SkinCache.h"
#include "gui/skin/SkinLayout.h"
#include "support/ResourceFolders.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

namespace
{
class SkinFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks an unused name, so leftovers from an earlier run never
        // clash. If the directory can't be made, the ASSERT stops the test before it writes
        // anything.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("orvane-skin-layout", {}, false);
        ASSERT_TRUE (root.createDirectory());
    }

    // Deleting the whole tree keeps files written by one test out of the next.
    void TearDown() override { root.deleteRecursively(); }

    // Returns root/path after creating it, so a test can get a nested skin folder ready to write
    // into in one call.
    juce::File folder (const juce::String& path) const
    {
        auto f = root.getChildFile (path);
        f.createDirectory();
        return f;
    }

    static void writeImage (const juce::File& file, juce::Colour colour, bool jpeg = false)
    {
        // Every pixel has the same colour, so reading any pixel shows which file an element's
        // image came from.
        juce::Image image (juce::Image::RGB, 4, 3, true);
        image.clear (image.getBounds(), colour);
        // FileOutputStream appends to an existing file, so the old file is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (jpeg)
            juce::JPEGImageFormat().writeImageToStream (image, stream);
        else
            juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    static void writeLayout (const juce::File& skinFolder, const juce::String& json)
    {
        skinFolder.getChildFile ("gui_layout.json").replaceWithText (json);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::File root;
};
} // namespace

TEST_F (SkinFolderFixture, ShortNamesDropTheSkinPrefixButImagesAreFoundUnderTheFullName)
{
    const auto skin = folder ("skins/amok");
    // Red marks amok-faceplate_bg.png and blue marks faceplate_bg.png, so each element's pixel
    // shows the name its image was looked up by.
    writeImage (skin.getChildFile ("amok-faceplate_bg.png"), juce::Colours::red);
    writeImage (skin.getChildFile ("faceplate_bg.png"), juce::Colours::blue);
    writeLayout (skin, R"({ "skin": "amok", "elements": [
        { "name": "amok-faceplate", "x": 1, "y": 2, "width": 30, "height": 40 },
        { "name": "faceplate", "x": 5 },
        { "name": "nevy-input-gain-knob", "pivotX": 0.5, "pivotY": 0.25 } ] })");

    SkinLayout layout;
    ASSERT_TRUE (loadSkinLayout (layout, skin));
    ASSERT_EQ (layout.elements.size(), 3u);

    // Element 0 loses its amok- prefix in shortName, yet its image is the red one found under the
    // full name.
    EXPECT_EQ (layout.elements[0].shortName, "faceplate");
    EXPECT_EQ (layout.elements[0].image.getPixelAt (0, 0).getRed(), 255); // amok-faceplate_bg.png
    EXPECT_EQ (layout.elements[1].shortName, "faceplate");
    EXPECT_EQ (layout.elements[1].image.getPixelAt (0, 0).getBlue(), 255); // faceplate_bg.png
    EXPECT_EQ (layout.elements[2].shortName, "nevy-input-gain-knob");       // another skin's prefix stays
    EXPECT_FLOAT_EQ (layout.elements[2].pivotY, 0.25f);

    // Two elements with one short name: both kept in order, lookups find the later one.
    ASSERT_NE (layout.find ("faceplate"), nullptr);
    // x = 5 belongs to element 1, so find returns the last element with that short name.
    EXPECT_EQ (layout.find ("faceplate")->x, 5);
    EXPECT_EQ (layout.elements[0].bounds(), juce::Rectangle<int> (1, 2, 30, 40));
}

TEST_F (SkinFolderFixture, ImageFilesArePickedByNameAndExtension)
{
    // Each case writes its files into one skin folder and names one element; expectImage says
    // whether that element should end up with an image.
    struct Case
    {
        const char* element;
        std::vector<std::pair<const char*, bool>> files; // file name, written as JPEG
        bool expectImage;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "x", { { "x_2.jpg", true }, { "x_1.png", false } }, true, juce::Colours::lime }, // PNG beats JPEG
        { "upper", { { "upper_a.PNG", false } }, true, juce::Colours::lime },
        { "mixed", { { "mixed_a.Jpg", true } }, true, juce::Colours::lime },
        { "jpeg", { { "jpeg_a.jpeg", true } }, false, {} },
        { "bare", { { "bare.png", false } }, false, {} },
        { "lead", { { "_lead.png", false } }, false, {} },
    };

    const auto skin = folder ("skins/nevy");
    juce::String elements;
    for (const auto& c : cases)
    {
        // Files whose names contain '2' are red and all others are lime, so in case x a lime pixel
        // proves x_1.png won over x_2.jpg.
        for (const auto& [file, jpeg] : c.files)
            writeImage (skin.getChildFile (file), juce::String (file).containsChar ('2') ? juce::Colours::red
                                                                                           : juce::Colours::lime,
                        jpeg);
        // Builds the comma-joined elements array, for example { "name": "x" },{ "name": "upper" },
        // with no comma before the first entry.
        elements << (elements.isEmpty() ? "" : ",") << R"({ "name": ")" << c.element << R"(" })";
    }
    writeLayout (skin, "{ \"elements\": [" + elements + "] }");

    SkinLayout layout;
    ASSERT_TRUE (loadSkinLayout (layout, skin));
    EXPECT_EQ (layout.skin, "nevy"); // the folder's name when the file names none
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const auto* element = layout.find (c.element);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->image.isValid(), c.expectImage);
        if (c.expectImage)
        {
            // JPEG is lossy, so the check uses thresholds rather than exact values. Green above
            // 200 with red below 60 accepts lime after compression but rejects red.
            const auto pixel = element->image.getPixelAt (1, 1);
            EXPECT_GT (pixel.getGreen(), 200);
            EXPECT_LT (pixel.getRed(), 60);
        }
    }
}

TEST_F (SkinFolderFixture, LayoutNumbersAreBoundedAndBrokenFilesLoadNothing)
{
    const auto skin = folder ("skins/nevy");
    // Sizes and positions far out of range, negative and fractional values, a string where a
    // number belongs, and two entries that are not objects.
    writeLayout (skin, R"({ "canvas": { "width": -5, "height": 1e30 }, "elements": [
        7, "text",
        { "name": "a", "x": 1e300, "y": -1e300, "width": -20, "height": 3.9, "pivotX": "left" },
        { "name": "b", "x": -7.8, "type": "knob", "parameter": "input-gain" } ] })");

    SkinLayout layout;
    ASSERT_TRUE (loadSkinLayout (layout, skin));
    // The test expects each canvas side clamped to at least 1, and the height clamped to at most
    // 100000.
    EXPECT_GE (layout.canvasWidth, 1);
    EXPECT_GE (layout.canvasHeight, 1);
    EXPECT_LE (layout.canvasHeight, 100000);
    ASSERT_EQ (layout.elements.size(), 2u); // entries that are not objects are skipped
    const auto& a = layout.elements[0];
    // 1e300 comes back positive but no larger than 1000000, and -1e300 comes back negative, so
    // huge values are clamped and not wrapped.
    EXPECT_GT (a.x, 0);
    EXPECT_LT (a.y, 0);
    EXPECT_LE (a.x, 1000000);
    // A negative width becomes 0, and a string pivotX falls back to 0.
    EXPECT_EQ (a.width, 0);
    EXPECT_EQ (a.height, 3); // truncated toward zero
    EXPECT_EQ (a.pivotX, 0.0f);
    // -7.8 becomes -7 rather than -8, truncated like the height above.
    EXPECT_EQ (layout.elements[1].x, -7);
    EXPECT_EQ (layout.elements[1].type, "knob");
    EXPECT_EQ (layout.elements[1].parameter, "input-gain");

    // Without a canvas key the size stays what it was.
    writeLayout (skin, R"({ "elements": [ { "name": "a" } ] })");
    SkinLayout fresh;
    ASSERT_TRUE (loadSkinLayout (fresh, skin));
    // A fresh SkinLayout keeps its default canvas size when the file has no canvas key.
    EXPECT_EQ (fresh.canvasWidth, 2776);
    EXPECT_EQ (fresh.canvasHeight, 1372);

    // Each of these must fail and leave loaded false: empty text, a top-level array, elements that
    // is not an array, invalid JSON, and an elements array with no objects in it. The last one
    // fails even though non-object entries were skipped above while objects were present.
    for (const auto* broken : { "", "[1, 2]", "{ \"elements\": 3 }", "{ \"elements\": [1, \"x\"] }", "{ nope" })
    {
        SCOPED_TRACE (broken);
        writeLayout (skin, broken);
        SkinLayout none;
        EXPECT_FALSE (loadSkinLayout (none, skin));
        EXPECT_FALSE (none.loaded);
    }
    SkinLayout missing;
    // A skin folder that does not exist also fails.
    EXPECT_FALSE (loadSkinLayout (missing, root.getChildFile ("no-such-skin")));
}

TEST_F (SkinFolderFixture, SkinsFolderNeedsAnAmokEntry)
{
    const auto resources = folder ("resources");
    const auto user = folder ("user");

    // An empty juce::File means no folder qualifies. Here neither skins folder exists yet.
    EXPECT_EQ (findSkinsFolder (resources, user), juce::File());

    folder ("resources/skins/nevy");
    EXPECT_EQ (findSkinsFolder (resources, user), juce::File()); // "nevy" alone does not count

    folder ("user/skins/amok");
    EXPECT_EQ (findSkinsFolder (resources, user), user.getChildFile ("skins"));

    // Both folders now have amok, and resources wins. A plain file named amok qualifies as well as
    // a directory.
    resources.getChildFile ("skins/amok").replaceWithText ("a file named amok counts too");
    EXPECT_EQ (findSkinsFolder (resources, user), resources.getChildFile ("skins"));

    EXPECT_EQ (orvane::findConfigsFolder (resources, user), juce::File());
    folder ("user/configs");
    EXPECT_EQ (orvane::findConfigsFolder (resources, user), user.getChildFile ("configs"));
    // Configs use the same order, resources before user, but need only the configs folder itself.
    folder ("resources/configs");
    EXPECT_EQ (orvane::findConfigsFolder (resources, user), resources.getChildFile ("configs"));
    EXPECT_EQ (orvane::findConfigsFolder ({}, {}), juce::File());
}

TEST_F (SkinFolderFixture, CacheSharesPixelsAndRetriesAfterAMiss)
{
    const auto skins = folder ("skins");
    // The cache looks in a skins folder that has no nevy yet, so the first lookup misses.
    SkinCache cache (skins);

    SkinLayout out;
    EXPECT_FALSE (cache.getLayout ("nevy", out));

    const auto nevy = folder ("skins/nevy");
    writeImage (nevy.getChildFile ("nevy-faceplate_bg.png"), juce::Colours::white);
    writeLayout (nevy, R"({ "skin": "nevy", "elements": [ { "name": "nevy-faceplate" } ] })");
    ASSERT_TRUE (cache.getLayout ("nevy", out)); // a failure is not remembered

    SkinLayout second;
    ASSERT_TRUE (cache.getLayout ("nevy", second));
    ASSERT_EQ (second.elements.size(), 1u);
    // Matching pixel-data pointers show that the second lookup shares the first one's image
    // instead of decoding it again.
    EXPECT_EQ (second.elements[0].image.getPixelData(), out.elements[0].image.getPixelData());

    // Later changes on disk do not reach a cached skin.
    nevy.getChildFile ("gui_layout.json").deleteFile();
    EXPECT_TRUE (cache.getLayout ("nevy", second));
}

TEST (SharedSkinCache, LivesWhileHeldAndIsRebuiltAfterwards)
{
    auto first = acquireSharedSkinCache();
    auto second = acquireSharedSkinCache();
    // While any holder keeps it alive, every call returns the same cache.
    EXPECT_EQ (first.get(), second.get());

    std::weak_ptr<SkinCache> watch = first;
    first.reset();
    second.reset();
    // After both holders release it the weak_ptr expires, so nothing else keeps the cache alive,
    // and the next call builds a new one.
    EXPECT_TRUE (watch.expired());
    auto third = acquireSharedSkinCache();
    EXPECT_NE (third, nullptr);
}
