/*
 * Checks that one PresetCatalogue lists the presets in a user folder sorted by name, and that each
 * refresh parses only files that are new or changed since the previous refresh. The same catalogue
 * lives through a series of folder edits. Each refresh's names and its getFilesReadByLastRefresh
 * count therefore depend on every refresh before it, so the steps must keep their order.
 */
#include "presets/PresetCatalogue.h"
#include "presets/PresetFiles.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvane::presets;
using namespace orvane::presets::testing;

// Keeps only each entry's name, in the catalogue's order, so a whole listing compares as one
// StringArray.
juce::StringArray namesOf (const std::vector<PresetCatalogue::Entry>& entries)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

TEST (PresetCatalogue, ReadsOnlyWhatIsNewOrChangedAndSeesEveryChangeToTheFolder)
{
    orvane::Orvane7Processor processor;
    auto& state = processor.getValueTreeState();
    TemporaryFolder temp;
    const auto folder = temp["user"];

    PresetCatalogue catalogue (folder);
    // The folder does not exist yet; the first save below creates it.
    EXPECT_TRUE (catalogue.refresh().empty()) << "a missing folder lists nothing";

    saveUserPreset ("beta", {}, state, {}, folder);
    saveUserPreset ("Alpha", {}, state, {}, folder);
    EXPECT_EQ (namesOf (catalogue.refresh()), juce::StringArray ({ "Alpha", "beta" })) << "the folder appeared";
    // Both files are unknown to the catalogue, so both are parsed.
    EXPECT_EQ (catalogue.getFilesReadByLastRefresh(), 2);

    // Nothing changed: nothing is read.
    EXPECT_EQ (namesOf (catalogue.refresh()), juce::StringArray ({ "Alpha", "beta" }));
    EXPECT_EQ (catalogue.getFilesReadByLastRefresh(), 0);

    // Each expected list is the whole catalogue after this change and all earlier ones. filesRead
    // is what that refresh parses. Rewriting beta.orv7preset reads 1, and the entry now shows the
    // name attribute "Beta Two" rather than the file name. A removal reads 0 because the remaining
    // files are unchanged. Files in the sub-folder are found and merged into the same sorted list.
    const struct
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray expected;
        int filesRead;
    } cases[] = {
        { "a preset added", [&] { saveUserPreset ("Gamma", {}, state, {}, folder); }, { "Alpha", "beta", "Gamma" }, 1 },
        { "a preset saved again under a new name attribute",
          [&] { writePresetFile (folder.getChildFile ("beta.orv7preset"), "Beta Two", {}, state, {}, {}); },
          { "Alpha", "Beta Two", "Gamma" }, 1 },
        { "a preset removed", [&] { folder.getChildFile ("Alpha.orv7preset").deleteFile(); }, { "Beta Two", "Gamma" }, 0 },
        { "a sub-folder with a preset",
          [&] { saveUserPreset ("Deep", {}, state, {}, folder.getChildFile ("more")); },
          { "Beta Two", "Deep", "Gamma" }, 1 },
        { "a preset added inside the sub-folder",
          [&] { saveUserPreset ("Another", {}, state, {}, folder.getChildFile ("more")); },
          { "Another", "Beta Two", "Deep", "Gamma" }, 1 },
    };

    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ (namesOf (catalogue.refresh()), c.expected) << c.what;
        EXPECT_EQ (catalogue.getFilesReadByLastRefresh(), c.filesRead) << c.what;
    }

    // Removing the folder itself must empty the list rather than leave entries cached by earlier
    // refreshes.
    folder.deleteRecursively();
    EXPECT_TRUE (catalogue.refresh().empty()) << "the folder went away";
}
} // namespace
