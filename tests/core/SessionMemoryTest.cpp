/*
 * Checks the processor side of the hooks the editor uses to read and write session state: skin,
 * editor width, previous and committed parameter values, favourite slots, preset information and
 * metering. Values set through a hook are read back through the same or a sibling hook. The chosen
 * skin is also checked in the saved state XML. The preset fade flag is followed through one
 * processed block, and the metering taps are checked after blocks of a mono sine.
 */
#include "support/ProcessorFixture.h"

using namespace orvane;
using namespace orvane::test;

// The processor side of the editor's hooks, reached the way the editor reaches it.
TEST (SessionMemory, SkinHooksTakeOnlyKnownSkinsAndTheWidthAsGiven)
{
    Orvane7Processor p;
    const auto hooks = p.makeSkinHooks();
    // A fresh processor starts on the "nevy" skin.
    EXPECT_EQ (hooks.getSkin(), "nevy");
    // Skin names must match exactly: empty, wrong case, unknown, and trailing-space names all
    // leave the skin unchanged.
    for (const auto* ignored : { "", "Amok", "chrome", "nevy " })
    {
        hooks.setSkin (ignored);
        EXPECT_EQ (hooks.getSkin(), "nevy") << ignored;
    }
    hooks.setSkin ("amok");
    EXPECT_EQ (hooks.getSkin(), "amok");

    juce::MemoryBlock block;
    p.getStateInformation (block);
    // The skin is saved as the selectedSkin attribute of the XML that getStateInformation writes,
    // read back with JUCE's binary XML helper.
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()))->getStringAttribute ("selectedSkin"), "amok");

    EXPECT_EQ (hooks.getEditorWidth(), 0);
    hooks.setEditorWidth (120); // no range check on this road
    EXPECT_EQ (hooks.getEditorWidth(), 120);
    // Setting the width through this hook leaves the revision counter at zero.
    EXPECT_EQ (hooks.getEditorWidthRevision(), 0u);
}

TEST (SessionMemory, PreviousValuesFallBackToTheCurrentValue)
{
    Orvane7Processor p;
    setParameter (p, "output-gain", 2.5f);
    const auto hooks = p.makePreviousValueHooks();
    // Previous values hold the value each parameter had when the processor was built. Unknown IDs
    // read 0 for both previous and committed values.
    EXPECT_EQ (hooks.getPreviousValue ("input-gain"), 0.0f) << "filled at construction";
    EXPECT_EQ (hooks.getPreviousValue ("no-such-parameter"), 0.0f);
    EXPECT_EQ (hooks.getCommittedValue ("no-such-parameter"), 0.0f);

    hooks.setPreviousValue ("input-gain", -4.0f);
    hooks.setCommittedValue ("input-gain", 6.0f);
    EXPECT_EQ (hooks.getPreviousValue ("input-gain"), -4.0f);
    EXPECT_EQ (hooks.getCommittedValue ("input-gain"), 6.0f);

    setParameter (p, "input-gain", 1.5f);
    // The snapshot overwrites both previous and committed values with the current parameter
    // values. The hand-set -4 and 6 give way to 1.5, and output-gain reads 2.5.
    p.getSessionMemory().snapshotPreviousValues();
    EXPECT_EQ (hooks.getPreviousValue ("input-gain"), 1.5f);
    EXPECT_EQ (hooks.getCommittedValue ("input-gain"), 1.5f);
    EXPECT_EQ (hooks.getPreviousValue ("output-gain"), 2.5f);
}

