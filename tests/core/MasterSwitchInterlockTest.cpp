/*
 * Tests the master-switch interlock as the processor runs it. Turning "input-enable" off switches
 * the nine stage switches off and remembers which were on, and turning it on restores exactly
 * those. A stage switched on while the master is off turns the master back on and drops the
 * memory. Changes made on another thread wait for serviceMessageThread, which takes them up in
 * order. State restores, program changes and preset loads set the switches as saved without the
 * interlock, and they discard changes still queued from before them. kStages fixes the index order
 * of every std::array<bool, 9> used here, and HostSide counts what the host sees of the
 * interlock's own moves.
 */
#include "support/StreamFixture.h"

#include "session/MasterSwitchInterlock.h"
#include "presets/PresetFiles.h"

#include <array>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace
{
// The order matters: index 2 is the sub compressor, 6 the EQ and 7 the width stage, as the
// expected arrays below assume.
const std::array<const char*, 9> kStages { "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable",
                                            "hfsoftclip-enable", "compressor-enable", "eq-enable", "width-enable",
                                            "outputtransformer-enable" };

// A switch counts as on when its normalised value is above one half.
bool isOn (Orvane7Processor& p, const char* id) { return p.getValueTreeState().getParameter (id)->getValue() > 0.5f; }

std::array<bool, 9> stages (Orvane7Processor& p)
{
    std::array<bool, 9> on {};
    for (size_t i = 0; i < kStages.size(); ++i)
        on[i] = isOn (p, kStages[i]);
    return on;
}

// Called on the test's own thread, so any interlock reaction happens at once; callers use it while
// the master is still on.
void setStages (Orvane7Processor& p, const std::array<bool, 9>& on)
{
    for (size_t i = 0; i < kStages.size(); ++i)
        setParameter (p, kStages[i], on[i] ? 1.0f : 0.0f);
}

// What the host hears: gestures and value changes per parameter index.
struct HostSide : juce::AudioProcessorListener
{
    // Keyed by parameter index; operator[] gives 0 for a switch that never moved, which is what
    // the gesture checks expect for stages that were already off.
    std::map<int, int> begins, ends, changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
};

int indexOf (Orvane7Processor& p, const char* id) { return p.getValueTreeState().getParameter (id)->getParameterIndex(); }
} // namespace

TEST (MasterSwitchInterlock, MasterOffSwitchesTheStagesOffAndMasterOnRestoresExactlyThoseThatWereOn)
{
    // All on, a mixed set, and only the last stage on; each pattern must come back unchanged after
    // master off and on.
    const std::array<bool, 9> patterns[] = {
        { true, true, true, true, true, true, true, true, true },
        { true, false, true, false, false, true, true, false, true },
        { false, false, false, false, false, false, false, false, true },
    };
    for (const auto& pattern : patterns)
    {
        Orvane7Processor p;
        setStages (p, pattern);
        HostSide host;
        p.addListener (&host);

        // Set on the test's thread, so the interlock acts immediately and the stages are off
        // without any serviceMessageThread call.
        setParameter (p, "input-enable", 0.0f);
        EXPECT_EQ (stages (p), (std::array<bool, 9> {})) << "every stage off";
        // Each switch the interlock moved reached the host as one gesture.
        for (size_t i = 0; i < kStages.size(); ++i)
        {
            const int index = indexOf (p, kStages[i]);
            // Only switches that were on are moved, each in exactly one begin/end pair; stages
            // already off get no gesture at all.
            EXPECT_EQ (host.begins[index], pattern[i] ? 1 : 0) << kStages[i];
            EXPECT_EQ (host.ends[index], host.begins[index]) << kStages[i];
        }

        setParameter (p, "input-enable", 1.0f);
        EXPECT_EQ (stages (p), pattern);
        EXPECT_TRUE (isOn (p, "input-enable"));
        p.removeListener (&host);
    }
}

TEST (MasterSwitchInterlock, AStageSwitchedOnWhileTheMasterIsOffSwitchesTheMasterOnAndOnlyThat)
{
    Orvane7Processor p;
    // The two settings that follow are not stage switches, so they must leave the master off.
    setParameter (p, "input-enable", 0.0f);
    setParameter (p, "input-gain", 4.0f);
    setParameter (p, "eq-model", 2.0f);
    EXPECT_FALSE (isOn (p, "input-enable")) << "other parameters leave the master off";

    setParameter (p, "eq-enable", 1.0f);
    EXPECT_TRUE (isOn (p, "input-enable"));
    auto expected = std::array<bool, 9> {};
    // Index 6 is "eq-enable"; every other stage stays off because switching a stage on clears the
    // remembered set.
    expected[6] = true;
    EXPECT_EQ (stages (p), expected) << "the other stages stay off, the memory is dropped";

    // The master off and on again now remembers the new set.
    setParameter (p, "input-enable", 0.0f);
    // The memory now holds only the EQ, since it was the one stage on when the master went off.
    setParameter (p, "input-enable", 1.0f);
    EXPECT_EQ (stages (p), expected);
}

