/*
 * Tests the preset bar: its layout at each scale, saving, renaming, loading, the preset menu and
 * delete confirmation, favourites, parameter pills, the undo history, A/B compare and the folded
 * link pill. The fixture owns a real processor and its value tree state, a temporary preset
 * folder, a sound-switcher rig whose session memory the tests read and set directly, a
 * change-gesture relay, the bar itself and a bare window. Some tests call the bar's methods
 * directly. Others show the bar in the window, click real child components and pump the message
 * loop until the expected state appears, because dialogs, menus and deferred updates arrive
 * asynchronously.
 */
#include "session/ChangeGestureRelay.h"
#include "gui/editor/OrvaneEditor.h"
#include "gui/presetbar/PresetBar.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTestSupport.h"

#include "GuiTestSupport.h"
#include "MessageLoop.h"
#include "support/SoundSwitcherRig.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
using orvane::gui::PresetBar;
using namespace orvane::presets::testing;
using orvane::gui::testing::click;
using orvane::gui::testing::clickCentre;
using orvane::gui::testing::pump;
using orvane::gui::testing::pumpUntil;

// The user rows of every open preset menu.
std::vector<PresetBar::UserPresetItem*> openUserItems()
{
    // Collects every UserPresetItem currently showing on the desktop, so the rows of any open
    // preset menu count, whichever window holds them.
    return orvane::gui::testing::showingOnDesktop<PresetBar::UserPresetItem>();
}

// Keeps the order of the items, so a comparison with an expected StringArray also checks how the
// menu is sorted.
juce::StringArray names (const std::vector<PresetBar::UserPresetItem*>& items)
{
    juce::StringArray result;
    for (auto* item : items)
        result.add (item->getPresetName());
    return result;
}

// Searches depth-first through the whole tree, children included, and stops at the first PARAM
// node whose id property matches. An invalid tree has no type and no children, so the result for
// it is false.
bool containsParamWithId (const juce::ValueTree& tree, const juce::String& id)
{
    if (tree.hasType ("PARAM") && tree.getProperty ("id").toString() == id)
        return true;
    for (const auto& child : tree)
        if (containsParamWithId (child, id))
            return true;
    return false;
}

class PresetBarTest : public ::testing::Test
{
protected:
    // The bar's user folder is pointed into the temporary folder, so every save and listing in
    // these tests touches only that folder.
    PresetBarTest()
    {
        // Dialogs, menus and the confirmation are desktop windows.
        orvane::gui::testing::tolerateMissingWindowManager();
        bar.setUserPresetFolder (temp["user"]);
    }

    // Open menus are closed and the window is taken off the desktop first. Pumping then lets
    // pending asynchronous callbacks finish while the bar still exists. The relay is removed from
    // the processor's listeners here because members are destroyed in reverse order: the relay
    // goes before the processor, which would otherwise keep a dangling listener.
    ~PresetBarTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.removeFromDesktop();
        pump (30);
        processor.removeListener (&relay);
    }

    // Runs from the bar's member initialiser. It registers the relay on the processor, which is
    // declared earlier and therefore already built. The hook it returns hands the bar's receiver
    // to the relay, so processor gesture notifications reach the bar's history.
    orvane::PresetBarHooks barHooks()
    {
        processor.addListener (&relay);
        orvane::PresetBarHooks h;
        h.watchChangeGestures = [this] (orvane::ChangeGestureRelay::Receiver receiver) { relay.setReceiver (std::move (receiver)); };
        return h;
    }

    // A change as a control makes it: one gesture around the values it sets.
    void gesture (const juce::String& id, std::initializer_list<float> plainValues)
    {
        // Values are given in plain units and converted to the normalised range before they are
        // sent. Every value in the list falls inside one begin/end pair, which the history treats
        // as a single step.
        auto& p = parameter (state, id);
        p.beginChangeGesture();
        for (auto v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    void pressKey (const juce::KeyPress& key)
    {
        // The key goes through the window's peer, as a real key press would, and reaches whichever
        // child has focus. The peer exists only after showInWindow, and the ASSERT returns only
        // from this helper.
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (key);
    }

    // Puts the bar in a window on screen, as the editor does, for tests that need menus,
    // focus or real clicks.
    void showInWindow()
    {
        // The window is just wide enough for the bar at its scale-1 size of 1372 x 34. Focus and
        // key tests depend on the window being in the foreground, so that is asserted.
        window.setBounds (40, 40, 1388, 300);
        window.addAndMakeVisible (bar);
        bar.setBounds (8, 8, 1372, 34);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (orvane::gui::testing::makeForeground (window));
    }

    juce::Button& button (const juce::String& id)
    {
        // The cast returns null if the id names a component that is not a Button, and the jassert
        // only fires in debug builds.
        auto* found = dynamic_cast<juce::Button*> (bar.findChildWithID (id));
        jassert (found != nullptr);
        return *found;
    }

    juce::File writeUserPreset (const juce::String& name)
    {
        // Writes the current state of the value tree under the given name into the temporary user
        // folder and returns the written file.
        return orvane::presets::saveUserPreset (name, {}, state, {}, temp["user"]);
    }

    // Declaration order matters here. The state reference needs the processor, the rig needs the
    // state, the session reference needs the rig, and the bar needs the rig's switcher and the
    // relay through barHooks.
    orvane::Orvane7Processor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    TemporaryFolder temp;
    // The bar's own memory, apart from the plug-in's, so that tests read and set it directly.
    orvane::test::SoundSwitcherRig rig { state };
    orvane::SessionMemory& session = rig.session;
    orvane::ChangeGestureRelay relay;
    PresetBar bar { state, rig.switcher, barHooks() };
    juce::Component window;
};

//==============================================================================
TEST_F (PresetBarTest, RowLayoutFollowsTheScale)
{
    // Each slot gives its width and the gap before it. At scale 1 the widths and gaps add up to
    // 1352 px, which is centred in the 1372 px bar: (1372 - 1352) / 2 = 10, the row start. So name
    // sits at x 10-170, save starts at 170 + 6 = 176, and so on. At scale 2.4 every size is about
    // 2.4 times larger, rounded.
    struct Slot
    {
        const char* id;
        int width;
        int gapBefore;
    };

    const struct
    {
        float scale;
        int barWidth, barHeight;
        int rowStart;
        std::vector<Slot> row;
    } cases[] = {
        // Editor at half the canvas: the bar is 1372 x 34, the row 1352 wide, centred.
        { 1.0f, 1372, 34, 10,
          { { "name", 160, 0 }, { "save", 52, 6 }, { "saveAs", 60, 2 }, { "load", 52, 2 }, { "undo", 26, 8 },
            { "redo", 26, 2 }, { "compareA", 26, 8 }, { "compareB", 26, 2 }, { "compareCopy", 44, 2 }, { "heart", 26, 8 },
            { "slot1", 26, 2 }, { "slot2", 26, 2 }, { "slot3", 26, 2 }, { "slot4", 26, 2 }, { "slot5", 26, 2 },
            { "linkLabel", 64, 8 }, { "subcomp-link", 72, 2 }, { "hfcomp-link", 72, 2 }, { "hfsoftclip-link", 92, 2 },
            { "compressor-link", 72, 2 }, { "output-noise-enabled", 80, 14 }, { "output-mains-60hz", 92, 14 },
            { "output-termination", 84, 2 } } },
        // Editor at 1.2 x the canvas: the bar is 3293 x 82, the row 3246 wide.
        { 2.4f, 3293, 82, 23,
          { { "name", 384, 0 }, { "save", 125, 14 }, { "saveAs", 144, 5 }, { "load", 125, 5 }, { "undo", 62, 19 },
            { "redo", 62, 5 }, { "compareA", 62, 19 }, { "compareB", 62, 5 }, { "compareCopy", 106, 5 }, { "heart", 62, 19 },
            { "slot1", 62, 5 }, { "slot2", 62, 5 }, { "slot3", 62, 5 }, { "slot4", 62, 5 }, { "slot5", 62, 5 },
            { "linkLabel", 154, 19 }, { "subcomp-link", 173, 5 }, { "hfcomp-link", 173, 5 }, { "hfsoftclip-link", 221, 5 },
            { "compressor-link", 173, 5 }, { "output-noise-enabled", 192, 34 }, { "output-mains-60hz", 221, 34 },
            { "output-termination", 202, 5 } } },
    };

    for (const auto& c : cases)
    {
        bar.setScale (c.scale);
        bar.setBounds (0, 0, c.barWidth, c.barHeight);
        EXPECT_FALSE (bar.isLinkGroupFolded());

        // The vertical margin is 4 px in the 34 px bar and 10 px in the 82 px bar. That leaves
        // child heights of 26 and 62, the same as the widths of the square buttons.
        const auto margin = c.barHeight == 82 ? 10 : 4;
        auto x = c.rowStart;
        for (const auto& slot : c.row)
        {
            x += slot.gapBefore;
            const auto* child = bar.findChildWithID (slot.id);
            ASSERT_NE (child, nullptr) << slot.id;
            EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (x, margin, slot.width, c.barHeight - 2 * margin))
                << slot.id << " at scale " << c.scale;
            x += slot.width;
        }
    }
}

