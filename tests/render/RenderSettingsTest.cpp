#include "RenderSettings.h"

#include "RenderTestSupport.h"

#include "plugin/Orvane7Processor.h"
#include "presets/PresetFiles.h"

#include <functional>

namespace orvane::render
{
namespace
{
    float plain (SoundSession& session, const char* id)
    {
        return session.getParameters().getRawParameterValue (id)->load();
    }

    void setPlain (Orvane7Processor& processor, const char* id, float value)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
} // namespace

// Each source of settings reaches the session, overrides go on top in the panel's
// units, and the unit is the fixed one unless a state file or a seed names another.
TEST (RenderSettings, AppliesTheSourceThenOverridesThenOversampling)
{
    test::ScratchFolder scratch;

    // A state the plug-in saved, of a unit with its own seed, and a user preset.
    Orvane7Processor saved;
    setPlain (saved, "compressor-threshold", -14.0f);
    setPlain (saved, "output-oversampling", 2.0f);
    juce::MemoryBlock block;
    saved.getStateInformation (block);
    ASSERT_TRUE (scratch.file ("session.state").replaceWithData (block.getData(), block.getSize()));
    setPlain (saved, "compressor-threshold", -3.0f);
    ASSERT_TRUE (presets::writePresetFile (scratch.file ("mine.orv7preset"), "Mine", "Test", saved.getValueTreeState(), "me", {}));

    struct Case
    {
        const char* what;
        std::function<void (RenderSettings&)> setUp;
        float threshold, ratio, oversampling;
        bool savedSeed;
    };
    const Case cases[] = {
        { "defaults", [] (RenderSettings&) {}, -8.5f, 4.0f, 0.0f, false },
        { "program by name", [] (RenderSettings& s) { s.useProgram ("punchy master"); }, -8.0f, 4.0f, 0.0f, false },
        { "program by number", [] (RenderSettings& s) { s.useProgram ("6"); }, -8.0f, 4.0f, 0.0f, false },
        { "preset file", [&] (RenderSettings& s) { s.usePresetFile (scratch.file ("mine.orv7preset")); }, -3.0f, 4.0f, 0.0f, false },
        { "state file", [&] (RenderSettings& s) { s.useStateFile (scratch.file ("session.state")); }, -14.0f, 4.0f, 2.0f, true },
        { "state, overrides and factor",
          [&] (RenderSettings& s) {
              s.useStateFile (scratch.file ("session.state"));
              s.addOverride ("compressor-ratio", "6:1");
              s.addOverride ("compressor-threshold", "-10 dB");
              s.setOversamplingChoice (3);
          },
          -10.0f, 6.0f, 3.0f, true },
    };

    for (const auto& c : cases)
    {
        RenderSettings settings;
        c.setUp (settings);
        SoundSession session;
        ASSERT_TRUE (settings.applyTo (session).isEmpty()) << c.what;
        EXPECT_FLOAT_EQ (plain (session, "compressor-threshold"), c.threshold) << c.what;
        EXPECT_NEAR (plain (session, "compressor-ratio"), c.ratio, 1e-4) << c.what;
        EXPECT_EQ (plain (session, "output-oversampling"), c.oversampling) << c.what;
        EXPECT_EQ (session.getUnitSeed(), c.savedSeed ? saved.getUnitSeed() : RenderSettings::kDefaultSeed) << c.what;
    }
    EXPECT_EQ (RenderSettings::findProgram ("0"), -1);
    EXPECT_EQ (RenderSettings::findProgram ("Init"), 0);
}
} // namespace orvane::render

namespace orvane::render
{
// Switches changed on top of a program act on one another as they do on the panel: the
// master switch takes the stages with it and brings back the ones it remembered, and a
// stage switched on while the master is off switches the master on.
TEST (RenderSettings, SwitchOverridesActThroughTheMasterSwitchInterlock)
{
    const auto& ids = MasterSwitchInterlock::switchIds();
    const auto switchesOf = [&ids] (SoundSession& session) {
        std::vector<bool> on;
        for (auto* id : ids)
            on.push_back (plain (session, id) >= 0.5f);
        return on;
    };

    RenderSettings programOnly;
    programOnly.useProgram ("punchy master");
    SoundSession loaded;
    ASSERT_TRUE (programOnly.applyTo (loaded).isEmpty());
    const auto program = switchesOf (loaded);
    ASSERT_TRUE (program[0]) << "the program plays with its master switch on";
    ASSERT_TRUE (program[7]) << "and its EQ on";

    std::vector<bool> allOff (ids.size(), false);
    std::vector<bool> onlyEq (ids.size(), false);
    onlyEq[0] = onlyEq[7] = true;

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> overrides;
        std::vector<bool> expected;
        bool remembers;
    };
    const Case cases[] = {
        { "master off", { { "input-enable", "off" } }, allOff, true },
        { "master off and on again", { { "input-enable", "off" }, { "input-enable", "on" } }, program, false },
        { "a stage on under the master", { { "input-enable", "off" }, { "eq-enable", "on" } }, onlyEq, false },
    };
    for (const auto& c : cases)
    {
        RenderSettings settings;
        settings.useProgram ("punchy master");
        for (const auto& [id, text] : c.overrides)
            settings.addOverride (id, text);
        SoundSession session;
        ASSERT_TRUE (settings.applyTo (session).isEmpty()) << c.what;
        EXPECT_EQ (switchesOf (session), c.expected) << c.what;
        EXPECT_EQ (session.getInterlock().savedStagesText().isNotEmpty(), c.remembers) << c.what;
    }
}
} // namespace orvane::render
