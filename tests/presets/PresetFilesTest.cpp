/*
 * Exercises the preset file layer: naming and saving user presets, writing and reading the preset
 * XML document, loading it into the processor's parameter state, listing preset folders and
 * finding the resources folder beside a module. Written files keep only the sound. The
 * oversampling entry, previous values and favourites are stripped from a copy of the state. On
 * load, the current oversampling choice is patched back in. A refused file leaves the state's XML
 * exactly as it was, whether it is missing, malformed, foreign, from a newer format or hostile.
 * Each test gets a fresh processor and its own temporary folder.
 */
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"
#include "presets/PresetTrees.h"
#include "support/ResourceFolders.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace orvane::presets;
using namespace orvane::presets::testing;

// Joins bare file names with ", ", so a listing's order and content compare as one string and
// sub-folder paths drop out.
juce::String fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names.joinIntoString (", ");
}

// A preset document around the given inner state XML.
juce::String presetDocument (const juce::String& innerState)
{
    // The name "Hand made" matters: the hostile-file test replaces its first two characters to
    // make invalid text, so renaming it moves that edit.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<OrvanePreset version=\"1\" name=\"Hand made\" author=\"\" category=\"\" created=\"\">\n"
           "  <OrvaneState>\n" + innerState + "\n  </OrvaneState>\n</OrvanePreset>\n";
}

// Fixture shared by every test below.
class PresetFilesTest : public ::testing::Test
{
protected:
    orvane::Orvane7Processor processor;
    // Binds to the processor's tree, so processor must stay declared before state: members are
    // initialised in declaration order.
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    // Declared last, so it is destroyed first and its files go before the processor.
    TemporaryFolder temp;
};

TEST_F (PresetFilesTest, NamesBecomeSafeFileNames)
{
    // Every separator, control or reserved character becomes '_', and surrounding spaces are
    // trimmed. An empty or all-space name becomes "Untitled". Non-ASCII letters and symbols pass
    // through unchanged. For example, "a/b:c" becomes "a_b_c".
    const struct
    {
        const char* typed;
        const char* expected;
    } cases[] = {
        { "a/b:c", "a_b_c" },
        { "   ", "Untitled" },
        { "", "Untitled" },
        { "  Warm Glue  ", "Warm Glue" },
        { "<>?\"*|\\", "_______" },
        { "tab\there", "tab_here" },
        { "line\nbreak", "line_break" },
        { "Été ♫", "Été ♫" },
    };

    // Both sides go through fromUTF8, so accented and symbol characters compare as code points
    // rather than as raw bytes of a narrow string.
    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetName (juce::String::fromUTF8 (c.typed)), juce::String::fromUTF8 (c.expected)) << c.typed;
}

TEST_F (PresetFilesTest, SavingCreatesTheUserFolderAndKeepsTheTypedName)
{
    // Neither "not yet" nor "user" exists, so the save must create both levels.
    const auto folder = temp["not yet/user"];
    // Listing a folder that does not exist gives an empty array rather than an error.
    EXPECT_TRUE (listPresetFolder (folder).isEmpty());

    const struct
    {
        const char* typed;
        const char* fileName;
    } cases[] = {
        { "a/b:c", "a_b_c.orv7preset" },
        { "   ", "Untitled.orv7preset" },
        { "Warm Glue", "Warm Glue.orv7preset" },
    };

    // The file name is sanitised, but the name attribute inside keeps the text as typed. For
    // example, "a/b:c" is saved as a_b_c.orv7preset and still reads back as "a/b:c".
    for (const auto& c : cases)
    {
        const auto file = saveUserPreset (c.typed, {}, state, {}, folder);
        EXPECT_EQ (file.getFullPathName(), folder.getChildFile (c.fileName).getFullPathName()) << c.typed;
        EXPECT_TRUE (file.existsAsFile()) << c.typed;

        const auto info = readPresetInfo (file);
        EXPECT_EQ (info.name, c.typed);
        EXPECT_EQ (info.version, 1);
        // The save passes empty creation text, so the stored value must come from the writer.
        EXPECT_TRUE (info.created.isNotEmpty()) << "an empty creation text is stamped with the time";
    }

    // Three typed names give three different file names, so the folder holds three files. Two
    // names that sanitised to the same file would lower the count.
    EXPECT_EQ (listPresetFolder (folder).size(), juce::numElementsInArray (cases));
}