// The editor places the bar across its top; at every size from the minimum to the
// maximum each element of the bar lies inside the window and none overlaps another.
TEST_F (PresetBarTest, AtEveryEditorWidthTheBarFitsInsideTheWindowWithoutOverlaps)
{
    // The editor's height keeps the canvas ratio 1372 : 2776, so at width 1388 the height is 686.
    // The sweep must pass through both the folded and the full link-group layouts.
    orvane::gui::OrvaneEditor editor (processor, state, {}, {}, {}, {}, rig.switcher, nullptr);
    auto& editorBar = editor.getPresetBar();

    bool sawFolded = false, sawFull = false;
    for (const auto width : { 694, 700, 720, 750, 782, 800, 833, 870, 900, 950, 1000, 1100, 1200, 1300, 1388, 1600, 2000,
                              2776, 3000, 3470 })
    {
        editor.setSize (width, juce::roundToInt (width * 1372.0 / 2776.0));
        const auto barBounds = editorBar.getBounds();
        EXPECT_TRUE (editor.getLocalBounds().contains (barBounds)) << width;

        std::vector<juce::Component*> shown;
        for (auto* child : editorBar.getChildren())
            if (child->isVisible())
                shown.push_back (child);
        // At least 19 visible children must take part, so the overlap check cannot pass by hiding
        // most of the bar. The check compares every pair once.
        ASSERT_GE (shown.size(), 19u) << width;

        for (size_t i = 0; i < shown.size(); ++i)
        {
            const auto bounds = shown[i]->getBounds();
            EXPECT_FALSE (bounds.isEmpty()) << shown[i]->getComponentID() << " at " << width;
            EXPECT_TRUE (editorBar.getLocalBounds().contains (bounds)) << shown[i]->getComponentID() << " at " << width;
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (bounds.intersects (shown[j]->getBounds()))
                    << shown[i]->getComponentID() << " and " << shown[j]->getComponentID() << " at " << width;
        }
        (editorBar.isLinkGroupFolded() ? sawFolded : sawFull) = true;
    }
    EXPECT_TRUE (sawFolded);
    EXPECT_TRUE (sawFull);
}

// Requests outside the range are clamped to 0.6 and 2.4. A request of 1.004 that arrives right
// after 1.0 leaves the scale at 1.0, while 1.2 is applied. The cases run in order, so each one is
// measured against the scale the previous case left behind.
TEST_F (PresetBarTest, ScaleIsClampedAndIgnoresTinyMoves)
{
    bar.setBounds (0, 0, 1372, 34);
    const struct
    {
        float requested;
        float expected;
    } cases[] = { { 3.0f, 2.4f }, { 0.1f, 0.6f }, { 1.0f, 1.0f }, { 1.004f, 1.0f }, { 1.2f, 1.2f } };

    for (const auto& c : cases)
    {
        bar.setScale (c.requested);
        EXPECT_FLOAT_EQ (bar.getScale(), c.expected) << c.requested;
    }
}

