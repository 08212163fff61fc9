/*
 * Tests how the processor saves and restores its state through getStateInformation,
 * setStateInformation and pluginstate::readBlock. Helpers in the anonymous namespace build blocks
 * from a live processor, from a ValueTree or from raw XML text, and they can patch header words in
 * place. Tests can therefore read a saved state as a tree, edit it, reframe it and restore it into
 * a fresh instance. Snapshot records everything a restore may change, so refused blocks can be
 * shown to leave a processor exactly as it was. The later tests cover sanitising of values, editor
 * attributes, previous values, favourites and compare slots, restores during playback and the
 * preset-modified mark.
 */
#include "support/StreamFixture.h"

#include "session/PluginState.h"

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace
{
// The same block a host would receive when it saves the plug-in.
juce::MemoryBlock blockOf (Orvane7Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Frames arbitrary XML the way the plug-in's state blocks are framed: a fixed 32-bit header word,
// the text's byte count, the UTF-8 text and a trailing zero byte. Malformed or hostile documents
// can then reach the parser behind a valid header.
juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters, and leaves out the trailing zero byte written
    // below.
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

// Single-line XML keeps the text compact, and the text is framed through the string overload
// above.
juce::MemoryBlock blockOf (const juce::ValueTree& tree) { return blockOf (tree.toXmlString (juce::XmlElement::TextFormat().singleLine())); }

// Decodes the processor's own block, so a test can edit the saved state as a tree before it
// reframes it with blockOf.
juce::ValueTree treeOf (Orvane7Processor& p)
{
    const auto block = blockOf (p);
    return pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
}

// Writes the lowest byte first, matching the layout JUCE's writeInt uses, so it overwrites the
// header words of blocks built above. For example, 4000 (0x00000FA0) becomes the bytes A0 0F 00
// 00.
void putLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (block.getData())[offset + i] = static_cast<juce::uint8> (value >> (8 * i));
}

void restore (Orvane7Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Plain values of every ranged parameter in the processor's order, so two instances can be
// compared element by element.
std::vector<float> plainValues (Orvane7Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

// The id must name a parameter, because the returned pointer is used without a check.
float plain (Orvane7Processor& p, const char* id)
{
    auto* param = p.getValueTreeState().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

// Everything a restore may change, to compare before and after.
struct Snapshot
{
    // Compared exactly, because a refused restore must leave each value unchanged, not merely
    // close.
    std::vector<float> values;
    std::uint64_t seed;
    juce::String skin, presetName, presetSource;
    int width;
    unsigned int widthRevision;
    bool modified;
    bool slotOccupied;
    juce::String slotName;
    float previousInputGain;

    explicit Snapshot (Orvane7Processor& p)
    {
        auto& s = p.getSessionMemory();
        values = plainValues (p);
        seed = p.getUnitSeed();
        skin = s.getSkin();
        presetName = s.getLastPresetName();
        presetSource = s.getLastPresetSource();
        width = s.getEditorWidth();
        widthRevision = s.getEditorWidthRevision();
        modified = s.isPresetModified();
        // Slot 1 and the previous input-gain value are the entries giveItAHistory sets, so these
        // are the ones a wrong restore would disturb.
        const auto slot = s.getFavouriteSlot (1);
        slotOccupied = slot.occupied;
        slotName = slot.name;
        previousInputGain = s.getPreviousValue ("input-gain");
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && seed == o.seed && skin == o.skin && presetName == o.presetName && presetSource == o.presetSource
               && width == o.width && widthRevision == o.widthRevision && modified == o.modified && slotOccupied == o.slotOccupied
               && slotName == o.slotName && previousInputGain == o.previousInputGain;
    }
};

// Moves parameters and session memory away from a fresh processor's state, so a refused restore
// that reset or overwrote them would show up in a Snapshot.
void giveItAHistory (Orvane7Processor& p)
{
    setParameter (p, "input-gain", 5.0f);
    setParameter (p, "subcomp-ratio", 6.0f);
    auto& s = p.getSessionMemory();
    s.setSkin ("amok");
    s.setEditorWidth (900);
    s.setLastPresetName ("Keep");
    s.setLastPresetSource ("user");
    s.setPresetModified (true);
    // The slot holds a copy of the state as it is at this point, with input-gain already at 5.
    s.storeFavouriteSlot (1, "First", p.getValueTreeState().copyState());
    s.setPreviousValue ("input-gain", -2.0f);
}
} // namespace

TEST (PluginState, ARoundTripThroughASecondInstanceRestoresEverythingAndSoundsTheSame)
{
    Orvane7Processor a;
    // A fixed seed makes the randomised parameter values the same on every run.
    juce::Random random (7);
    for (auto* param : a.getParameters())
        param->setValueNotifyingHost (random.nextFloat());
    // These two are set after the randomising loop so that their values are known, whatever the
    // random draw gave them.
    setParameter (a, "input-enable", 1.0f);
    setParameter (a, "output-oversampling", 1.0f);
    auto& sa = a.getSessionMemory();
    sa.setSkin ("amok");
    sa.setEditorWidth (1234);
    sa.setLastPresetName ("Bright Bus");
    sa.setLastPresetSource ("user");
    sa.setPresetModified (true);
    sa.setPreviousValue ("input-gain", -3.5f);
    sa.storeFavouriteSlot (2, "Fav Two", a.getValueTreeState().copyState());
    // An empty tree is stored on purpose: slot 5 should come back unoccupied but still carry its
    // name.
    sa.storeFavouriteSlot (5, "Nothing", {});

    Orvane7Processor b;
    restore (b, blockOf (a));

    EXPECT_EQ (plainValues (b), plainValues (a));
    EXPECT_EQ (b.getUnitSeed(), a.getUnitSeed());
    auto& sb = b.getSessionMemory();
    EXPECT_EQ (sb.getSkin(), "amok");
    EXPECT_EQ (sb.getEditorWidth(), 1234);
    // An accepted editor width brings revision 1 with it;
    // EditorAttributesAreTakenOnlyWhenTheyMakeSense shows that a refused width gives 0.
    EXPECT_EQ (sb.getEditorWidthRevision(), 1u);
    EXPECT_EQ (sb.getLastPresetName(), "Bright Bus");
    EXPECT_EQ (sb.getLastPresetSource(), "user");
    EXPECT_TRUE (sb.isPresetModified());
    EXPECT_EQ (sb.getPreviousValue ("input-gain"), -3.5f);
    // The committed value follows the restored parameter, not any value stored in the session.
    EXPECT_EQ (sb.getCommittedValue ("input-gain"), plain (b, "input-gain"));
    const auto slot2 = sb.getFavouriteSlot (2);
    EXPECT_TRUE (slot2.occupied);
    EXPECT_EQ (slot2.name, "Fav Two");
    EXPECT_TRUE (slot2.state.isEquivalentTo (sa.getFavouriteSlot (2).state));
    const auto slot5 = sb.getFavouriteSlot (5);
    EXPECT_FALSE (slot5.occupied);
    EXPECT_EQ (slot5.name, "Nothing");

    // The same tolerances: the same output, sample for sample.
    prepare (a, 44100.0, 256);
    prepare (b, 44100.0, 256);
    // Both streams use the same block size and rate, so exact equality of their outputs is a fair
    // test.
    Stream sA { a, 256, 44100.0 }, sB { b, 256, 44100.0 };
    sA.seconds (0.25);
    sB.seconds (0.25);
    EXPECT_EQ (sA.outLeft, sB.outLeft);
    EXPECT_EQ (sA.outRight, sB.outRight);

}

TEST (PluginState, BlocksThatAreNotAValidStateChangeNothing)
{
    // Builds a valid state with input-gain at -7 from a fresh processor on each call, so that
    // every case mutates its own copy.
    const auto goodTree = [] {
        Orvane7Processor other;
        setParameter (other, "input-gain", -7.0f);
        return treeOf (other);
    };
    const auto goodBlock = [&] { return blockOf (goodTree()); };

    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        // The expected reason only has to appear somewhere within the reason readBlock gives.
        const char* why; // what the debug log is told
    };
    const Case cases[] = {
        { "another plug-in's state", [] { return blockOf (juce::String ("<OtherPluginState><PARAM id=\"input-gain\" value=\"-7\"/></OtherPluginState>")); },
          "not an <ORVANE_STATE> document" },
        { "a root other than ORVANE_STATE",
          [&] {
              // Renaming only the root keeps every property and child, so the root name alone
              // causes the refusal.
              auto tree = goodTree();
              auto renamed = juce::ValueTree ("ORVANE_PRESET");
              renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
              return blockOf (renamed);
          },
          "not an <ORVANE_STATE> document" },
        { "a truncated block", [&] { auto b = goodBlock(); b.setSize (60); return b; }, "cut off" },
        { "random bytes",
          [] {
              // A random first word is expected to be refused as not being this plug-in's state
              // before any parsing starts.
              juce::MemoryBlock b (4096);
              juce::Random r (11);
              r.fillBitsRandomly (b.getData(), b.getSize());
              return b;
          },
          "not a state of this plug-in" },
        { "random bytes behind the header",
          [] {
              juce::MemoryBlock b (4096);
              juce::Random r (12);
              r.fillBitsRandomly (b.getData(), b.getSize());
              // A correct header word and a length of 4000, inside the 4096 bytes, get past the
              // framing checks and leave random text. The empty expected reason matches any
              // reason, so only the non-empty check below applies to this case.
              putLittleEndian (b, 0, 0x21324356);
              putLittleEndian (b, 4, 4000);
              return b;
          },
          "" },
        { "a negative length", [&] { auto b = goodBlock(); putLittleEndian (b, 4, static_cast<juce::uint32> (-5)); return b; }, "declares no text" },
        { "a zero length", [&] { auto b = goodBlock(); putLittleEndian (b, 4, 0); return b; }, "declares no text" },
        { "a header without text", [&] { auto b = goodBlock(); b.setSize (8); return b; }, "too short" },
        { "no data", [] { return juce::MemoryBlock(); }, "too short" },
        { "entities declared in a document type",
          [] {
              // A self-referencing entity. It must be refused because it declares a document type,
              // before any entity is expanded.
              return blockOf (juce::String ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"&a;&a;\">]>"
                                            "<ORVANE_STATE><PARAM id=\"input-gain\" value=\"&a;\"/></ORVANE_STATE>"));
          },
          "declares a document type" },
        { "nesting far deeper than a state",
          [] {
              juce::String text ("<ORVANE_STATE><PARAM id=\"input-gain\" value=\"-7\"/>");
              // 100000 levels of nesting against a limit of 32 that the reason must name.
              text << juce::String::repeatedString ("<a>", 100000) << juce::String::repeatedString ("</a>", 100000) << "</ORVANE_STATE>";
              return blockOf (text);
          },
          "nest deeper than 32" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor for each case keeps a partial restore in one case from leaking into
        // the next.
        Orvane7Processor p;
        giveItAHistory (p);
        // Preparing the processor first means a restore could request a reset fade, which the
        // check below must not see for a refused block.
        prepare (p, 48000.0, 128);
        const Snapshot before (p);
        const auto block = c.make();
        // An empty block passes a null pointer, so nothing depends on what getData returns for
        // zero bytes.
        p.setStateInformation (block.getSize() > 0 ? block.getData() : nullptr, static_cast<int> (block.getSize()));
        EXPECT_TRUE (Snapshot (p) == before);
        EXPECT_FALSE (p.isResetFadeRequested()) << "no fade for a refused block";

        juce::String why;
        // The block is decoded again through readBlock to get the reason, which
        // setStateInformation does not return.
        EXPECT_FALSE (pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()), &why).isValid());
        EXPECT_TRUE (why.contains (c.why)) << why;
        // Needed on its own because an empty expected reason would pass the contains check above
        // for any text.
        EXPECT_TRUE (why.isNotEmpty());
    }
}