TEST_F (PresetFilesTest, SavingOverwritesAPresetOfTheSameName)
{
    const auto folder = temp["user"];
    setPlain (state, "input-gain", 2.0f);
    saveUserPreset ("Same", {}, state, {}, folder);
    setPlain (state, "input-gain", -4.0f);
    // The second save under the same name returns the same file and replaces its content.
    const auto file = saveUserPreset ("Same", {}, state, {}, folder);

    // Moved to 0 so that a load which set nothing could not pass. The file must give -4, the later
    // value, not 2.
    setPlain (state, "input-gain", 0.0f);
    ASSERT_TRUE (loadPresetFile (file, state));
    EXPECT_NEAR (plain (state, "input-gain"), -4.0f, 1e-4f);
}

TEST_F (PresetFilesTest, SavingIntoAPlaceThatCannotBeAFolderFails)
{
    const auto blocker = temp["blocker"];
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder should be"));

    // saveUserPreset reports failure by returning a file with an empty path. Here it cannot create
    // "user" because its parent is a plain file.
    EXPECT_EQ (saveUserPreset ("Anything", {}, state, {}, blocker.getChildFile ("user")).getFullPathName(), juce::String());
}

TEST_F (PresetFilesTest, WrittenFilesHoldTheSoundOnly)
{
    // A value that must not reach the file, so any leak shows up in the text check below.
    setPlain (state, "output-oversampling", 3.0f);

    // What a restored host state leaves in the live tree: previous values and
    // favourites, whose stored snapshots may carry an oversampling entry of their own.
    juce::ValueTree previous ("OrvanePreviousValues");
    previous.appendChild (juce::ValueTree ("Param").setProperty ("id", "input-gain", nullptr), nullptr);
    juce::ValueTree favourites ("Favourites");
    juce::ValueTree slot ("Slot");
    juce::ValueTree snapshot ("ORVANE_STATE");
    // This snapshot's oversampling entry sits three levels below the state root. Stripping must
    // search the whole tree, not only the top-level PARAM children.
    snapshot.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "output-oversampling", nullptr).setProperty ("value", 2, nullptr), nullptr);
    slot.appendChild (snapshot, nullptr);
    favourites.appendChild (slot, nullptr);
    state.state.appendChild (previous, nullptr);
    state.state.appendChild (favourites, nullptr);

    const auto file = temp["written.orv7preset"];
    // Creation text that is given is written as it stands; only empty text is stamped.
    ASSERT_TRUE (writePresetFile (file, "Written", "Cat", state, "Me", "2024-05-01T10:00:00.000+02:00"));

    const auto text = file.loadFileAsString();
    // A plain text search, so neither a tag nor an attribute with these names may survive anywhere
    // in the file.
    EXPECT_FALSE (text.contains ("output-oversampling"));
    EXPECT_FALSE (text.contains ("OrvanePreviousValues"));
    EXPECT_FALSE (text.contains ("Favourites"));
    EXPECT_TRUE (text.contains ("input-gain"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OrvanePreset");
    // The root carries exactly these five attributes, and the test also fixes their order.
    const juce::StringArray attributeOrder { "version", "name", "author", "category", "created" };
    ASSERT_EQ (xml->getNumAttributes(), attributeOrder.size());
    for (int i = 0; i < attributeOrder.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), attributeOrder[i]);
    EXPECT_EQ (xml->getStringAttribute ("created"), "2024-05-01T10:00:00.000+02:00");

    // The parameter tree is wrapped in an OrvaneState element. Its first child element is the
    // processor's own ORVANE_STATE tree.
    const auto* inner = xml->getChildByName ("OrvaneState");
    ASSERT_NE (inner, nullptr);
    ASSERT_NE (inner->getFirstChildElement(), nullptr);
    EXPECT_EQ (inner->getFirstChildElement()->getTagName(), "ORVANE_STATE");

    // Writing works on a copy: the live tree is untouched.
    EXPECT_TRUE (state.state.getChildWithName ("Favourites").isValid());
    // The live oversampling value is still 3, so stripping happened on the copy that was written.
    EXPECT_NEAR (plain (state, "output-oversampling"), 3.0f, 1e-6f);
}