//==============================================================================
TEST_F (PresetBarTest, SaveWithAPlaceholderNameAsksForANameInstead)
{
    // Each placeholder name, including an empty one, opens the Save As dialog instead of writing a
    // file. Dismissing the dialog with result 0 still leaves the folder empty. The dialog closes
    // asynchronously, which is why the test pumps until it is gone.
    for (const auto* placeholder : { "Default", "Init", "" })
    {
        session.setLastPresetName (placeholder);
        bar.handleSavePressed();

        ASSERT_NE (bar.getSaveAsWindow(), nullptr) << placeholder;
        EXPECT_TRUE (orvane::presets::listPresetFolder (temp["user"]).isEmpty()) << placeholder;

        bar.getSaveAsWindow()->exitModalState (0);
        EXPECT_TRUE (pumpUntil ([this] { return bar.getSaveAsWindow() == nullptr; })) << placeholder;
        EXPECT_TRUE (orvane::presets::listPresetFolder (temp["user"]).isEmpty()) << placeholder;
    }
}

TEST_F (PresetBarTest, SaveAsWritesTheTypedNameAndSaveOverwritesIt)
{
    // The typed name is trimmed of surrounding spaces before it becomes the file name and the
    // session name. A successful save sets the source to "user" and clears the modified mark.
    session.setLastPresetName ("Default");
    session.setPresetModified (true);
    bar.handleSaveAsPressed();
    auto* dialog = bar.getSaveAsWindow();
    ASSERT_NE (dialog, nullptr);

    // A second press only brings the open dialog forward.
    bar.handleSaveAsPressed();
    EXPECT_EQ (bar.getSaveAsWindow(), dialog);

    dialog->getTextEditor ("name")->setText ("  Bright Master ");
    dialog->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([this] { return bar.getSaveAsWindow() == nullptr; }));

    const auto file = temp["user/Bright Master.orv7preset"];
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (session.getLastPresetName(), "Bright Master");
    EXPECT_EQ (session.getLastPresetSource(), "user");
    EXPECT_FALSE (session.isPresetModified());

    // "Save" under a real name writes straight away.
    setPlain (state, "input-gain", 4.0f);
    session.setPresetModified (true);
    bar.handleSavePressed();
    EXPECT_EQ (bar.getSaveAsWindow(), nullptr);
    EXPECT_FALSE (session.isPresetModified());
    // The text check matches only the start of the value attribute, so any number formatting that
    // begins with 4 passes.
    EXPECT_TRUE (file.loadFileAsString().contains ("\"input-gain\" value=\"4"));
}

TEST_F (PresetBarTest, AFailedSaveIsShownAndChangesNothing)
{
    // A regular file where the folder should be: nothing can be written below it.
    temp["blocker"].replaceWithText ("not a folder");
    bar.setUserPresetFolder (temp["blocker/presets"]);
    session.setLastPresetName ("Keeper");
    session.setLastPresetSource ("factory");
    session.setPresetModified (true);

    bar.handleSavePressed();

    EXPECT_TRUE (bar.getStatusMessage().contains ("Keeper"));
    EXPECT_EQ (session.getLastPresetSource(), "factory");
    EXPECT_TRUE (session.isPresetModified());
    EXPECT_FALSE (temp["blocker/presets"].exists());
}

//==============================================================================
TEST_F (PresetBarTest, InlineRenameKeepsBlankNamesAndMarksNewOnesModified)
{
    showInWindow();

    // Text that is blank or only whitespace, committed with Return, keeps the old name without
    // marking it modified. Escape throws the edit away. Return with a real name stores it trimmed
    // and sets the modified mark. Each case starts again from "Warm Glue", unmodified.
    const struct
    {
        const char* typed;
        juce::KeyPress key;
        const char* expectedName;
        bool expectedModified;
    } cases[] = {
        { "      ", juce::KeyPress (juce::KeyPress::returnKey), "Warm Glue", false },
        { "", juce::KeyPress (juce::KeyPress::returnKey), "Warm Glue", false },
        { "  Loud Master  ", juce::KeyPress (juce::KeyPress::escapeKey), "Warm Glue", false },
        { "  Loud Master  ", juce::KeyPress (juce::KeyPress::returnKey), "Loud Master", true },
    };

    for (const auto& c : cases)
    {
        session.setLastPresetName ("Warm Glue");
        session.setPresetModified (false);

        bar.beginInlineRename();
        auto* editor = bar.getRenameEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "Warm Glue");

        editor->setText (c.typed);
        editor->keyPressed (c.key);
        ASSERT_TRUE (pumpUntil ([this] { return ! bar.isRenaming(); })) << c.typed;

        EXPECT_EQ (bar.getRenameEditor(), nullptr);
        EXPECT_EQ (session.getLastPresetName(), c.expectedName) << '"' << c.typed << '"';
        EXPECT_EQ (session.isPresetModified(), c.expectedModified) << '"' << c.typed << '"';
    }

    // After the last case the session is modified, so the displayed name ends in " *".
    EXPECT_EQ (bar.displayedPresetName(), "Loud Master *");
}

TEST_F (PresetBarTest, DoubleClickOnTheNameRenamesEvenThoughTheFirstClickOpensTheMenu)
{
    showInWindow();
    session.setLastPresetName ("Warm Glue");

    // The first click opens the preset menu, and the pump gives it time to appear. The second
    // click then has to both start the rename and close the menu.
    auto& panel = *bar.findChildWithID ("name");
    clickCentre (panel);
    pump (50);
    ASSERT_TRUE (bar.isPresetPopupOpen());
    clickCentre (panel);

    ASSERT_TRUE (pumpUntil ([this] { return bar.isRenaming(); }));
    EXPECT_TRUE (pumpUntil ([this] { return ! bar.isPresetPopupOpen(); }));
}

