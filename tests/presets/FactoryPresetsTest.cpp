/*
 * Tests the factory preset table and the program list built from it. They check that the built-in
 * rows name real parameters within range. With no factory files, the host sees those rows in table
 * order. Applying a row sets every parameter but the oversampling. Indices outside the lists
 * change nothing, and factory files take the rows' place. A program whose file fails loads the
 * table row of the same index, and all threads share one program list. Each test scrambles the
 * state first, so the values it checks can only come from what was applied.
 */
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"
#include "presets/PresetTrees.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace orvane::presets;
using namespace orvane::presets::testing;

// Allowed gap between a plain value read back from the state and the value expected.
constexpr float kTolerance = 1e-4f;

// Kept in table order: the tests compare whole lists joined by ", " and index these names by row.
const juce::StringArray builtInNames { "Init", "SLL Default", "Nevy Default", "Amok Default",
                                       "Gentle Glue", "Punchy Master", "Warm Vintage", "Transparent Bus" };

// Joins the entry names with ", " so a whole list compares in one expectation and shows every name
// when it fails.
juce::String programNames (const std::vector<ProgramListEntry>& programs)
{
    juce::StringArray names;
    for (const auto& entry : programs)
        names.add (entry.name);
    return names.joinIntoString (", ");
}

// What applying built-in row `row` gives, oversampling excepted.
std::map<juce::String, float> expectedRowValues (juce::AudioProcessorValueTreeState& state, int row)
{
    // Starts from every ranged parameter's default, so a parameter the row does not name is
    // expected back at its default.
    std::map<juce::String, float> expected;
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            expected[ranged->paramID] = defaultPlain (state, ranged->paramID);

    for (const auto& [id, value] : factoryPresets()[static_cast<size_t> (row)].values)
        expected[id] = value;

    // Applying a row keeps the oversampling choice, so it has no expected value here.
    expected.erase (kOversamplingId);
    return expected;
}

void expectValues (juce::AudioProcessorValueTreeState& state, const std::map<juce::String, float>& expected, const juce::String& label)
{
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (plain (state, id), value, kTolerance) << label << ": " << id;
}

class FactoryPresetsTest : public ::testing::Test
{
protected:
    orvane::Orvane7Processor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    TemporaryFolder temp;
};

TEST_F (FactoryPresetsTest, BuiltInRowsNameRealParametersWithinTheirRanges)
{
    const auto& table = factoryPresets();
    // An assertion, because a size mismatch would let the loop index builtInNames past its end.
    ASSERT_EQ (table.size(), static_cast<size_t> (builtInNames.size()));

    for (size_t row = 0; row < table.size(); ++row)
    {
        EXPECT_EQ (table[row].name, builtInNames[static_cast<int> (row)]);

        std::set<juce::String> seen;
        for (const auto& [id, value] : table[row].values)
        {
            const auto* p = state.getParameter (id);
            ASSERT_NE (p, nullptr) << table[row].name << ": " << id;
            EXPECT_NE (id, kOversamplingId) << table[row].name;
            // insert returns false in .second when the id is already in the set, which catches a
            // row naming a parameter twice.
            EXPECT_TRUE (seen.insert (id).second) << table[row].name << " names " << id << " twice";

            const auto& range = p->getNormalisableRange();
            EXPECT_GE (value, range.start) << table[row].name << ": " << id;
            EXPECT_LE (value, range.end) << table[row].name << ": " << id;
        }
    }
}

TEST_F (FactoryPresetsTest, WithoutFactoryFilesTheHostSeesTheBuiltInRows)
{
    // A folder that does not exist and an empty one must both give only the built-in rows.
    for (const auto& folder : { temp["missing"], temp.root })
    {
        const auto programs = buildProgramList (listPresetFolder (folder));
        EXPECT_EQ (programNames (programs), builtInNames.joinIntoString (", "));

        for (size_t i = 0; i < programs.size(); ++i)
        {
            // A built-in entry carries its own position as its table index and no file.
            EXPECT_EQ (programs[i].tableIndex, static_cast<int> (i));
            EXPECT_EQ (programs[i].file.getFullPathName(), juce::String());
        }
    }
}

TEST_F (FactoryPresetsTest, EveryRowDefinesTheWholeStripButNotTheOversampling)
{
    for (int row = 0; row < static_cast<int> (factoryPresets().size()); ++row)
    {
        scramble (state);
        // A value unlike the rows' own: if applying touched the oversampling, it would no longer
        // read 2.
        setPlain (state, kOversamplingId, 2.0f);

        applyFactoryPreset (state, row);

        expectValues (state, expectedRowValues (state, row), builtInNames[row]);
        EXPECT_EQ (plain (state, kOversamplingId), 2.0f) << builtInNames[row];
    }
}