TEST_F (PresetFilesTest, LoadingRestoresTheSoundAndKeepsTheOversamplingChoice)
{
    // Two sound values the file must restore, and an oversampling value the load must not bring
    // back.
    setPlain (state, "input-gain", 3.5f);
    setPlain (state, "eq-model", 2.0f);
    setPlain (state, "output-oversampling", 1.0f);
    const auto saved = saveUserPreset ("Round trip", {}, state, {}, temp["user"]);
    ASSERT_TRUE (saved.existsAsFile());

    // A hand-made preset that does carry an oversampling entry must not impose it either.
    const auto handMade = temp["hand made.orv7preset"];
    // Carries oversampling 0 explicitly, unlike the saved file, which has the entry stripped.
    ASSERT_TRUE (handMade.replaceWithText (presetDocument (
        "<ORVANE_STATE><PARAM id=\"input-gain\" value=\"3.5\"/><PARAM id=\"eq-model\" value=\"2\"/>"
        "<PARAM id=\"output-oversampling\" value=\"0\"/></ORVANE_STATE>")));

    // Before each load the values are moved to -6, 0 and 3. After it, gain and eq-model come from
    // the file. Oversampling stays at 3, the value just before the load, not the 1 that was saved
    // or the 0 in the hand-made file.
    for (const auto& file : { saved, handMade })
    {
        setPlain (state, "input-gain", -6.0f);
        setPlain (state, "eq-model", 0.0f);
        setPlain (state, "output-oversampling", 3.0f);

        ASSERT_TRUE (loadPresetFile (file, state)) << file.getFileName();
        EXPECT_NEAR (plain (state, "input-gain"), 3.5f, 1e-4f) << file.getFileName();
        EXPECT_EQ (plain (state, "eq-model"), 2.0f) << file.getFileName();
        EXPECT_EQ (plain (state, "output-oversampling"), 3.0f) << file.getFileName();
        // The root keeps the processor's state type, so loading took the inner tree and not the
        // wrapper element.
        EXPECT_TRUE (state.state.hasType (orvane::kStateType));
    }
}

TEST_F (PresetFilesTest, NonFiniteValuesLoadAsZero)
{
    const auto file = temp["broken numbers.orv7preset"];
    // Text values that read as NaN or infinity; "1e999" overflows the float range.
    ASSERT_TRUE (file.replaceWithText (presetDocument (
        "<ORVANE_STATE><PARAM id=\"input-gain\" value=\"nan\"/><PARAM id=\"output-gain\" value=\"inf\"/>"
        "<PARAM id=\"eq-hi-gain\" value=\"-inf\"/><PARAM id=\"eq-low-gain\" value=\"1e999\"/></ORVANE_STATE>")));

    // Seeded with 5, so a reading of 0 can only come from the load.
    for (const auto* id : { "input-gain", "output-gain", "eq-hi-gain", "eq-low-gain" })
        setPlain (state, id, 5.0f);

    // The file as a whole still loads; only the non-finite values become 0.
    ASSERT_TRUE (loadPresetFile (file, state));

    for (const auto* id : { "input-gain", "output-gain", "eq-hi-gain", "eq-low-gain" })
        EXPECT_EQ (plain (state, id), 0.0f) << id;
}

TEST_F (PresetFilesTest, FailedLoadsChangeNothing)
{
    // One case per way a load must be refused. Each case is loaded against the same scrambled
    // state.
    const struct
    {
        const char* label;
        const char* content; // nullptr: no file at all
    } cases[] = {
        { "missing", nullptr },
        { "not xml", "this is not a preset" },
        { "other root", "<SomethingElse><OrvaneState><ORVANE_STATE><PARAM id=\"input-gain\" value=\"1\"/></ORVANE_STATE></OrvaneState></SomethingElse>" },
        { "no state", "<OrvanePreset version=\"1\" name=\"x\"/>" },
        { "empty state", "<OrvanePreset version=\"1\" name=\"x\"><OrvaneState/></OrvanePreset>" },
        { "text only state", "<OrvanePreset version=\"1\" name=\"x\"><OrvaneState>words</OrvaneState></OrvanePreset>" },
        // Another plug-in's tree: taking it would make every later host save unrestorable.
        { "foreign tree", "<OrvanePreset version=\"1\" name=\"x\"><OrvaneState><OTHER_STATE><PARAM id=\"input-gain\" value=\"1\"/></OTHER_STATE></OrvaneState></OrvanePreset>" },
        // A newer build's format may mean something this one cannot know.
        { "future format", "<OrvanePreset version=\"2\" name=\"x\"><OrvaneState><ORVANE_STATE><PARAM id=\"input-gain\" value=\"1\"/></ORVANE_STATE></OrvaneState></OrvanePreset>" },
    };

    // Every parameter is moved off its default. A failed load that reset anything to defaults
    // would then also change the XML.
    scramble (state);
    const auto before = stateXml (state);

    for (const auto& c : cases)
    {
        const auto file = temp[juce::String (c.label) + ".orv7preset"];
        // The "missing" case writes nothing, so its path does not exist.
        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        EXPECT_FALSE (loadPresetFile (file, state)) << c.label;
        EXPECT_EQ (stateXml (state), before) << c.label;
        EXPECT_TRUE (state.state.hasType (orvane::kStateType)) << c.label;
    }

    // A directory carrying the preset extension must be refused like any other non-file.
    const auto folderNamedLikeAPreset = temp["folder.orv7preset"];
    ASSERT_TRUE (folderNamedLikeAPreset.createDirectory());
    EXPECT_FALSE (loadPresetFile (folderNamedLikeAPreset, state));
    EXPECT_EQ (stateXml (state), before);
}