//==============================================================================
TEST_F (PresetBarTest, FavouritesStoreASoundAndRecallItUnderTheCurrentOversampling)
{
    showInWindow();

    // Session memory that the live tree carries after a restore must not end up in a favourite.
    state.state.appendChild (juce::ValueTree ("Favourites"), nullptr);
    state.state.appendChild (juce::ValueTree ("OrvanePreviousValues"), nullptr);

    const struct
    {
        const char* presetName;
        int slot;
        const char* expectedSlotName;
    } cases[] = {
        { "", 3, "Favourite 3" },
        { "Warm Glue", 5, "Warm Glue" },
    };

    for (const auto& c : cases)
    {
        session.setLastPresetName (c.presetName);
        setPlain (state, "input-gain", 2.5f);
        setPlain (state, "output-oversampling", 1.0f);

        clickCentre (button ("heart"));
        ASSERT_TRUE (pumpUntil ([this] { return bar.isInStoreMode(); }));
        clickCentre (button ("slot" + juce::String (c.slot)));
        ASSERT_TRUE (pumpUntil ([this] { return ! bar.isInStoreMode(); }));

        const auto& stored = session.getFavouriteSlot (c.slot);
        EXPECT_TRUE (stored.occupied);
        EXPECT_EQ (stored.name, c.expectedSlotName);
        // The oversampling choice is left out of the stored state, so a later recall cannot change
        // it.
        EXPECT_FALSE (containsParamWithId (stored.state, "output-oversampling"));
        EXPECT_TRUE (containsParamWithId (stored.state, "input-gain"));
        EXPECT_FALSE (stored.state.getChildWithName ("Favourites").isValid());
        EXPECT_FALSE (stored.state.getChildWithName ("OrvanePreviousValues").isValid());

        // Move on, then recall: the sound comes back, the oversampling choice stays.
        setPlain (state, "input-gain", -6.0f);
        setPlain (state, "output-oversampling", 3.0f);
        // The rig counts fade requests. A recall must ask for at least one fade, while recalling
        // an empty slot must ask for none.
        const auto fadesBefore = rig.fadeRequests;
        clickCentre (button ("slot" + juce::String (c.slot)));
        ASSERT_TRUE (pumpUntil ([this] { return plain (state, "input-gain") > 2.0f; }));

        EXPECT_FLOAT_EQ (plain (state, "input-gain"), 2.5f);
        EXPECT_FLOAT_EQ (plain (state, "output-oversampling"), 3.0f);
        EXPECT_GT (rig.fadeRequests, fadesBefore);
        EXPECT_EQ (session.getLastPresetName(), c.presetName); // a recall keeps the name shown ...
        EXPECT_TRUE (session.isPresetModified());          // ... but marks it as no longer what sounds
        // This pump waits longer than the delayed reset that follows a load, to show that a recall
        // never schedules one.
        pump (400);
        EXPECT_TRUE (session.isPresetModified()) << "no delayed reset clears the mark";
    }
}

TEST_F (PresetBarTest, StoreModeEndsOnAPressElsewhereAndEmptySlotsIgnoreRecall)
{
    showInWindow();

    clickCentre (button ("heart"));
    ASSERT_TRUE (pumpUntil ([this] { return bar.isInStoreMode(); }));
    EXPECT_TRUE (pumpUntil ([this] { return bar.getPulsePhase() > 0.0; }));

    // A press on the empty part of the window, outside the bar.
    click (window, { 600, 200 });
    EXPECT_FALSE (bar.isInStoreMode());

    // The heart switches store mode off again.
    clickCentre (button ("heart"));
    ASSERT_TRUE (pumpUntil ([this] { return bar.isInStoreMode(); }));
    clickCentre (button ("heart"));
    ASSERT_TRUE (pumpUntil ([this] { return ! bar.isInStoreMode(); }));

    // Recalling an empty slot, or one that lost its tree, changes nothing.
    session.storeFavouriteSlot (2, "Broken", juce::ValueTree());
    setPlain (state, "input-gain", 1.5f);
    bar.loadFavourite (1);
    bar.loadFavourite (2);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 1.5f);
    EXPECT_EQ (rig.fadeRequests, 0);
}

//==============================================================================
TEST_F (PresetBarTest, LoadsNameTheirSourceAndClearTheModifiedMarkAfterTheChangesSettle)
{
    setPlain (state, "input-gain", 3.0f);
    const auto saved = writeUserPreset ("Night Drive");
    ASSERT_TRUE (saved.existsAsFile());

    setPlain (state, "input-gain", -2.0f);
    setPlain (state, "output-oversampling", 2.0f);
    session.setPresetModified (true);
    // This previous value is set so the test can see it replaced by the value the preset loads.
    session.setPreviousValue ("input-gain", 9.0f);

    bar.loadUserPreset (saved);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 3.0f);
    // The preset file holds whatever oversampling value was current when it was written, yet the
    // live value 2 stays after the load.
    EXPECT_FLOAT_EQ (plain (state, "output-oversampling"), 2.0f);
    EXPECT_EQ (session.getLastPresetName(), "Night Drive");
    EXPECT_EQ (session.getLastPresetSource(), "user");
    EXPECT_FLOAT_EQ (session.getPreviousValue ("input-gain"), 3.0f) << "previous values start from the loaded sound";

    // A parameter change arriving late from the load marks the preset modified; the
    // delayed reset clears it again.
    session.setPresetModified (true);
    EXPECT_TRUE (pumpUntil ([this] { return ! session.isPresetModified(); }));

    const auto& programs = orvane::presets::programList();
    ASSERT_FALSE (programs.empty());
    bar.loadFactoryPreset (0, programs[0].name);
    EXPECT_EQ (session.getLastPresetName(), programs[0].name);
    EXPECT_EQ (session.getLastPresetSource(), "factory");
    EXPECT_FLOAT_EQ (plain (state, "output-oversampling"), 2.0f);

    // A file that does not load leaves name and source alone.
    temp["user/broken.orv7preset"].replaceWithText ("<notAPreset/>");
    bar.loadUserPreset (temp["user/broken.orv7preset"]);
    EXPECT_EQ (session.getLastPresetName(), programs[0].name);
    EXPECT_EQ (session.getLastPresetSource(), "factory");
}