TEST (SessionMemory, FavouriteSlotsHoldOnlyStatesAndOnlyFive)
{
    Orvane7Processor p;
    auto& hooks = p.getSessionMemory();

    // Indices 0, 6 and -1 are refused, leaving neither a name nor a state, so the five slots run
    // from 1 to 5.
    for (int index : { 0, 6, -1 })
    {
        hooks.storeFavouriteSlot (index, "Out of range", p.getValueTreeState().copyState());
        const auto view = hooks.getFavouriteSlot (index);
        EXPECT_FALSE (view.occupied) << index;
        EXPECT_TRUE (view.name.isEmpty()) << index;
        EXPECT_FALSE (view.state.isValid()) << index;
    }

    // A name stored with an empty tree is kept, but the slot does not count as occupied.
    hooks.storeFavouriteSlot (3, "Named only", {});
    EXPECT_FALSE (hooks.getFavouriteSlot (3).occupied);
    EXPECT_EQ (hooks.getFavouriteSlot (3).name, "Named only");

    // A tree of another type is not taken as a state.
    hooks.storeFavouriteSlot (4, "Other tree", juce::ValueTree ("SOMETHING_ELSE"));
    EXPECT_FALSE (hooks.getFavouriteSlot (4).occupied);

    // Both children are appended to the live state to check that storing a slot strips them.
    auto live = p.getValueTreeState().copyState();
    live.appendChild (juce::ValueTree ("Favourites"), nullptr);
    live.appendChild (juce::ValueTree ("OrvanePreviousValues"), nullptr);
    hooks.storeFavouriteSlot (2, "Sound", live);
    const auto view = hooks.getFavouriteSlot (2);
    EXPECT_TRUE (view.occupied);
    EXPECT_EQ (view.name, "Sound");
    EXPECT_FALSE (view.state.getChildWithName ("Favourites").isValid());
    EXPECT_FALSE (view.state.getChildWithName ("OrvanePreviousValues").isValid());
    // After stripping, the slot holds 85 children, which changes whenever the state's layout does.
    EXPECT_EQ (view.state.getNumChildren(), 85);

    // The slot keeps its own copy.
    setParameter (p, "input-gain", 9.0f);
    // The slot was stored while input-gain was 0, so it still reads 0 after the parameter moves to
    // 9.
    EXPECT_EQ (static_cast<float> (hooks.getFavouriteSlot (2).state.getChildWithProperty ("id", "input-gain")["value"]), 0.0f);

    // Clearing a slot empties its name as well as its state.
    hooks.clearFavouriteSlot (2);
    EXPECT_FALSE (hooks.getFavouriteSlot (2).occupied);
    EXPECT_TRUE (hooks.getFavouriteSlot (2).name.isEmpty());
}

TEST (SessionMemory, PresetInformationAndTheFadeRequest)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 128);
    auto& hooks = p.getSessionMemory();
    hooks.setLastPresetName ("Warm");
    hooks.setLastPresetSource ("factory");
    hooks.setPresetModified (false);
    EXPECT_EQ (hooks.getLastPresetName(), "Warm");
    EXPECT_EQ (hooks.getLastPresetSource(), "factory");
    EXPECT_FALSE (hooks.isPresetModified());

    EXPECT_FALSE (p.isPresetFadeRequested());
    // The flag stays set until a processed block takes it up.
    p.requestPresetFade();
    EXPECT_TRUE (p.isPresetFadeRequested());
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    EXPECT_FALSE (p.isPresetFadeRequested()) << "taken up by the next block";
}

TEST (SessionMemory, MeteringTapsShowWhatTheLastBlockPublished)
{
    Orvane7Processor p;
    // The processor is prepared with one channel, matching the mono buffer below.
    prepare (p, 48000.0, 256, 1);
    const auto taps = p.makeMeteringTaps();
    juce::AudioBuffer<float> b (1, 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < 20; ++k)
    {
        // Each call passes k * 256 as the start position, so the sine continues across blocks.
        fillSine (b, 1000.0, 48000.0, 0.5f, k * 256);
        p.processBlock (b, midi);
    }
    // With a mono layout the taps report no stereo, a correlation of -2 (outside the -1..1 range
    // of a real correlation) and the -120 dB floor for the right input.
    EXPECT_FALSE (taps.isStereo());
    EXPECT_EQ (taps.correlation(), -2.0f);
    // A 0.5-amplitude sine peaks at 20·log10(0.5) ≈ -6.02 dBFS.
    EXPECT_NEAR (taps.inputPeak (0), -6.02f, 0.1f);
    EXPECT_EQ (taps.inputPeak (1), -120.0f);
    EXPECT_TRUE (taps.isRunning());

    // With input-enable off, after 20 blocks the taps report not running and every gain reduction
    // reads 0.
    setParameter (p, "input-enable", 0.0f);
    for (int k = 0; k < 20; ++k)
        p.processBlock (b, midi);
    EXPECT_FALSE (taps.isRunning());
    for (const auto& reduction : { taps.subCompGainReduction, taps.hfCompGainReduction, taps.softClipGainReduction, taps.mainCompGainReduction,
                                   taps.subCompGainReductionLeft, taps.subCompGainReductionRight, taps.mainCompGainReductionLeft,
                                   taps.mainCompGainReductionRight })
        EXPECT_EQ (reduction(), 0.0f);
}