TEST_F (PresetFilesTest, HostileFilesAreRefusedBeforeParsing)
{
    // Files passed around between users get the same limits as a host's state block.
    const std::string valid = presetDocument ("<ORVANE_STATE><PARAM id=\"input-gain\" value=\"1\"/></ORVANE_STATE>").toStdString();
    // 200 nested empty elements inside an otherwise valid state, so the only thing wrong is the
    // depth.
    std::string deep = "<OrvanePreset version=\"1\" name=\"x\"><OrvaneState><ORVANE_STATE>";
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    for (int i = 0; i < 200; ++i)
        deep += "</a>";
    deep += "</ORVANE_STATE></OrvaneState></OrvanePreset>";
    // Overwrites the first two bytes of "Hand made" with a pair that is not valid UTF-8. The rest
    // of the document stays valid.
    std::string badUtf8 = valid;
    badUtf8.replace (badUtf8.find ("Hand made"), 2, "\xc3\x28");
    // 9 MiB of spaces before the root element. The XML stays well-formed, so only the size can be
    // the reason for refusal.
    std::string oversized = valid;
    oversized.insert (oversized.find ("<OrvanePreset"), std::string (9 * 1024 * 1024, ' '));

    // "cut off" drops the five characters before <OrvaneState>: the closing quote, '>', the
    // newline and two spaces. The text therefore ends inside the empty created attribute, at
    // created=".
    const struct
    {
        const char* label;
        std::string content;
    } cases[] = {
        { "entity expansion",
          "<?xml version=\"1.0\"?><!DOCTYPE OrvanePreset [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
          "<OrvanePreset version=\"1\" name=\"&b;\"><OrvaneState><ORVANE_STATE><PARAM id=\"input-gain\" value=\"1\"/></ORVANE_STATE></OrvaneState></OrvanePreset>" },
        { "nested too deep", deep },
        { "not UTF-8", badUtf8 },
        { "larger than any preset", oversized },
        { "cut off", valid.substr (0, valid.find ("<OrvaneState>") - 5) },
    };

    // Control case: the unaltered document loads, so each refusal below comes from what that case
    // changed.
    auto accepted = temp["accepted.orv7preset"];
    ASSERT_TRUE (accepted.replaceWithData (valid.data(), valid.size()));
    EXPECT_TRUE (loadPresetFile (accepted, state)) << "the well-formed file around the same state loads";

    // Scrambled after the accepted load, so that load's values cannot hide a refused file's
    // changes.
    scramble (state);
    const auto before = stateXml (state);
    for (const auto& c : cases)
    {
        const auto file = temp[juce::String (c.label) + ".orv7preset"];
        ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size()));
        EXPECT_FALSE (loadPresetFile (file, state)) << c.label;
        EXPECT_EQ (stateXml (state), before) << c.label;
    }
}