TEST_F (PresetBarTest, MenuListsUserPresetsFirstThenFactoryPrograms)
{
    writeUserPreset ("beta");
    writeUserPreset ("Alpha");
    // The files were written as "beta" and then "Alpha", but the list shows "Alpha" first, so user
    // names are sorted without regard to case and not by the order they were written. The factory
    // programs come before them in the list.
    bar.rebuildPresetList();

    const auto& list = bar.getPresetList();
    const auto& programs = orvane::presets::programList();
    ASSERT_EQ (list.size(), programs.size() + 2);

    // The list keeps the program order then the user files; the menu shows user presets first.
    EXPECT_TRUE (list.front().factory);
    EXPECT_EQ (list[programs.size()].name, "Alpha");
    EXPECT_EQ (list[programs.size() + 1].name, "beta");

    showInWindow();
    session.setLastPresetName ("beta");
    session.setLastPresetSource ("user");
    bar.showPresetPopup();
    ASSERT_TRUE (pumpUntil ([] { return openUserItems().size() == 2; }));
    EXPECT_EQ (names (openUserItems()), juce::StringArray ({ "Alpha", "beta" }));

    // Picking a row (away from its delete cross) loads it.
    auto* alpha = openUserItems().front();
    // The release is at x = 4, at the left end of the row and away from its delete area, so it
    // loads the preset instead of asking to delete it.
    alpha->releasedAt ({ 4, alpha->getHeight() / 2 });
    ASSERT_TRUE (pumpUntil ([this] { return session.getLastPresetName() == "Alpha"; }));
    EXPECT_TRUE (pumpUntil ([this] { return ! bar.isPresetPopupOpen(); }));
}

TEST_F (PresetBarTest, DeletingAUserPresetFromTheMenuRemovesTheFileAndReopensTheMenuWithoutIt)
{
    const auto alpha = writeUserPreset ("Alpha");
    const auto beta = writeUserPreset ("Beta");
    showInWindow();

    clickCentre (*bar.findChildWithID ("name"));
    ASSERT_TRUE (pumpUntil ([] { return openUserItems().size() == 2; }));

    auto* row = openUserItems().front();
    ASSERT_EQ (row->getPresetName(), "Alpha");
    // The click in the row's delete area opens the confirmation only. The file must survive until
    // "Yes" is pressed.
    click (*row, row->getDeleteArea().getCentre());

    auto* confirmation = bar.getDeleteConfirmation();
    ASSERT_NE (confirmation, nullptr);
    EXPECT_EQ (confirmation->getFile(), alpha);
    EXPECT_TRUE (alpha.existsAsFile()); // nothing is removed before "Yes"

    clickCentre (confirmation->getYesButton());

    EXPECT_FALSE (alpha.existsAsFile());
    EXPECT_TRUE (beta.existsAsFile());
    EXPECT_EQ (bar.getDeleteConfirmation(), nullptr);
    // After a deletion the menu opens again, and its rows no longer include the deleted preset.
    ASSERT_TRUE (pumpUntil ([] { return names (openUserItems()) == juce::StringArray ({ "Beta" }); }));
    EXPECT_TRUE (bar.isPresetPopupOpen());
}

TEST_F (PresetBarTest, AnsweringNoKeepsThePreset)
{
    const auto alpha = writeUserPreset ("Alpha");
    showInWindow();
    bar.showDeleteConfirmation (alpha, { 200, 200, 22, 24 });
    ASSERT_NE (bar.getDeleteConfirmation(), nullptr);

    clickCentre (bar.getDeleteConfirmation()->getNoButton());
    EXPECT_EQ (bar.getDeleteConfirmation(), nullptr);
    EXPECT_TRUE (alpha.existsAsFile());
}

TEST_F (PresetBarTest, ConfirmationStaysInsideTheDisplay)
{
    // The confirmation is 240 x 76 at scale 1, right-aligned to the delete area and placed 4 px
    // below it, then kept at least 4 px inside the user area. For example, the area at (600, 300,
    // 22, 24) ends at x = 622, so x = 622 - 240 = 382 and y = 300 + 24 + 4 = 328. At (1270, 990)
    // the box is pulled back to x = 1280 - 4 - 240 = 1036 and y = 30 + 994 - 4 - 76 = 944. At
    // scale 0.6 it would be about 144 x 46, so the 200 x 60 minimum applies.
    const juce::Rectangle<int> userArea (0, 30, 1280, 994);
    const struct
    {
        juce::Rectangle<int> deleteArea;
        float scale;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 600, 300, 22, 24 }, 1.0f, { 382, 328, 240, 76 } },  // right-aligned, 4 below
        { { 0, 40, 22, 24 }, 1.0f, { 4, 68, 240, 76 } },        // pushed in from the left edge
        { { 1270, 990, 22, 24 }, 1.0f, { 1036, 944, 240, 76 } }, // pulled up from the bottom right
        { { 600, 300, 22, 24 }, 0.6f, { 422, 328, 200, 60 } },   // never smaller than 200 x 60
    };

    for (const auto& c : cases)
    {
        const auto bounds = PresetBar::deleteConfirmationBounds (c.deleteArea, c.scale, userArea);
        EXPECT_EQ (bounds, c.expected) << c.deleteArea.toString();
        EXPECT_TRUE (userArea.reduced (4).contains (bounds));
    }
}