TEST (MasterSwitchInterlock, ASwitchChangedOnAnotherThreadIsTakenUpOnTheMessageThread)
{
    Orvane7Processor p;
    // A change from another thread is only recorded: the master reads off, but the stages keep
    // their values until the message thread acts.
    std::thread audio ([&] { setParameter (p, "input-enable", 0.0f); });
    audio.join();
    EXPECT_FALSE (isOn (p, "input-enable"));
    EXPECT_TRUE (isOn (p, "eq-enable")) << "nothing is done off the message thread";

    // This takes up the queued master-off change, and only now do the stages go off.
    p.serviceMessageThread();
    EXPECT_EQ (stages (p), (std::array<bool, 9> {}));

    std::thread again ([&] { setParameter (p, "input-enable", 1.0f); });
    again.join();
    p.serviceMessageThread();
    EXPECT_TRUE (isOn (p, "eq-enable"));
}

TEST (MasterSwitchInterlock, LoadsSetTheSwitchesAsSavedWithoutTheInterlock)
{
    // A state saved with the master off and three stages on.
    Orvane7Processor source;
    // The saved tree is edited directly so it holds a master-off state with stages on, a
    // combination the interlock itself would not leave behind.
    auto tree = source.getValueTreeState().copyState();
    const auto setValue = [&tree] (const char* id, float value) { tree.getChildWithProperty ("id", id).setProperty ("value", value, nullptr); };
    setValue ("input-enable", 0.0f);
    for (auto* id : kStages)
        setValue (id, 0.0f);
    for (auto* id : { "filter-enable", "eq-enable", "width-enable" })
        setValue (id, 1.0f);
    juce::MemoryBlock block;
    // copyXmlToBinary gives the binary form that setStateInformation reads.
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);

    Orvane7Processor p;
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FALSE (isOn (p, "input-enable"));
    // Filter (1), EQ (6) and width (7) on, exactly as saved: the restore did not switch the master
    // on despite stages being on.
    const std::array<bool, 9> restored { false, true, false, false, false, false, true, true, false };
    EXPECT_EQ (stages (p), restored);

    // A program load sets the switches as the program has them.
    Orvane7Processor reference;
    // A fresh processor loading the same program gives the switch values the program itself holds.
    reference.setCurrentProgram (0);
    p.setCurrentProgram (0);
    EXPECT_EQ (isOn (p, "input-enable"), isOn (reference, "input-enable"));
    EXPECT_EQ (stages (p), stages (reference));
}

TEST (MasterSwitchInterlock, TheRememberedStagesSurviveASavedProject)
{
    Orvane7Processor p;
    const std::array<bool, 9> pattern { true, false, true, true, false, true, false, true, true };
    setStages (p, pattern);
    setParameter (p, "input-enable", 0.0f);

    // The copy from makeTwin shows all stages off, yet switching its master on restores the
    // pattern, so the remembered set is carried in the saved project.
    auto reopened = makeTwin (p);
    EXPECT_EQ (stages (*reopened), (std::array<bool, 9> {}));
    setParameter (*reopened, "input-enable", 1.0f);
    EXPECT_EQ (stages (*reopened), pattern);
}

TEST (MasterSwitchInterlock, ChangesFromAnotherThreadAreTakenUpInTheOrderTheyWereMade)
{
    // Automation within one timer tick, as a host plays it back on the audio thread.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> automation;
        bool masterAfter;
        std::array<bool, 9> stagesAfter;
        std::array<bool, 9> stagesWhenMasterReturns;
    };
    // The sub compressor (index 2) starts off, so the cases can tell whether switching it on came
    // before or after the master went off.
    const std::array<bool, 9> start { true, true, false, true, true, true, true, true, true };
    auto withSub = start;
    withSub[2] = true;
    std::array<bool, 9> onlySub {};
    onlySub[2] = true;

    // Order decides each result. Sub on then master off remembers the sub too. Master off then sub
    // on switches the master back on with only the sub, and that becomes the memory. Master off
    // and on restores the start. An EQ off while the master is off moves nothing, so the EQ is
    // still remembered as on.
    const Case cases[] = {
        { "sub compressor on, then master off", { { "subcomp-enable", 1.0f }, { "input-enable", 0.0f } }, false, {}, withSub },
        { "master off, then sub compressor on", { { "input-enable", 0.0f }, { "subcomp-enable", 1.0f } }, true, onlySub, onlySub },
        { "master off and on again", { { "input-enable", 0.0f }, { "input-enable", 1.0f } }, true, start, start },
        { "master off, eq off, master on", { { "input-enable", 0.0f }, { "eq-enable", 0.0f }, { "input-enable", 1.0f } }, true, start, start },
    };
    for (const auto& c : cases)
    {
        Orvane7Processor p;
        setStages (p, start);
        std::thread audio ([&] {
            for (const auto& [id, value] : c.automation)
                setParameter (p, id, value);
        });
        audio.join();
        // A single call takes up the whole queue, in the order the audio thread made the changes.
        p.serviceMessageThread();

        EXPECT_EQ (isOn (p, "input-enable"), c.masterAfter) << c.what;
        EXPECT_EQ (stages (p), c.stagesAfter) << c.what;

        // An off and on round trip on the test's thread shows what the interlock now remembers.
        setParameter (p, "input-enable", 0.0f);
        setParameter (p, "input-enable", 1.0f);
        EXPECT_EQ (stages (p), c.stagesWhenMasterReturns) << c.what;
    }
}