TEST (PluginState, NonFiniteValuesArriveAsZeroLimitedByTheRange)
{
    Orvane7Processor source;
    auto tree = treeOf (source);
    // Non-finite values become 0 and are then limited by each range: input-gain stays at 0,
    // subcomp-ratio (1 to 12) gives 1, and eq-low-freq gives 20, its lowest value.
    tree.getChildWithProperty ("id", "input-gain").setProperty ("value", "nan", nullptr);
    tree.getChildWithProperty ("id", "subcomp-ratio").setProperty ("value", "inf", nullptr);
    tree.getChildWithProperty ("id", "eq-low-freq").setProperty ("value", "-inf", nullptr);
    // The previous-values map is sanitised the same way as the parameters.
    auto previous = tree.getChildWithName ("OrvanePreviousValues").getChildWithProperty ("id", "output-gain");
    previous.setProperty ("value", "nan", nullptr);

    Orvane7Processor p;
    // Starting from 5 shows that the 0 below was written by the restore and is not the untouched
    // default.
    setParameter (p, "input-gain", 5.0f);
    restore (p, blockOf (tree));
    EXPECT_EQ (plain (p, "input-gain"), 0.0f);
    EXPECT_EQ (plain (p, "subcomp-ratio"), 1.0f);
    EXPECT_EQ (plain (p, "eq-low-freq"), 20.0f);
    EXPECT_EQ (p.getSessionMemory().getPreviousValue ("output-gain"), 0.0f);
}