//==============================================================================
TEST_F (PresetBarTest, PillsDriveAndFollowTheirParameters)
{
    showInWindow();

    const struct
    {
        const char* id;
    } toggles[] = { { "output-noise-enabled" }, { "subcomp-link" }, { "hfcomp-link" }, { "hfsoftclip-link" },
                    { "compressor-link" }, { "output-mains-60hz" } };

    // Each pill must flip its parameter through the host state and also show the new state in its
    // toggle.
    for (const auto& t : toggles)
    {
        const auto before = plain (state, t.id) > 0.5f;
        clickCentre (button (t.id));
        EXPECT_TRUE (pumpUntil ([&] { return (plain (state, t.id) > 0.5f) != before; })) << t.id;
        EXPECT_EQ (button (t.id).getToggleState(), ! before) << t.id;
    }

    // The termination pill steps 600 -> 150 -> OPEN -> 600.
    auto& termination = dynamic_cast<PresetBar::ChoicePill&> (button ("output-termination"));
    // Each click moves the choice index one step forward, 0 -> 1 -> 2, and from the last index
    // back to 0.
    for (const auto expected : { 1, 2, 0 })
    {
        clickCentre (termination);
        EXPECT_TRUE (pumpUntil ([&] { return juce::roundToInt (plain (state, "output-termination")) == expected; }));
        EXPECT_EQ (termination.getChoiceIndex(), expected);
    }

    // A change made elsewhere shows on the pill.
    setPlain (state, "output-termination", 2.0f);
    EXPECT_EQ (termination.getChoiceIndex(), 2);
}
//==============================================================================
TEST_F (PresetBarTest, SaveAfterARenameWritesTheNewNameAndLeavesTheOldPresetAlone)
{
    showInWindow();
    setPlain (state, "input-gain", 1.0f);
    const auto original = writeUserPreset ("Warm Glue");
    const auto originalText = original.loadFileAsString();
    session.setLastPresetName ("Warm Glue");
    session.setLastPresetSource ("user");

    setPlain (state, "input-gain", 5.0f);
    bar.beginInlineRename();
    ASSERT_NE (bar.getRenameEditor(), nullptr);
    bar.getRenameEditor()->setText ("Warm Glue Loud");

    // The click on "Save" takes the focus from the rename field first.
    clickCentre (button ("save"));
    const auto renamed = temp["user/Warm Glue Loud.orv7preset"];
    ASSERT_TRUE (pumpUntil ([&] { return renamed.existsAsFile(); }));

    EXPECT_EQ (original.loadFileAsString(), originalText);
    EXPECT_TRUE (renamed.loadFileAsString().contains ("\"input-gain\" value=\"5"));
    EXPECT_EQ (session.getLastPresetName(), "Warm Glue Loud");
    EXPECT_EQ (session.getLastPresetSource(), "user");
    EXPECT_FALSE (session.isPresetModified());
}

TEST_F (PresetBarTest, ReplacingAnotherPresetsFileNeedsTheUsersYes)
{
    setPlain (state, "input-gain", 1.0f);
    const auto other = writeUserPreset ("Other");
    const auto otherText = other.loadFileAsString();

    // Three routes all end on the existing file "Other". Each route is run once with the answer 0
    // and once with the answer 1, and the file is restored before each run. No route may write
    // before the user answers.
    const struct
    {
        const char* what;
        std::function<void (PresetBar&, orvane::SessionMemory&)> start;
    } cases[] = {
        { "Save after a rename onto another preset's name",
          [] (PresetBar& b, orvane::SessionMemory& m)
          {
              m.setLastPresetName ("Mine");
              m.setLastPresetSource ("user");
              b.beginInlineRename();
              b.getRenameEditor()->setText ("Other");
              b.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
              b.handleSavePressed();
          } },
        { "Save of a factory preset's name that a user file already has",
          [] (PresetBar& b, orvane::SessionMemory& m)
          {
              m.setLastPresetName ("Other");
              m.setLastPresetSource ("factory");
              b.handleSavePressed();
          } },
        { "Save As with a name that cleans up to an existing file",
          [] (PresetBar& b, orvane::SessionMemory& m)
          {
              m.setLastPresetName ("Mine");
              b.handleSaveAsPressed();
              b.getSaveAsWindow()->getTextEditor ("name")->setText (" Other ");
              b.getSaveAsWindow()->exitModalState (1);
          } },
    };

    for (const auto answer : { 0, 1 })
    {
        for (const auto& c : cases)
        {
            other.replaceWithText (otherText);
            setPlain (state, "input-gain", 6.0f);
            c.start (bar, session);

            ASSERT_TRUE (pumpUntil ([this] { return bar.getReplaceWindow() != nullptr; })) << c.what;
            EXPECT_EQ (other.loadFileAsString(), otherText) << c.what << ": nothing is written before the answer";

            bar.getReplaceWindow()->exitModalState (answer);
            ASSERT_TRUE (pumpUntil ([this] { return bar.getReplaceWindow() == nullptr; })) << c.what;
            if (answer == 1)
                EXPECT_TRUE (other.loadFileAsString().contains ("\"input-gain\" value=\"6")) << c.what;
            else
                EXPECT_EQ (other.loadFileAsString(), otherText) << c.what;
        }
    }
    // Every route writes only to "Other", so at the end the folder still holds that single file.
    EXPECT_EQ (orvane::presets::listPresetFolder (temp["user"]).size(), 1);
}

TEST_F (PresetBarTest, AFavouriteSlotCanBeEmptiedFromItsMenu)
{
    showInWindow();
    // Storing with the default session name gives the slot the name "Favourite 3", so its title
    // repeats the number.
    bar.storeFavourite (3);
    ASSERT_TRUE (session.getFavouriteSlot (3).occupied);
    bar.refreshControlStates();
    EXPECT_EQ (button ("slot3").getTitle(), "Favourite 3: Favourite 3");

    // From the keyboard: Delete on the focused slot opens its menu; the last item empties it.
    button ("slot3").grabKeyboardFocus();
    // Delete opens the slot's menu. Up then moves to the menu's last item, and Return picks it,
    // which empties the slot.
    pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    pressKey (juce::KeyPress (juce::KeyPress::upKey));
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this] { return ! session.getFavouriteSlot (3).occupied; }));

    bar.refreshControlStates();
    EXPECT_EQ (button ("slot3").getTitle(), "Favourite 3 (empty)");
}