TEST (MasterSwitchInterlock, APresetLoadThatFailsKeepsTheRememberedStages)
{
    Orvane7Processor p;
    const std::array<bool, 9> pattern { true, false, true, false, true, false, true, false, true };
    setStages (p, pattern);
    setParameter (p, "input-enable", 0.0f);

    // The preset bar asks for its fade, then the file cannot be read.
    p.requestPresetFade();
    // The file name does not exist in the temporary folder, so loadPresetFile returns false.
    EXPECT_FALSE (presets::loadPresetFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such.orv7preset"),
                                           p.getValueTreeState()));
    p.serviceMessageThread();

    setParameter (p, "input-enable", 1.0f);
    EXPECT_EQ (stages (p), pattern);

    // A load that goes through replaces the settings and with them the memory.
    setParameter (p, "input-enable", 0.0f);
    p.requestPresetFade();
    // With a fade pending, a parameter change before the service call counts as the load landing,
    // and that clears the memory. The master-on that follows therefore restores no stages.
    setParameter (p, "input-gain", 3.0f); // what a landing load does to the parameters
    p.serviceMessageThread();
    setParameter (p, "input-enable", 1.0f);
    EXPECT_EQ (stages (p), (std::array<bool, 9> {}));
}

TEST (MasterSwitchInterlock, ChangesQueuedBeforeALoadAreNotReplayedOnTopOfIt)
{
    // Host automation the message thread has not taken up yet when a load arrives.
    const auto automate = [] (Orvane7Processor& p) {
        // Three switch changes queued from another thread and never serviced before the load that
        // follows.
        std::thread audio ([&] {
            setParameter (p, "eq-enable", 0.0f);
            setParameter (p, "width-enable", 0.0f);
            setParameter (p, "input-enable", 0.0f);
        });
        audio.join();
    };

    Orvane7Processor source;
    // The saved state differs from the defaults in one stage switch, so the restore and the preset
    // load visibly set the switches.
    setParameter (source, "filter-enable", 0.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvane-queued-switches.orv7preset");
    ASSERT_TRUE (presets::writePresetFile (presetFile, "Queued", "", source.getValueTreeState(), "", ""));

    struct Row
    {
        const char* what;
        std::function<void (Orvane7Processor&)> load;
    };
    const Row rows[] = {
        { "state restore", [&] (Orvane7Processor& p) { p.setStateInformation (state.getData(), static_cast<int> (state.getSize())); } },
        { "program change", [] (Orvane7Processor& p) { p.setCurrentProgram (0); } },
        { "preset load",
          [&] (Orvane7Processor& p) {
              p.requestPresetFade();
              ASSERT_TRUE (presets::loadPresetFile (presetFile, p.getValueTreeState()));
          } },
    };
    for (const auto& row : rows)
    {
        // The same load without queued changes gives the switch values the loaded processor must
        // end up with.
        Orvane7Processor reference;
        row.load (reference);
        reference.serviceMessageThread();

        Orvane7Processor p;
        automate (p);
        row.load (p);
        // Captured before the service call, which must discard the queue rather than replay the
        // three offs on top of the load.
        const auto loaded = stages (p);
        const bool masterLoaded = isOn (p, "input-enable");
        EXPECT_EQ (loaded, stages (reference)) << row.what;
        p.serviceMessageThread();
        EXPECT_EQ (stages (p), loaded) << row.what << ": the queued changes came back";
        EXPECT_EQ (isOn (p, "input-enable"), masterLoaded) << row.what;

        // A change after the load is taken up as usual.
        std::thread later ([&] { setParameter (p, "input-enable", 0.0f); });
        later.join();
        p.serviceMessageThread();
        EXPECT_EQ (stages (p), (std::array<bool, 9> {})) << row.what;
    }
    presetFile.deleteFile();
}