TEST (PluginState, EditorAttributesAreTakenOnlyWhenTheyMakeSense)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> edit;
        juce::String skin;
        int width;
        unsigned int revision;
        juce::String presetName;
        bool modified;
    };
    const Case cases[] = {
        { "as saved", [] (juce::ValueTree&) {}, "amok", 900, 1, "Keep", true },
        { "width 300", [] (juce::ValueTree& t) { t.setProperty ("editorWidth", 300, nullptr); }, "amok", 300, 1, "Keep", true },
        { "width 4000", [] (juce::ValueTree& t) { t.setProperty ("editorWidth", 4000, nullptr); }, "amok", 4000, 1, "Keep", true },
        { "width 299", [] (juce::ValueTree& t) { t.setProperty ("editorWidth", 299, nullptr); }, "amok", 0, 0, "Keep", true },
        { "width 4001", [] (juce::ValueTree& t) { t.setProperty ("editorWidth", 4001, nullptr); }, "amok", 0, 0, "Keep", true },
        { "no width", [] (juce::ValueTree& t) { t.removeProperty ("editorWidth", nullptr); }, "amok", 0, 0, "Keep", true },
        { "an unknown skin", [] (juce::ValueTree& t) { t.setProperty ("selectedSkin", "AMOK", nullptr); }, "nevy", 900, 1, "Keep", true },
        { "no skin", [] (juce::ValueTree& t) { t.removeProperty ("selectedSkin", nullptr); }, "nevy", 900, 1, "Keep", true },
        { "no preset name or mark",
          [] (juce::ValueTree& t) {
              t.removeProperty ("lastPresetName", nullptr);
              t.removeProperty ("presetModified", nullptr);
          },
          "amok", 900, 1, "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Orvane7Processor source;
        giveItAHistory (source);
        auto tree = treeOf (source);
        c.edit (tree);

        Orvane7Processor p;
        restore (p, blockOf (tree));
        auto& s = p.getSessionMemory();
        EXPECT_EQ (s.getSkin(), c.skin);
        EXPECT_EQ (s.getEditorWidth(), c.width);
        EXPECT_EQ (s.getEditorWidthRevision(), c.revision);
        EXPECT_EQ (s.getLastPresetName(), c.presetName);
        EXPECT_EQ (s.isPresetModified(), c.modified);
    }
}