TEST_F (FactoryPresetsTest, IndicesOutsideTheListsDoNothing)
{
    // An empty folder listing gives the 8 built-in entries, so 8 is one past both the table and
    // the program list.
    const auto programs = buildProgramList ({});
    scramble (state);
    const auto before = stateXml (state);

    for (const int index : { -1, 8, 1000 })
    {
        applyFactoryPreset (state, index);
        loadProgram (state, programs, index);
        EXPECT_EQ (stateXml (state), before) << index;
    }
}

TEST_F (FactoryPresetsTest, FactoryFilesReplaceTheBuiltInRows)
{
    const auto folder = temp["factory"];
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Written the way the build generates them, plus one without a name attribute.
    for (int row = 0; row < static_cast<int> (factoryPresets().size()); ++row)
    {
        applyFactoryPreset (state, row);
        const auto name = builtInNames[row];
        // Row 0 becomes "01 Init" plus the extension; the expected list below follows these
        // two-digit prefixes.
        const auto file = folder.getChildFile (juce::String (row + 1).paddedLeft ('0', 2) + " " + name + kPresetExtension);
        ASSERT_TRUE (writePresetFile (file, name, "Factory", state, {}, {}));
    }
    // Has no name attribute, so its entry shows as "99 Extra", taken from the file's name.
    ASSERT_TRUE (folder.getChildFile ("99 Extra.orv7preset").replaceWithText ("<OrvanePreset version=\"1\"><OrvaneState/></OrvanePreset>"));

    const auto programs = buildProgramList (listPresetFolder (folder));
    EXPECT_EQ (programNames (programs), builtInNames.joinIntoString (", ") + ", 99 Extra");
    for (const auto& entry : programs)
    {
        // A file entry points at no table row (-1), so its sound comes from the file alone.
        EXPECT_EQ (entry.tableIndex, -1) << entry.name;
        EXPECT_TRUE (entry.file.existsAsFile()) << entry.name;
    }

    // Each file entry loads its own row's sound and keeps the oversampling choice.
    for (int index = 0; index < static_cast<int> (factoryPresets().size()); ++index)
    {
        scramble (state);
        setPlain (state, kOversamplingId, 3.0f);
        loadProgram (state, programs, index);
        expectValues (state, expectedRowValues (state, index), programs[static_cast<size_t> (index)].name);
        EXPECT_EQ (plain (state, kOversamplingId), 3.0f);
    }
}

TEST_F (FactoryPresetsTest, AProgramWhoseFileFailsFallsBackToTheTable)
{
    const auto unreadable = temp["unreadable.orv7preset"];
    ASSERT_TRUE (unreadable.replaceWithText ("not a preset"));
    const auto gone = temp["gone.orv7preset"];

    // Nine entries, 0 to 8: a file entry whose file is missing or does not load falls back to the
    // table row at its own index.
    const std::vector<ProgramListEntry> programs {
        { "Built in", {}, 5 },         // 0: table row 5
        { "Gone", gone, -1 },          // 1: its file is missing -> row 1
        { "Unreadable", unreadable, -1 }, // 2: its file does not load -> row 2
        { "a", gone, -1 }, { "b", gone, -1 }, { "c", gone, -1 }, { "d", gone, -1 },
        { "e", gone, -1 }, { "f", gone, -1 }, // 8: no row 8 -> nothing
    };

    const struct
    {
        int index;
        int expectedRow;
    } cases[] = { { 0, 5 }, { 1, 1 }, { 2, 2 }, { 7, 7 } };

    for (const auto& c : cases)
    {
        scramble (state);
        setPlain (state, kOversamplingId, 1.0f);
        loadProgram (state, programs, c.index);
        expectValues (state, expectedRowValues (state, c.expectedRow), "program " + juce::String (c.index));
        EXPECT_EQ (plain (state, kOversamplingId), 1.0f);
    }

    scramble (state);
    const auto before = stateXml (state);
    // Entry 8 has a missing file and there is no row 8, so the state must stay as it was.
    loadProgram (state, programs, 8);
    EXPECT_EQ (stateXml (state), before);
}

TEST_F (FactoryPresetsTest, TheProgramListIsBuiltOnceForEveryThread)
{
    // Each thread records the address it gets; if all four match the main thread's, one list was
    // built and shared.
    std::vector<const std::vector<ProgramListEntry>*> seen (4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &programList(); });
    for (auto& t : threads)
        t.join();

    for (const auto* list : seen)
        EXPECT_EQ (list, &programList());
    EXPECT_FALSE (programList().empty());
}
} // namespace