TEST_F (PresetFilesTest, PersonalPreferencesSurviveEveryTreeShape)
{
    // Builds one PARAM child with id and value properties, the shape parameters take in the state
    // tree.
    const auto param = [] (const char* id, const juce::var& value)
    {
        return juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr);
    };

    juce::ValueTree currentWith ("ORVANE_STATE");
    currentWith.appendChild (param ("output-oversampling", 3), nullptr);
    juce::ValueTree currentWithout ("ORVANE_STATE");
    currentWithout.appendChild (param ("input-gain", 1), nullptr);

    // Puts the oversampling entry inside a Group, so only a search below the top level finds it.
    auto nested = [&]
    {
        juce::ValueTree tree ("ORVANE_STATE");
        juce::ValueTree group ("Group");
        group.appendChild (param ("output-oversampling", 0), nullptr);
        tree.appendChild (group, nullptr);
        tree.appendChild (param ("input-gain", 2), nullptr);
        return tree;
    };
    auto without = [&]
    {
        juce::ValueTree tree ("ORVANE_STATE");
        tree.appendChild (param ("input-gain", 2), nullptr);
        return tree;
    };

    // Nested entry: patched where it is, nothing added.
    {
        auto loaded = nested();
        // The current value 3 is written into the nested entry where it stands, and no second
        // entry is appended.
        patchPersonalPreferences (loaded, currentWith);
        EXPECT_EQ (static_cast<int> (loaded.getChild (0).getChild (0).getProperty ("value")), 3);
        EXPECT_EQ (loaded.getNumChildren(), 2);
    }
    // No entry: one is appended with the current value.
    {
        auto loaded = without();
        // With no entry to patch, one is appended after the existing child, so it lands at index
        // 1.
        patchPersonalPreferences (loaded, currentWith);
        ASSERT_EQ (loaded.getNumChildren(), 2);
        EXPECT_EQ (loaded.getChild (1).getProperty ("id").toString(), "output-oversampling");
        EXPECT_EQ (static_cast<int> (loaded.getChild (1).getProperty ("value")), 3);
    }
    // The current state has no entry: the loaded tree stays as it was.
    {
        auto loaded = without();
        const auto original = loaded.createCopy();
        // The current tree has nothing to copy, so the loaded tree must stay equivalent to its
        // copy.
        patchPersonalPreferences (loaded, currentWithout);
        EXPECT_TRUE (loaded.isEquivalentTo (original));
    }
    // Stripping removes the entry at every depth and keeps the rest.
    {
        auto tree = nested();
        tree.appendChild (param ("output-oversampling", 1), nullptr);
        // Removes both entries, one at the top and one inside Group. The Group itself stays, even
        // though it is now empty.
        stripOversampling (tree);
        EXPECT_FALSE (tree.toXmlString().contains ("output-oversampling"));
        EXPECT_TRUE (tree.toXmlString().contains ("input-gain"));
        EXPECT_TRUE (tree.getChildWithName ("Group").isValid());
    }
}

TEST_F (PresetFilesTest, ListingSortsByNameIgnoringCaseAndSearchesSubFolders)
{
    const auto folder = temp["presets"];
    // create() also makes the missing parent folders. notes.txt and the extensionless readme must
    // not be listed.
    for (const auto* path : { "gamma.orv7preset", "Beta.orv7preset", "alpha.orv7preset", "deeper/Delta.orv7preset", "notes.txt", "deeper/readme" })
        ASSERT_TRUE (folder.getChildFile (path).create().wasOk());

    // Plain byte order would put "Beta" and "Delta" before "alpha". The expected order shows that
    // case is ignored and that the sub-folder's file is merged into the same list.
    EXPECT_EQ (fileNames (listPresetFolder (folder)),
               juce::String ("alpha.orv7preset, Beta.orv7preset, Delta.orv7preset, gamma.orv7preset"));
    EXPECT_TRUE (listPresetFolder (temp["nowhere"]).isEmpty());
    // A plain file passed as the folder lists nothing.
    EXPECT_TRUE (listPresetFolder (folder.getChildFile ("notes.txt")).isEmpty());
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
TEST_F (PresetFilesTest, ListingFollowsLinksAndEndsOnLinkCycles)
{
    const auto folder = temp["presets"];
    const auto outside = temp["elsewhere"];
    ASSERT_TRUE (folder.getChildFile ("alpha.orv7preset").create().wasOk());
    ASSERT_TRUE (folder.getChildFile ("sub/beta.orv7preset").create().wasOk());
    ASSERT_TRUE (outside.getChildFile ("gamma.orv7preset").create().wasOk());

    // Back to the folder itself, to its parent (which holds the folder again), and
    // out to a folder with presets of its own.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("sub/loop"), true));
    ASSERT_TRUE (juce::File::createSymbolicLink (folder.getChildFile ("sub/up"), "../..", true));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("linked"), true));

    // Each preset appears once. "loop" and "up" lead back into folders already visited and add
    // nothing, while "linked" adds gamma from outside. beta is reachable through several link
    // paths but is listed only once.
    EXPECT_EQ (fileNames (listPresetFolder (folder)),
               juce::String ("alpha.orv7preset, beta.orv7preset, gamma.orv7preset"));
}
#endif