//==============================================================================
TEST_F (PresetBarTest, ButtonsAndPillsSayWhatTheyDoAndTheirState)
{
    setPlain (state, "output-mains-60hz", 0.0f);
    setPlain (state, "output-termination", 0.0f);
    setPlain (state, "output-noise-enabled", 1.0f);
    setPlain (state, "subcomp-link", 1.0f);
    bar.refreshControlStates();

    // Each title must also be the tooltip. Each control must accept keyboard focus unless it is
    // disabled, which at this point applies only to undo and redo.
    const std::pair<const char*, const char*> titles[] = {
        { "save", "Save preset" },
        { "saveAs", "Save preset as" },
        { "load", "Load preset from file" },
        { "undo", "Undo" },
        { "redo", "Redo" },
        { "compareA", "Settings A (active)" },
        { "compareB", "Switch to settings B" },
        { "compareCopy", "Copy A to B" },
        { "heart", "Store favourite" },
        { "slot1", "Favourite 1 (empty)" },
        { "output-noise-enabled", "Noise on" },
        { "subcomp-link", "Sub compressor stereo link on" },
        { "output-mains-60hz", "Mains 50 Hz" },
        { "output-termination", "Output termination 600 ohm" },
    };
    for (const auto& [id, title] : titles)
    {
        auto& b = button (id);
        EXPECT_EQ (b.getTitle(), title) << id;
        EXPECT_EQ (b.getTooltip(), title) << id;
        EXPECT_TRUE (b.getWantsKeyboardFocus() || ! b.isEnabled()) << id; // undo and redo wait for a step
    }
    // The name panel's title shows the session's starting preset name. After a change, it gains "
    // *" while the preset is marked modified.
    EXPECT_EQ (bar.findChildWithID ("name")->getTitle(), "Preset: Default");

    // The titles follow the state, whoever changes it.
    setPlain (state, "output-mains-60hz", 1.0f);
    setPlain (state, "output-termination", 2.0f);
    session.setLastPresetName ("Warm Glue");
    session.setPresetModified (true);
    bar.refreshControlStates();
    EXPECT_EQ (button ("output-mains-60hz").getTitle(), "Mains 60 Hz");
    EXPECT_EQ (button ("output-termination").getTitle(), "Output termination open");
    EXPECT_EQ (bar.findChildWithID ("name")->getTitle(), "Preset: Warm Glue *");
}

TEST_F (PresetBarTest, KeyboardReachesEveryControlLeftToRightAndEscapeCloses)
{
    showInWindow();

    // Focus order: the name, then each button and pill in the order they are drawn.
    juce::KeyboardFocusTraverser traverser;
    // The traverser must visit the children from left to right with strictly increasing x. It
    // starts at the name panel and ends at the termination pill, 20 controls in all.
    const auto order = traverser.getAllComponents (&bar);
    std::vector<juce::String> ids;
    int lastX = -1;
    for (auto* c : order)
    {
        EXPECT_GT (c->getX(), lastX) << c->getComponentID();
        lastX = c->getX();
        ids.push_back (c->getComponentID());
    }
    ASSERT_FALSE (ids.empty());
    EXPECT_EQ (ids.front(), "name");
    EXPECT_EQ (ids.back(), "output-termination");
    EXPECT_EQ (ids.size(), 20u); // undo and redo are disabled with nothing to undo

    // Return on the name opens the menu, Escape closes it.
    bar.findChildWithID ("name")->grabKeyboardFocus();
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([this] { return bar.isPresetPopupOpen(); }));
    // The pump lets the menu finish opening, so the Escape key goes to the open menu.
    pump (50);
    pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([this] { return ! bar.isPresetPopupOpen(); }));

    // Escape answers the delete confirmation with "No".
    const auto alpha = writeUserPreset ("Alpha");
    bar.showDeleteConfirmation (alpha, { 200, 200, 22, 24 });
    ASSERT_NE (bar.getDeleteConfirmation(), nullptr);
    auto* confirmationPeer = bar.getDeleteConfirmation()->getPeer();
    ASSERT_NE (confirmationPeer, nullptr);
    // Escape is sent to the confirmation's own peer, because the confirmation is a separate
    // desktop window. The file must still exist afterwards.
    confirmationPeer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (bar.getDeleteConfirmation(), nullptr);
    EXPECT_TRUE (alpha.existsAsFile());

    // A pill toggles from the keyboard too.
    const auto before = plain (state, "output-noise-enabled") > 0.5f;
    button ("output-noise-enabled").grabKeyboardFocus();
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return (plain (state, "output-noise-enabled") > 0.5f) != before; }));
}

//==============================================================================
TEST_F (PresetBarTest, UndoAndRedoTakeBackGesturesLoadsAndRecallsOneStepEach)
{
    showInWindow();
    auto& history = bar.getHistory();
    setPlain (state, "input-gain", 0.0f); // a host-style change, no gesture: not recorded
    EXPECT_FALSE (history.canUndo());

    // A drag is one step however many values it passes; two overlapping gestures are one too.
    gesture ("input-gain", { 1.0f, 2.0f, 3.0f });
    auto& drive = parameter (state, "inputtransformer-drive");
    const auto driveBefore = plain (state, "inputtransformer-drive");
    drive.beginChangeGesture();
    gesture ("input-gain", { 4.0f });
    drive.setValueNotifyingHost (drive.convertTo0to1 (120.0f));
    drive.endChangeGesture();

    bar.undo();
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 3.0f);
    EXPECT_FLOAT_EQ (plain (state, "inputtransformer-drive"), driveBefore);
    bar.undo();
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 0.0f);
    EXPECT_FALSE (history.canUndo());
    bar.redo();
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 3.0f);

    // A preset load is one step that also gives back the name and the modified mark.
    session.setLastPresetName ("Before");
    session.setLastPresetSource ("user");
    session.setPresetModified (true);
    // Loading a preset is one step that records the name, the source and the modified mark. Undo
    // restores "Before", "user" and the mark, and redo brings back "Init" without the mark.
    bar.loadFactoryPreset (0, "Init");
    EXPECT_EQ (session.getLastPresetName(), "Init");
    const auto gainAfterLoad = plain (state, "input-gain");
    bar.undo();
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 3.0f);
    EXPECT_EQ (session.getLastPresetName(), "Before");
    EXPECT_EQ (session.getLastPresetSource(), "user");
    EXPECT_TRUE (session.isPresetModified());
    bar.redo();
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), gainAfterLoad);
    EXPECT_EQ (session.getLastPresetName(), "Init");
    EXPECT_FALSE (session.isPresetModified());

    // A favourite recall is a step as well; Ctrl+Z and Ctrl+Shift+Z work anywhere in the window.
    setPlain (state, "input-gain", -5.0f);
    bar.storeFavourite (2);
    gesture ("input-gain", { 7.0f });
    bar.loadFavourite (2);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), -5.0f);
    pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 7.0f);
    pressKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), -5.0f);

    // And the buttons.
    bar.refreshControlStates();
    // The undo button's title names the step it would take back.
    EXPECT_EQ (button ("undo").getTitle(), "Undo Recall favourite 2");
    clickCentre (button ("undo"));
    EXPECT_TRUE (pumpUntil ([this] { return plain (state, "input-gain") == 7.0f; }));
}

