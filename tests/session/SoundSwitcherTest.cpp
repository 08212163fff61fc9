#include "session/SoundSwitcher.h"

#include "session/ParameterLayout.h"
#include "gui/GuiTestSupport.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTestSupport.h"
#include "support/SoundSwitcherRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
using orvane::MasterSwitchInterlock;
using orvane::SoundSwitcher;
using orvane::gui::testing::ParameterHost;
using namespace orvane::presets::testing;

// Hands every switch change to the interlock, as the plug-in does, so that a load that
// failed to mute it would be taken for a user switching.
struct InterlockFeed : juce::AudioProcessorValueTreeState::Listener
{
    explicit InterlockFeed (MasterSwitchInterlock& i) : interlock (i) {}
    void parameterChanged (const juce::String& id, float value) override { interlock.switchChanged (id, value); }
    MasterSwitchInterlock& interlock;
};

std::vector<float> valuesOf (juce::AudioProcessorValueTreeState& state)
{
    std::vector<float> values;
    for (auto* p : state.processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

// The switcher on parameters with no plug-in around them, as a renderer would hold them.
class SoundSwitcherTest : public ::testing::Test
{
protected:
    SoundSwitcherTest()
    {
        for (const auto* id : orvane::enableSwitchIds())
            state.addParameterListener (id, &feed);
    }

    ~SoundSwitcherTest() override
    {
        for (const auto* id : orvane::enableSwitchIds())
            state.removeParameterListener (id, &feed);
    }

    void setQuietly (const juce::String& id, float plainValue)
    {
        const MasterSwitchInterlock::ScopedMute mute (rig.interlock);
        setPlain (state, id, plainValue);
    }

    // A sound far from the defaults: the master off with stages on, which the interlock
    // would undo if it took the load for a user's switching.
    void dialTheSound()
    {
        setQuietly ("input-enable", 0.0f);
        setQuietly ("eq-enable", 1.0f);
        setQuietly ("compressor-enable", 1.0f);
        setQuietly ("input-gain", 4.5f);
        setQuietly ("output-oversampling", 0.0f);
    }

    // Somewhere else to load it into: every value at its default but the EQ off (so that
    // the load switches a stage on while the master is off), another oversampling
    // choice, a labelled preset, and the master switched off by host automation on
    // another thread, a change the interlock has queued but not yet acted on.
    void goElsewhere()
    {
        {
            const MasterSwitchInterlock::ScopedMute mute (rig.interlock);
            for (auto* p : state.processor.getParameters())
                p->setValueNotifyingHost (p->getDefaultValue());
        }
        setQuietly ("eq-enable", 0.0f);
        setQuietly ("output-oversampling", 2.0f);
        rig.switcher.setLabel (before);
        std::thread automation ([this] { setPlain (state, "input-enable", 0.0f); });
        automation.join();
    }

    ParameterHost host;
    juce::AudioProcessorValueTreeState& state = host.state;
    orvane::test::SoundSwitcherRig rig { state };
    InterlockFeed feed { rig.interlock };
    TemporaryFolder temp;
    const SoundSwitcher::Label before { "Before", "user", false };
};

TEST_F (SoundSwitcherTest, EveryLoadBringsItsSoundAndLabelAndDropsQueuedSwitchChanges)
{
    const auto lastProgram = static_cast<int> (orvane::presets::programList().size()) - 1;
    ASSERT_GE (lastProgram, 0);
    const auto programName = orvane::presets::programList().back().name;

    const struct
    {
        const char* what;
        // Makes the sound ready to load (dialled on the live parameters) and names it.
        std::function<void()> prepare;
        std::function<bool (SoundSwitcher&)> load;
        SoundSwitcher::Label expectedLabel;
        bool fromProgram = false;
    } cases[] = {
        { "host program",
          {},
          [&] (SoundSwitcher& s) { return s.loadProgram (lastProgram); },
          before, true },
        { "factory program from the menu",
          {},
          [&] (SoundSwitcher& s) { return s.loadFactoryProgram (lastProgram, programName); },
          { programName, "factory", false }, true },
        { "preset file",
          [this] { orvane::presets::saveUserPreset ("Night Drive", {}, state, {}, temp["user"]); },
          [this] (SoundSwitcher& s) { return s.loadPresetFile (temp["user/Night Drive.orv7preset"]); },
          { "Night Drive", "user", false } },
        { "favourite",
          [this] { rig.switcher.storeFavourite (2); },
          [] (SoundSwitcher& s) { return s.recallFavourite (2); },
          { "Before", "user", true } },
        { "A/B slot",
          [this]
          {
              rig.switcher.setLabel ({ "Slot B", "factory", false });
              rig.session.storeCompareSlot (1, rig.switcher.captureCompareSlot());
              rig.session.setActiveCompareSlot (0);
          },
          [] (SoundSwitcher& s) { return s.switchCompareSlot().loaded; },
          { "Slot B", "factory", false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        std::vector<float> expected;
        if (c.fromProgram)
        {
            ParameterHost reference;
            orvane::presets::loadProgram (reference.state, lastProgram);
            expected = valuesOf (reference.state);
        }
        else
        {
            dialTheSound();
            c.prepare();
            expected = valuesOf (state);
        }

        goElsewhere();
        const auto oversampling = plain (state, "output-oversampling");
        const auto fades = rig.fadeRequests;

        ASSERT_TRUE (c.load (rig.switcher));
        rig.interlock.service(); // the message thread's next tick

        const auto loaded = valuesOf (state);
        const auto oversamplingIndex = state.getParameter ("output-oversampling")->getParameterIndex();
        for (size_t i = 0; i < loaded.size(); ++i)
            if (static_cast<int> (i) != oversamplingIndex)
                EXPECT_NEAR (loaded[i], expected[i], 1.0e-6f) << state.processor.getParameters()[static_cast<int> (i)]->getName (64);
        EXPECT_EQ (plain (state, "output-oversampling"), oversampling) << "the listener's choice stays";

        const auto label = rig.switcher.getLabel();
        EXPECT_EQ (label.name, c.expectedLabel.name);
        EXPECT_EQ (label.source, c.expectedLabel.source);
        EXPECT_EQ (label.modified, c.expectedLabel.modified);
        EXPECT_EQ (rig.fadeRequests, fades + 1);
        EXPECT_FLOAT_EQ (rig.session.getPreviousValue ("input-gain"), plain (state, "input-gain"))
            << "previous values start from the loaded sound";
    }

    // The sound left behind by the A/B switch waits in slot A under its own label.
    EXPECT_EQ (rig.session.getActiveCompareSlot(), 1);
    EXPECT_EQ (rig.session.getCompareSlot (0).getProperty ("slotPresetName").toString(), "Before");
}

TEST_F (SoundSwitcherTest, AFileThatIsNoPresetChangesNothing)
{
    const struct
    {
        const char* what;
        const char* text;
    } files[] = {
        { "not a preset", "<notAPreset/>" },
        { "a preset of a newer format", "<OrvanePreset version=\"99\"><OrvaneState><ORVANE_STATE/></OrvaneState></OrvanePreset>" },
        { "settings of another plug-in", "<OrvanePreset version=\"1\"><OrvaneState><OTHER/></OrvaneState></OrvanePreset>" },
        { "not text at all", "\x01\x02" },
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.what);
        goElsewhere();
        rig.session.setPreviousValue ("input-gain", 7.0f);
        const auto file = temp["broken.orv7preset"];
        file.replaceWithText (f.text);
        const auto values = valuesOf (state);
        const auto fades = rig.fadeRequests;

        EXPECT_FALSE (rig.switcher.loadPresetFile (file));

        EXPECT_EQ (valuesOf (state), values);
        EXPECT_EQ (rig.switcher.getLabel(), before);
        EXPECT_EQ (rig.fadeRequests, fades) << "no fade for a load that never happens";
        EXPECT_FLOAT_EQ (rig.session.getPreviousValue ("input-gain"), 7.0f);
        rig.interlock.service();
    }
}
} // namespace