TEST (PluginState, PreviousValuesComeFromTheStateOrElseFromTheRestoredParameters)
{
    Orvane7Processor source;
    giveItAHistory (source);
    auto tree = treeOf (source);

    // With the map present, the previous value comes from it (-2), while the committed value
    // follows the restored parameter (5).
    Orvane7Processor withMap;
    restore (withMap, blockOf (tree));
    EXPECT_EQ (withMap.getSessionMemory().getPreviousValue ("input-gain"), -2.0f);
    EXPECT_EQ (withMap.getSessionMemory().getCommittedValue ("input-gain"), 5.0f);

    // Without the map, the previous value falls back to the restored parameter value.
    tree.removeChild (tree.getChildWithName ("OrvanePreviousValues"), nullptr);
    Orvane7Processor withoutMap;
    restore (withoutMap, blockOf (tree));
    EXPECT_EQ (withoutMap.getSessionMemory().getPreviousValue ("input-gain"), 5.0f);
    EXPECT_EQ (withoutMap.getSessionMemory().getCommittedValue ("input-gain"), 5.0f);
}

TEST (PluginState, FavouritesKeepFiveSlotsThatNeverNest)
{
    Orvane7Processor source;
    setParameter (source, "input-gain", 3.0f);
    auto tree = treeOf (source);
    const auto sound = source.getValueTreeState().copyState();

    // Builds one Slot child in the saved layout; an invalid child tree leaves the slot without a
    // stored state.
    const auto slot = [] (int index, bool occupied, const juce::String& name, juce::ValueTree child) {
        juce::ValueTree s ("Slot");
        s.setProperty ("index", index, nullptr);
        s.setProperty ("occupied", occupied, nullptr);
        s.setProperty ("name", name, nullptr);
        if (child.isValid())
            s.appendChild (child, nullptr);
        return s;
    };

    // An older "Favourites" child that a restore must drop in favour of the last one.
    juce::ValueTree stale ("Favourites");
    stale.appendChild (slot (4, true, "Stale", sound.createCopy()), nullptr);
    tree.removeChild (tree.getChildWithName ("Favourites"), nullptr);
    tree.appendChild (stale, nullptr);

    // A stored state that itself carries Favourites and OrvanePreviousValues, which the restore
    // must strip so that slots never nest.
    auto nested = sound.createCopy();
    nested.appendChild (juce::ValueTree ("Favourites"), nullptr);
    nested.appendChild (juce::ValueTree ("OrvanePreviousValues"), nullptr);
    juce::ValueTree favourites ("Favourites");
    favourites.appendChild (slot (1, true, "Nested", nested), nullptr);
    // Slot 2 holds a tree that is not a state, and slot 3 holds none: both come back unoccupied,
    // but slot 2 keeps its name. Indices 6 and 0 lie outside 1 to 5 and are dropped altogether.
    favourites.appendChild (slot (2, true, "Not a state", juce::ValueTree ("SOMETHING_ELSE")), nullptr);
    favourites.appendChild (slot (3, true, "No tree", {}), nullptr);
    favourites.appendChild (slot (6, true, "Sixth", sound.createCopy()), nullptr);
    favourites.appendChild (slot (0, true, "Zeroth", sound.createCopy()), nullptr);
    tree.appendChild (favourites, nullptr);

    Orvane7Processor p;
    restore (p, blockOf (tree));
    auto& s = p.getSessionMemory();
    const auto one = s.getFavouriteSlot (1);
    EXPECT_TRUE (one.occupied);
    EXPECT_EQ (one.name, "Nested");
    EXPECT_FALSE (one.state.getChildWithName ("Favourites").isValid());
    EXPECT_FALSE (one.state.getChildWithName ("OrvanePreviousValues").isValid());
    EXPECT_FALSE (s.getFavouriteSlot (2).occupied);
    EXPECT_EQ (s.getFavouriteSlot (2).name, "Not a state");
    EXPECT_FALSE (s.getFavouriteSlot (3).occupied);
    EXPECT_FALSE (s.getFavouriteSlot (4).occupied) << "the older Favourites child is gone";
    EXPECT_FALSE (s.getFavouriteSlot (6).occupied);
    EXPECT_EQ (s.getFavouriteSlot (6).name, "");

    const auto saved = treeOf (p).getChildWithName ("Favourites");
    // A save always writes exactly five slots, whatever the restored tree held.
    EXPECT_EQ (saved.getNumChildren(), 5);

    // Storing the live state (which carries the restored favourites) in a slot, saving
    // and restoring, session after session, does not make the state grow.
    size_t firstSize = 0;
    // Each pass stores the live state, which carries the restored favourites, into slot 1 and
    // round-trips it. The size stays equal only if each nested Favourites child is stripped every
    // time.
    for (int session = 0; session < 4; ++session)
    {
        s.storeFavouriteSlot (1, "Again", p.getValueTreeState().copyState());
        const auto block = blockOf (p);
        restore (p, block);
        if (session == 0)
            firstSize = block.getSize();
        EXPECT_EQ (block.getSize(), firstSize) << "session " << session;
    }
}