TEST_F (PresetBarTest, CompareSlotsSwitchCopyAndUndoWithoutTheOversamplingChoice)
{
    showInWindow();
    setPlain (state, "input-gain", 2.0f);
    setPlain (state, "output-oversampling", 1.0f);

    // B was never used: it starts as a copy of A, so nothing changes.
    clickCentre (button ("compareB"));
    ASSERT_TRUE (pumpUntil ([this] { return session.getActiveCompareSlot() == 1; }));
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 2.0f);
    ASSERT_TRUE (session.getCompareSlot (0).isValid());
    EXPECT_FALSE (containsParamWithId (session.getCompareSlot (0), "output-oversampling"));

    // Work on B, then go back to A: A's settings return with A's own preset memory, B
    // keeps its own, and the listener's oversampling choice stays.
    gesture ("input-gain", { -4.0f });
    setPlain (state, "output-oversampling", 3.0f);
    session.setLastPresetName ("B's name");
    session.setPresetModified (true);
    // Switching back restores A's parameters and also A's own preset name and modified mark: an
    // empty name, unmarked. The oversampling value 3 set while on B stays in place.
    clickCentre (button ("compareA"));
    ASSERT_TRUE (pumpUntil ([this] { return session.getActiveCompareSlot() == 0; }));
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 2.0f);
    EXPECT_FLOAT_EQ (plain (state, "output-oversampling"), 3.0f);
    EXPECT_EQ (session.getLastPresetName(), "");
    EXPECT_FALSE (session.isPresetModified());

    // Copy A to B, then undo the copy: B holds -4 dB again.
    bar.copyToOtherCompareSlot();
    bar.selectCompareSlot (1);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 2.0f);
    bar.undo(); // the switch
    bar.undo(); // the copy
    EXPECT_EQ (session.getActiveCompareSlot(), 0);
    bar.selectCompareSlot (1);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), -4.0f);

    // Undoing a switch switches back.
    bar.undo();
    EXPECT_EQ (session.getActiveCompareSlot(), 0);
    EXPECT_FLOAT_EQ (plain (state, "input-gain"), 2.0f);
    bar.refreshControlStates();
    EXPECT_EQ (button ("compareA").getTitle(), "Settings A (active)");
    EXPECT_EQ (button ("compareCopy").getTitle(), "Copy A to B");
}

TEST_F (PresetBarTest, InANarrowWindowTheLinkPillsFoldIntoOneThatOpensTheirMenu)
{
    showInWindow();
    bar.setScale (0.6f);
    // At scale 0.6 and 686 px wide, the four link pills no longer fit. One "linkMenu" pill
    // replaces them and reports how many of the four are on.
    bar.setBounds (8, 8, 686, 28); // the bar of the narrowest editor
    ASSERT_TRUE (bar.isLinkGroupFolded());
    auto& folded = button ("linkMenu");
    EXPECT_TRUE (folded.isVisible());
    EXPECT_FALSE (button ("subcomp-link").isVisible());

    for (const auto& [id, on] : { std::pair<const char*, float> { "subcomp-link", 1.0f }, { "hfcomp-link", 1.0f },
                                  { "hfsoftclip-link", 1.0f }, { "compressor-link", 0.0f } })
        setPlain (state, id, on);
    bar.refreshControlStates();
    EXPECT_EQ (folded.getTitle(), "Stereo links: 3 of 4 on");

    // From the keyboard: the pill opens the menu of the four, the last one is switched on.
    folded.grabKeyboardFocus();
    // Return opens the menu of the four links, and Up then Return picks the last item, which is
    // compressor-link, the only one that was off.
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    pressKey (juce::KeyPress (juce::KeyPress::upKey));
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([this] { return plain (state, "compressor-link") > 0.5f; }));

    // Wide again: the four pills are back.
    bar.setScale (1.0f);
    bar.setBounds (8, 8, 1372, 34);
    EXPECT_FALSE (bar.isLinkGroupFolded());
    EXPECT_TRUE (button ("subcomp-link").isVisible());
    EXPECT_FALSE (folded.isVisible());
}

// With the processor's own hooks, an edit made while the bar is open can be undone, a
// restored state empties the history, and a closed bar no longer listens.
TEST (PresetBarWithProcessor, AnEditMadeWhileTheBarIsOpenCanBeUndoneUntilTheHostRestoresAState)
{
    // This test has no fixture. The bar gets the processor's own switcher and hooks, so it
    // exercises the listening path that the plug-in itself sets up.
    orvane::Orvane7Processor processor;
    auto& state = processor.getValueTreeState();
    auto* gain = state.getParameter ("input-gain");
    {
        // The bar lives only inside this block, and the gesture after the block runs once it has
        // been destroyed.
        PresetBar bar (state, processor.getSoundSwitcher(), processor.makePresetBarHooks());
        gain->beginChangeGesture();
        gain->setValueNotifyingHost (gain->convertTo0to1 (4.0f));
        gain->endChangeGesture();
        ASSERT_TRUE (bar.getHistory().canUndo());
        bar.undo();
        EXPECT_FLOAT_EQ (plain (state, "input-gain"), 0.0f);

        // A state restored by the host empties the history.
        bar.redo();
        // Saving the processor's state and restoring it stands in for a host restoring a state.
        // Calling timerCallback directly lets the bar react at once, and the history must then be
        // empty.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        bar.timerCallback();
        EXPECT_FALSE (bar.getHistory().canUndo());
    }
    // The processor still receives gesture notifications after the bar is destroyed, and the bar
    // built with its hooks must no longer be listening for them.
    gain->beginChangeGesture();
    gain->endChangeGesture();
}

} // namespace