TEST_F (PresetFilesTest, ResourcesAreFoundBesideTheModule)
{
    // The module may be given as the bundle folder itself or as the binary inside it. Both resolve
    // to the bundle's Contents/Resources.
    const auto vst3Bundle = temp["Orvane 7.vst3"];
    const auto vst3Module = vst3Bundle.getChildFile ("Contents/x86_64-linux/Orvane 7.so");
    const auto lv2Module = temp["Orvane 7.lv2/Orvane 7.so"];
    const auto standaloneModule = temp["Standalone/Orvane 7"];
    // Installed by a package: programs in <prefix>/bin, what they share in <prefix>/share/orvane7.
    const auto installedProgram = temp["usr/bin/orvane7"];
    // No opt/share/orvane7 is created, so this program falls back to its own folder.
    const auto programWithoutData = temp["opt/bin/orvane7-render"];
    for (const auto& file : { vst3Module, lv2Module, standaloneModule, installedProgram, programWithoutData })
        ASSERT_TRUE (file.create().wasOk());
    // Only the LV2 module gets a Resources sibling. The standalone has none and falls back to its
    // parent folder.
    ASSERT_TRUE (lv2Module.getSiblingFile ("Resources").createDirectory().wasOk());
    ASSERT_TRUE (temp["usr/share/orvane7"].createDirectory().wasOk());

    const struct
    {
        const char* label;
        juce::File module, expected;
    } cases[] = {
        { "bundle folder", vst3Bundle, vst3Bundle.getChildFile ("Contents/Resources") },
        { "module inside a bundle", vst3Module, vst3Bundle.getChildFile ("Contents/Resources") },
        { "Resources beside the module", lv2Module, lv2Module.getSiblingFile ("Resources") },
        { "nothing beside the module", standaloneModule, standaloneModule.getParentDirectory() },
        { "program installed into bin", installedProgram, temp["usr/share/orvane7"] },
        { "bin without shared data", programWithoutData, programWithoutData.getParentDirectory() },
    };

    // Full paths are compared, so a resolution that lands in the right place by a different
    // relative route still matches.
    for (const auto& c : cases)
        EXPECT_EQ (orvane::resourcesFolderForModule (c.module).getFullPathName(), c.expected.getFullPathName()) << c.label;
}

TEST_F (PresetFilesTest, DescriptiveFieldsFallBackToDefaults)
{
    // Version defaults to 1 when absent. Name becomes "unnamed" when its attribute is absent, but
    // stays empty when the attribute is present and empty. Another root or unparseable text must
    // match a default-constructed PresetInfo, field by field.
    const struct
    {
        const char* fileName;
        const char* content;
        PresetInfo expected;
    } cases[] = {
        { "full", "<OrvanePreset version=\"3\" name=\"Shown\" author=\"A\" category=\"C\" created=\"T\"/>", { "Shown", "A", "C", "T", 3 } },
        { "unnamed", "<OrvanePreset author=\"A\"/>", { "unnamed", "A", "", "", 1 } },
        { "empty name", "<OrvanePreset name=\"\"/>", { "", "", "", "", 1 } },
        { "not a preset", "<Other name=\"x\" version=\"7\"/>", {} },
        { "garbage", "}{", {} },
    };

    for (const auto& c : cases)
    {
        const auto file = temp[juce::String (c.fileName) + ".orv7preset"];
        ASSERT_TRUE (file.replaceWithText (c.content));
        const auto info = readPresetInfo (file);
        EXPECT_EQ (info.name, c.expected.name) << c.fileName;
        EXPECT_EQ (info.author, c.expected.author) << c.fileName;
        EXPECT_EQ (info.category, c.expected.category) << c.fileName;
        EXPECT_EQ (info.created, c.expected.created) << c.fileName;
        EXPECT_EQ (info.version, c.expected.version) << c.fileName;
    }

    // A missing file reads as an empty name rather than an error.
    EXPECT_EQ (readPresetInfo (temp["absent.orv7preset"]).name, juce::String());

    // A damaged file in the user's folder is read for the menu too: text that is not
    // UTF-8 once made the reader run past its end.
    std::string damaged = "<?xml version=\"1.0\"";
    damaged.append (200, '\xff');
    const auto file = temp["damaged.orv7preset"];
    ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
    // The same damaged file must also be refused by the loader, not only by the menu reader.
    EXPECT_EQ (readPresetInfo (file).name, juce::String());
    EXPECT_FALSE (loadPresetFile (file, state));
}
} // namespace