TEST (PluginState, CompareSlotsTravelWithTheStateAndOlderStatesStillLoad)
{
    Orvane7Processor source;
    auto& memory = source.getSessionMemory();
    setParameter (source, "input-gain", 3.0f);
    auto sound = source.getValueTreeState().copyState();
    sound.appendChild (juce::ValueTree ("CompareSlots"), nullptr); // never nests
    memory.storeCompareSlot (0, sound);
    // The live input-gain changes to -2 after slot 0 captured 3, so the restore must apply the
    // live parameters, not a slot's.
    memory.setActiveCompareSlot (1);
    setParameter (source, "input-gain", -2.0f);
    const auto block = blockOf (source);

    Orvane7Processor restored;
    restore (restored, block);
    auto& s = restored.getSessionMemory();
    EXPECT_EQ (s.getActiveCompareSlot(), 1);
    const auto a = s.getCompareSlot (0);
    ASSERT_TRUE (a.isValid());
    EXPECT_FALSE (a.getChildWithName ("CompareSlots").isValid());
    EXPECT_FALSE (s.getCompareSlot (1).isValid());
    EXPECT_FLOAT_EQ (restored.getValueTreeState().getRawParameterValue ("input-gain")->load(), -2.0f);

    // A state from before A/B existed: it loads, with A active and both slots empty.
    auto older = treeOf (source);
    older.removeChild (older.getChildWithName ("CompareSlots"), nullptr);
    restore (restored, blockOf (older));
    EXPECT_EQ (s.getActiveCompareSlot(), 0);
    EXPECT_FALSE (s.getCompareSlot (0).isValid());
    EXPECT_FLOAT_EQ (restored.getValueTreeState().getRawParameterValue ("input-gain")->load(), -2.0f);

    // Only states fill a slot, and out-of-range slots are ignored.
    s.storeCompareSlot (1, juce::ValueTree ("SOMETHING_ELSE"));
    s.storeCompareSlot (2, sound);
    s.setActiveCompareSlot (5);
    EXPECT_FALSE (s.getCompareSlot (1).isValid());
    EXPECT_FALSE (s.getCompareSlot (2).isValid());
    EXPECT_EQ (s.getActiveCompareSlot(), 0);
}

TEST (PluginState, ARestoreWhilePlayingReachesTheChainThroughItsTransitions)
{
    Orvane7Processor source;
    setParameter (source, "output-oversampling", 3.0f); // 16x
    const auto block = blockOf (source);

    Orvane7Processor p;
    prepare (p, 48000.0, 128);
    // Runs the processor for a while first, so the restore below arrives while it is playing.
    Stream s { p, 128, 48000.0 };
    s.seconds (0.05);
    ASSERT_EQ (p.getCurrentOversamplingIndex(), 1);

    restore (p, block);
    EXPECT_EQ (p.getUnitSeed(), source.getUnitSeed());
    // The restore only records the requested factor; the current index stays where it was until
    // the audio thread acts.
    EXPECT_EQ (p.getRequestedOversamplingIndex(), 4);
    EXPECT_EQ (p.getCurrentOversamplingIndex(), 1) << "only the audio thread changes the factor";
    EXPECT_TRUE (p.isResetFadeRequested());

    bool sawTransition = false;
    // 100 blocks of 128 samples at 48 kHz, about 0.27 s, gives the transition time to finish. The
    // index is checked on every block so that it never leaves the range 1 to 4 while it moves.
    for (int k = 0; k < 100; ++k)
    {
        s.block (128);
        sawTransition = sawTransition || p.getTransitionState() != TransitionMachine::State::idle;
        ASSERT_GE (p.getCurrentOversamplingIndex(), 1);
        ASSERT_LE (p.getCurrentOversamplingIndex(), 4);
    }
    EXPECT_TRUE (sawTransition);
    EXPECT_EQ (p.getCurrentOversamplingIndex(), 4);

    // The same factor again still prepares the stages anew, behind a transition.
    restore (p, block);
    s.block (128);
    EXPECT_NE (p.getTransitionState(), TransitionMachine::State::idle);
}

TEST (PluginState, ChangesJustAfterARestoreDoNotMarkThePresetModified)
{
    Orvane7Processor source;
    const auto block = blockOf (source);
    Orvane7Processor p;
    restore (p, block);
    EXPECT_FALSE (p.isPresetModified());
    // A parameter change right after a restore must not set the modified mark.
    setParameter (p, "input-gain", 2.0f);
    EXPECT_FALSE (p.isPresetModified());
}
