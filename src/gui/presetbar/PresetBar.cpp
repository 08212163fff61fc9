/*
 * Runs the preset bar: one row with the name field, save, save-as and load, undo and redo, the A/B
 * compare buttons, the favourites heart with five slots, and parameter pills for stereo links,
 * noise, mains and termination. Loads, favourite recalls and A/B switches and copies are recorded
 * in the settings history so they can be undone. For each compare slot the bar remembers the
 * parameter values last loaded. A 30 Hz timer compares those with the live values to clear the
 * modified mark, advances the store-mode pulse, clears the history after a host restore and
 * refreshes titles and button states.
 */
#include "gui/presetbar/PresetBar.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"
#include "gui/presetbar/CompareCopyStep.h"
#include "gui/presetbar/CompareSwitchStep.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace orvane::gui
{
using namespace barlook;

namespace
{
    // A spacing of the bar's layout: the scaled value, or `floor` when the scaled value
    // drops below `threshold` (so very small scales keep readable gaps).
    int scaledGap (float scale, double units, int threshold, int floor)
    {
        // Example: scaledGap (0.5, 8, 5, 4) scales 8 to 4, which is below 5, so it returns 4. At
        // scale 1 it returns 8.
        const auto v = r (units * scale);
        return v < threshold ? floor : v;
    }

    // One row of a pill table: the parameter ID, the labels and colours for on and off, and the
    // accessible titles for each state.
    struct PillEntry
    {
        const char* parameterId;
        const char* onText;
        const char* offText;
        juce::uint32 onColour;
        juce::uint32 offColour;
        const char* onTitle;
        const char* offTitle;
    };

    const PillEntry kNoisePill { "output-noise-enabled", "NOISE ON", "NOISE OFF", 0xFFE7B04D, 0xFF2E3138,
                                 "Noise on", "Noise off" };
    // Order matters. linkPills[i] is built from kLinkPills[i], resized gives pill 2 the wider
    // width, and the link menu's item i + 1 toggles pill i.
    const PillEntry kLinkPills[] = {
        { "subcomp-link", "SUB COMP", "SUB COMP", 0xFF3C6BA0, 0xFF2E3138, "Sub compressor stereo link on",
          "Sub compressor stereo link off" },
        { "hfcomp-link", "HF COMP", "HF COMP", 0xFF3C6BA0, 0xFF2E3138, "HF compressor stereo link on",
          "HF compressor stereo link off" },
        { "hfsoftclip-link", "HF SOFTCLIP", "HF SOFTCLIP", 0xFF3C6BA0, 0xFF2E3138, "HF soft clipper stereo link on",
          "HF soft clipper stereo link off" },
        { "compressor-link", "COMP", "COMP", 0xFF3C6BA0, 0xFF2E3138, "Main compressor stereo link on",
          "Main compressor stereo link off" },
    };
    const PillEntry kMainsPill { "output-mains-60hz", "MAINS: 60HZ", "MAINS: 50HZ", 0xFFE7B04D, 0xFF3C6BA0,
                                 "Mains 60 Hz", "Mains 50 Hz" };

    // Any slot other than 0 is named "B".
    juce::String compareSlotName (int slot) { return slot == 0 ? "A" : "B"; }
} // namespace

//==============================================================================
PresetBar::PresetBar (juce::AudioProcessorValueTreeState& s, SoundSwitcher& switcher, PresetBarHooks h)
    : state (s), sounds (switcher), session (switcher.getSession()), hooks (std::move (h)), history (s.processor), terminationPill (s, "output-termination")
{
    setTitle ("Preset bar");
    setFocusContainerType (FocusContainerType::focusContainer);
    // Store mode: a press anywhere in the window outside the heart and the slots ends it.
    addAndMakeVisible (namePanel);

    saveButton.setComponentID ("save");
    saveAsButton.setComponentID ("saveAs");
    loadButton.setComponentID ("load");
    for (auto* button : { &saveButton, &saveAsButton, &loadButton })
    {
        styleTextButton (*button);
        button->setLookAndFeel (&textButtonLook);
        addAndMakeVisible (*button);
    }
    // The three file buttons share textButtonLook for drawing.
    saveButton.onClick = [this] { handleSavePressed(); };
    saveAsButton.onClick = [this] { handleSaveAsPressed(); };
    loadButton.onClick = [this] { handleLoadPressed(); };
    setTitleAndTooltip (saveButton, "Save preset");
    setTitleAndTooltip (saveAsButton, "Save preset as");
    setTitleAndTooltip (loadButton, "Load preset from file");

    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    compareAButton.onClick = [this] { selectCompareSlot (0); };
    compareBButton.onClick = [this] { selectCompareSlot (1); };
    compareCopyButton.onClick = [this] { copyToOtherCompareSlot(); };
    for (auto* button : { &undoButton, &redoButton, &compareAButton, &compareBButton, &compareCopyButton })
        addAndMakeVisible (*button);

    // The heart toggles store mode. While it is on, a slot click stores into that slot.
    heartButton.onClick = [this]
    {
        if (storeMode)
            exitStoreMode();
        else
            enterStoreMode();
    };
    addAndMakeVisible (heartButton);

    // Slots are numbered 1 to 5, and slotButtons[i] holds slot i + 1, so every slot-numbered
    // lookup below subtracts 1. In store mode a click stores the current settings and leaves store
    // mode; otherwise it recalls that favourite.
    for (int i = 0; i < 5; ++i)
    {
        const auto slot = i + 1;
        slotButtons[static_cast<size_t> (i)] = std::make_unique<SlotButton> (*this, slot);
        auto& button = *slotButtons[static_cast<size_t> (i)];
        button.onClick = [this, slot]
        {
            if (storeMode)
            {
                storeFavourite (slot);
                exitStoreMode();
            }
            else
            {
                loadFavourite (slot);
            }
        };
        addAndMakeVisible (button);
    }

    // Each pill is bound to its parameter and takes the parameter ID as its component ID.
    const auto makePill = [this] (const PillEntry& entry, bool twoColour, std::unique_ptr<PillToggle>& pill)
    {
        pill = std::make_unique<PillToggle> (state.getParameter (entry.parameterId), entry.onText, entry.offText,
                                             juce::Colour (entry.onColour), juce::Colour (entry.offColour), twoColour,
                                             entry.onTitle, entry.offTitle);
        pill->setComponentID (entry.parameterId);
        addAndMakeVisible (*pill);
    };

    makePill (kNoisePill, false, noisePill);
    // The loop reads kLinkPills[i] for each linkPills index, so the table needs a row for every
    // link pill.
    for (size_t i = 0; i < linkPills.size(); ++i)
        makePill (kLinkPills[i], false, linkPills[i]);
    // Mains is the only pill built with twoColour set.
    makePill (kMainsPill, true, mainsPill);
    addAndMakeVisible (terminationPill);
    linkMenuPill.onClick = [this] { showLinkMenu(); };
    // The folded link pill starts hidden; resized shows it only when the separate link pills do
    // not fit.
    addChildComponent (linkMenuPill);

    linkLabel.setComponentID ("linkLabel");
    linkLabel.setColour (juce::Label::textColourId, kLabelColour);
    linkLabel.setJustificationType (juce::Justification::centredRight);
    linkLabel.setInterceptsMouseClicks (false, false);
    linkLabel.setAccessible (false);
    addAndMakeVisible (linkLabel);

    // The gesture callback holds a SafePointer, so a call after the bar is gone does nothing. The
    // destructor also unregisters it by passing an empty function.
    if (hooks.watchChangeGestures)
        hooks.watchChangeGestures ([safeThis = juce::Component::SafePointer<PresetBar> (this)] (int index, bool starting)
        {
            if (safeThis != nullptr)
                safeThis->history.gestureChanged (index, starting);
        });

    // The listener's oversampling choice never makes a preset modified.
    const auto& parameters = state.processor.getParameters();
    // Finds the oversampling parameter's index so that matchesLoadedValues can skip it. If no
    // parameter has that ID, the index keeps its initial value.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            ranged != nullptr && ranged->getParameterID() == "output-oversampling")
            oversamplingIndex = i;

    // Seeds what the timer compares against, so its first tick neither repaints needlessly nor
    // clears the history.
    shownModified = session.isPresetModified();
    restoreRevision = session.getStateRestoreRevision();
    refreshControlStates();
    setInterceptsMouseClicks (true, true);
    startTimerHz (30);
}

PresetBar::~PresetBar()
{
    // The timer stops first so no tick runs during teardown. Then each registration made on other
    // objects is undone: the gesture hook, the store-mode mouse listener and the shortcut key
    // listener.
    stopTimer();
    if (hooks.watchChangeGestures)
        hooks.watchChangeGestures ({});
    if (listenedTopLevel != nullptr)
        listenedTopLevel->removeMouseListener (this);
    if (shortcutTopLevel != nullptr)
        shortcutTopLevel->removeKeyListener (&shortcutKeys);
    renameEditor.reset();
    // The preset menu and the file actions close their own windows as they go.
}

void PresetBar::setUserPresetFolder (const juce::File& folder)
{
    // The preset menu and the file actions are pointed at the same folder.
    presetMenu.setFolder (folder);
    fileActions.setFolder (folder);
}

//==============================================================================
void PresetBar::setScale (float newScale)
{
    // The scale is clamped to 0.6 to 2.4. A change under 0.005 skips the relayout and repaint.
    newScale = juce::jlimit (0.6f, 2.4f, newScale);
    if (std::abs (newScale - scale) < 0.005f)
        return;
    scale = newScale;
    resized();
    repaint();
}

juce::String PresetBar::displayedPresetName() const
{
    // An empty name shows as "Default", and a modified preset gets " *" appended. Example:
    // "Default *".
    auto name = session.getLastPresetName();
    if (name.isEmpty())
        name = "Default";
    if (session.isPresetModified())
        name << " *";
    return name;
}

//==============================================================================
void PresetBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xDC1A1C1F));
    g.fillRoundedRectangle (area, 4.0f);

    // The edge is inset half a pixel so the 1 px outline falls on pixel centres and stays inside
    // the bounds.
    const auto edge = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                                              juce::jmax (area.getHeight() - 1.0f, 0.0f));
    g.setColour (juce::Colour (0xFF3A3D42));
    g.drawRoundedRectangle (edge, 4.0f, 1.0f);
}

void PresetBar::resized()
{
    const auto s = scale;
    // Gaps fall back to fixed minimums at small scales (see scaledGap).
    const auto margin = scaledGap (s, 4, 5, 4);
    const auto smallGap = scaledGap (s, 2, 3, 2);
    const auto wideGap = scaledGap (s, 8, 5, 4);
    const auto extraGap = scaledGap (s, 14, 9, 8);
    const auto nameGap = scaledGap (s, 6, 5, 4);

    // c is the control height, which is the bar height less both margins. Square buttons are c
    // wide, and no other width drops below c.
    const auto c = juce::jmax (getHeight() - 2 * margin, 0);
    const auto nameWidth = juce::jmax (6 * c, r (160.0 * s));
    const auto saveWidth = juce::jmax (c, r (52.0 * s));
    const auto saveAsWidth = juce::jmax (c, r (60.0 * s));
    const auto copyWidth = juce::jmax (c, r (44.0 * s));
    const auto labelWidth = juce::jmax (2 * c, r (64.0 * s));
    const auto linkWidth = juce::jmax (c, r (72.0 * s));
    const auto wideWidth = juce::jmax (c, r (92.0 * s));
    const auto noiseWidth = juce::jmax (c, r (80.0 * s));
    const auto terminationWidth = juce::jmax (c, r (84.0 * s));
    const auto foldedLinkWidth = juce::jmax (c, r (64.0 * s));
    // The name field gives up width down to this before the link pills fold or anything
    // else is squeezed.
    const auto nameMinimum = juce::jmin (nameWidth, juce::jmax (4 * c, r (96.0 * s)));

    struct Placement
    {
        juce::Component* component;
        int width;
        int gapBefore;
    };

    // buildRow lists every control from left to right with its width and the gap before it.
    // Folding swaps the label and the four link pills for the single link menu pill.
    const auto buildRow = [&] (bool folded)
    {
        std::vector<Placement> row {
            { &namePanel, nameWidth, 0 },
            { &saveButton, saveWidth, nameGap },
            { &saveAsButton, saveAsWidth, smallGap },
            { &loadButton, saveWidth, smallGap },
            { &undoButton, c, wideGap },
            { &redoButton, c, smallGap },
            { &compareAButton, c, wideGap },
            { &compareBButton, c, smallGap },
            { &compareCopyButton, copyWidth, smallGap },
            { &heartButton, c, wideGap },
        };
        for (size_t i = 0; i < slotButtons.size(); ++i)
            row.push_back ({ slotButtons[i].get(), c, smallGap });
        if (folded)
        {
            row.push_back ({ &linkMenuPill, foldedLinkWidth, wideGap });
        }
        else
        {
            row.push_back ({ &linkLabel, labelWidth, wideGap });
            row.push_back ({ linkPills[0].get(), linkWidth, smallGap });
            row.push_back ({ linkPills[1].get(), linkWidth, smallGap });
            row.push_back ({ linkPills[2].get(), wideWidth, smallGap });
            row.push_back ({ linkPills[3].get(), linkWidth, smallGap });
        }
        row.push_back ({ noisePill.get(), noiseWidth, extraGap });
        row.push_back ({ mainsPill.get(), wideWidth, extraGap });
        row.push_back ({ &terminationPill, terminationWidth, smallGap });
        return row;
    };

    // Row width is the sum of every gap and width, including the name's gap of 0.
    const auto widthOf = [] (const std::vector<Placement>& row)
    {
        return std::accumulate (row.begin(), row.end(), 0, [] (int sum, const Placement& p) { return sum + p.gapBefore + p.width; });
    };

    const auto available = juce::jmax (getWidth() - 2 * margin, 0);
    // The fold is decided as if the name had already shrunk to its minimum. The link pills fold
    // only when even that leaves the unfolded row too wide.
    linkFolded = widthOf (buildRow (false)) - (nameWidth - nameMinimum) > available;
    auto row = buildRow (linkFolded);
    auto rowWidth = widthOf (row);

    // Step one takes up to nameWidth - nameMinimum from the name field, and no more than the
    // overflow.
    if (rowWidth > available)
    {
        // Still too wide: the name field gives up width first ...
        const auto fromName = juce::jmin (rowWidth - available, nameWidth - nameMinimum);
        row.front().width -= fromName;
        rowWidth -= fromName;
    }
    // The checks rowWidth > 0 and rowWidth > available keep the divide away from zero. Flooring
    // each width and gap keeps the total at or below available. Example: a 1200 px row in 900 px
    // gives a factor of 0.75, so a 60 px button becomes 45.
    if (rowWidth > available && rowWidth > 0)
    {
        // ... then everything shrinks in proportion, so nothing overlaps or leaves the bar.
        const auto factor = static_cast<double> (available) / rowWidth;
        for (auto& p : row)
        {
            p.width = static_cast<int> (std::floor (p.width * factor));
            p.gapBefore = static_cast<int> (std::floor (p.gapBefore * factor));
        }
        rowWidth = widthOf (row);
    }

    // Visibility follows the fold decision on every layout.
    linkLabel.setVisible (! linkFolded);
    for (auto& pill : linkPills)
        pill->setVisible (! linkFolded);
    linkMenuPill.setVisible (linkFolded);

    // Any leftover width centres the row. Each control then gets its gap, sits at the top margin
    // with height c, and advances x by its width.
    auto x = margin + juce::jmax (0, (available - rowWidth) / 2);
    for (const auto& p : row)
    {
        x += p.gapBefore;
        p.component->setBounds (x, margin, p.width, c);
        x += p.width;
    }

    // The label font is 0.55 of the control height, and any result under 12 drops to 11.
    auto labelFont = r (0.55 * c);
    if (labelFont < 12)
        labelFont = 11;
    linkLabel.setFont (uiFont (static_cast<float> (labelFont)));

    // When the rename editor is open, it sits 4 px in from the name field's sides and 3 px from
    // its top and bottom.
    if (renameEditor != nullptr)
    {
        const auto b = namePanel.getBounds();
        renameEditor->setBounds (b.getX() + 4, b.getY() + 3, juce::jmax (b.getWidth() - 8, 0), juce::jmax (b.getHeight() - 6, 0));
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    // Only heard while store mode listens to the whole window: a press anywhere but the
    // heart and the slots ends store mode.
    if (! storeMode)
        return;

    // A press on the heart or a slot, or on anything inside one, is left to that button's click,
    // which handles store mode itself.
    if (auto* origin = e.originalComponent)
    {
        if (origin == &heartButton || heartButton.isParentOf (origin))
            return;
        for (auto& slot : slotButtons)
            if (origin == slot.get() || slot->isParentOf (origin))
                return;
    }
    exitStoreMode();
}

void PresetBar::parentHierarchyChanged()
{
    // The shortcuts work wherever the focus is in the window, so they listen on the
    // top-level component rather than on the bar.
    auto* top = getTopLevelComponent();
    // A bar with no parent is its own top level. Listening on itself is treated as having no top
    // level.
    if (top == this)
        top = nullptr;
    // The listener is already on this top level.
    if (top == shortcutTopLevel.getComponent())
        return;
    // The key listener moves from the old top level to the new one, so it is never registered on
    // two at once.
    if (shortcutTopLevel != nullptr)
        shortcutTopLevel->removeKeyListener (&shortcutKeys);
    shortcutTopLevel = top;
    if (top != nullptr)
        top->addKeyListener (&shortcutKeys);
}

bool PresetBar::handleShortcut (const juce::KeyPress& key)
{
    // commandModifier is Command on macOS and Ctrl elsewhere. Command-Z undoes, and
    // Command-Shift-Z or Command-Y redoes. Escape is claimed only in store mode; otherwise it
    // returns false and passes on to other listeners.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    if (key == juce::KeyPress ('z', command, 0))
    {
        undo();
        return true;
    }
    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
    {
        redo();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && storeMode)
    {
        exitStoreMode();
        return true;
    }
    return false;
}

void PresetBar::timerCallback()
{
    // While the preset counts as unmodified, what sounds is the preset; moving everything
    // back to those values (by hand or by undo) makes it unmodified again.
    if (! session.isPresetModified())
    {
        // After forgetLoadedValues empties the active slot's record, the next tick that finds the
        // preset unmodified takes the current values as the new reference.
        if (loadedValues[static_cast<size_t> (getActiveCompareSlot())].empty())
            rememberLoadedValues();
    }
    else if (matchesLoadedValues())
    {
        // Example: after a load, a knob move marks the preset modified. Moving it back to within
        // 1e-6 of the loaded value lets this clear the mark on the next tick.
        session.setPresetModified (false);
    }

    const auto modified = session.isPresetModified();
    // The name panel repaints only when the flag changes.
    if (modified != shownModified)
    {
        shownModified = modified;
        namePanel.repaint();
    }

    if (storeMode)
    {
        // The pulse phase advances 1/42 per tick, so one cycle takes 42 ticks, about 1.4 s at 30
        // Hz, and the phase stays in [0, 1).
        pulsePhase += 1.0 / 42.0;
        if (pulsePhase >= 1.0)
            pulsePhase -= 1.0;
        repaintSlots();
    }

    // A state the host restored replaces the settings the history's steps were made on.
    if (const auto revision = session.getStateRestoreRevision(); revision != restoreRevision)
    {
        restoreRevision = revision;
        history.clear();
    }

    // The refresh runs every tick, so titles and button states follow changes made outside the
    // bar.
    refreshControlStates();

    // The name panel repaints when the file actions' tick returns true.
    if (fileActions.tick())
        namePanel.repaint();
}

void PresetBar::refreshControlStates()
{
    // The accessible title carries the displayed name, " *" included.
    setTitleAndTooltip (namePanel, "Preset: " + displayedPresetName());

    noisePill->refresh();
    for (auto& pill : linkPills)
        pill->refresh();
    mainsPill->refresh();
    terminationPill.refresh();
    linkMenuPill.refresh();

    for (auto& slot : slotButtons)
    {
        const auto n = slot->getSlotNumber();
        const auto view = session.getFavouriteSlot (n);
        juce::String title;
        // Example titles for slot 2 holding "Lead": in store mode "Store favourite 2 (replaces
        // Lead)", otherwise "Favourite 2: Lead", or "Favourite 2 (empty)" when the slot is empty.
        if (storeMode)
            title = "Store favourite " + juce::String (n) + (view.occupied ? " (replaces " + view.name + ")" : juce::String());
        else if (view.occupied)
            title = "Favourite " + juce::String (n) + ": " + view.name;
        else
            title = "Favourite " + juce::String (n) + " (empty)";
        setTitleAndTooltip (*slot, title);
    }
    setTitleAndTooltip (heartButton, storeMode ? "Store favourite: choose a slot (on)" : "Store favourite");

    const auto active = getActiveCompareSlot();
    compareAButton.setLit (active == 0);
    compareBButton.setLit (active == 1);
    setTitleAndTooltip (compareAButton, active == 0 ? "Settings A (active)" : "Switch to settings A");
    setTitleAndTooltip (compareBButton, active == 1 ? "Settings B (active)" : "Switch to settings B");
    // The copy glyph points from the active slot to the other, so it reads A>B while A is active.
    compareCopyButton.setCopyDirection (active == 0);
    setTitleAndTooltip (compareCopyButton, active == 0 ? "Copy A to B" : "Copy B to A");

    // Undo and redo are disabled when the history has nothing to step to. Their titles name the
    // step, as in "Undo Load Warm".
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
    setTitleAndTooltip (undoButton, history.canUndo() ? "Undo " + history.getUndoDescription() : juce::String ("Undo"));
    setTitleAndTooltip (redoButton, history.canRedo() ? "Redo " + history.getRedoDescription() : juce::String ("Redo"));
}

void PresetBar::repaintSlots()
{
    for (auto& slot : slotButtons)
        slot->repaint();
}

void PresetBar::clearShownModified()
{
    shownModified = false;
    namePanel.repaint();
}

int PresetBar::linksOn() const
{
    int on = 0;
    // Counts the link pills that are on, skipping any that are null.
    for (const auto& pill : linkPills)
        if (pill != nullptr && pill->getToggleState())
            ++on;
    return on;
}

void PresetBar::showLinkMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (size_t i = 0; i < linkPills.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, kLinkPills[i].onText, true, linkPills[i]->getToggleState());

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (getParentComponent())
                            .withTargetComponent (&linkMenuPill),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                        {
                            // A result of 0 (dismissed) or above 4 does nothing, and so does a
                            // result after the bar is deleted. A chosen item clicks its pill, so
                            // the parameter changes exactly as a direct click would.
                            if (safeThis == nullptr || ! juce::isPositiveAndNotGreaterThan (result, 4))
                                return;
                            if (result > 0)
                                safeThis->linkPills[static_cast<size_t> (result - 1)]->triggerClick();
                        });
}

//==============================================================================
void PresetBar::beginInlineRename()
{
    // Only one rename editor exists at a time, so a second request is ignored.
    if (renaming)
        return;

    renaming = true;
    renameEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *renameEditor;
    editor.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * scale)))));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF2A2D32));
    editor.setColour (juce::TextEditor::textColourId, kLabelColour);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF4C76A8));
    editor.setColour (juce::TextEditor::outlineColourId, kOutlineColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, FocusRing::colour);
    editor.setIndents (6, 3);
    editor.setBorder ({});
    editor.setTitle ("Preset name");
    // The editor starts from the stored name without " *", fully selected so typing replaces it.
    editor.setText (session.getLastPresetName(), false);
    editor.selectAll();
    editor.onReturnKey = [this] { commitInlineRename(); };
    editor.onEscapeKey = [this] { cancelInlineRename(); };
    // Clicking elsewhere (on "Save", say) keeps what was typed: the click then acts on
    // the new name instead of silently dropping it.
    editor.onFocusLost = [this] { commitInlineRename(); };

    addAndMakeVisible (editor);
    // resized places the editor inside the name field.
    resized();
    editor.grabKeyboardFocus();
    namePanel.repaint();
}

void PresetBar::commitInlineRename()
{
    // Return and focus loss can both lead here, so a call after the editor has gone does nothing.
    if (! renaming || renameEditor == nullptr)
        return;

    const auto text = renameEditor->getText().trim();
    // The flag is cleared before retiring the editor, because removing it can move focus and call
    // back in.
    renaming = false;
    retireRenameEditor();

    // An empty or unchanged name leaves the preset as it is.
    if (text.isNotEmpty() && text != session.getLastPresetName())
    {
        // The name no longer names a saved preset: the settings count as modified, and
        // the preset it came from is not the one "Save" would now write.
        sounds.setLabel ({ text, {}, true });
        // The new label has an empty source and is marked modified. The loaded values are dropped
        // so the timer cannot clear that mark by matching them.
        forgetLoadedValues();
    }
    namePanel.repaint();
}

void PresetBar::cancelInlineRename()
{
    // Escape only removes the editor, leaving the name unchanged.
    if (! renaming)
        return;
    renaming = false;
    retireRenameEditor();
    namePanel.repaint();
}

void PresetBar::retireRenameEditor()
{
    // Runs inside the editor's own key or focus callback: take it off screen now and
    // delete it only after that callback has returned.
    if (renameEditor == nullptr)
        return;
    // Ownership moves to a shared_ptr captured by an async lambda. The editor is deleted only when
    // that lambda runs and is destroyed on the message thread, after the current callback has
    // returned.
    std::shared_ptr<juce::TextEditor> retired (renameEditor.release());
    // onFocusLost is cleared first, so taking the editor off screen cannot commit a second time.
    retired->onFocusLost = nullptr;
    removeChildComponent (retired.get());
    juce::MessageManager::callAsync ([retired] {});
}

//==============================================================================
void PresetBar::showLabel (const SoundSwitcher::Label& label)
{
    // The modified flag is shown at once. It is also written to the session 300 ms later, after
    // the load's parameter changes have landed.
    shownModified = label.modified;
    namePanel.repaint();
    repaintSlots();
    scheduleDelayedModifiedMark (label.modified);
}

SettingsHistory::StepCallbacks PresetBar::loadStepCallbacks (const SoundSwitcher::Label& before,
                                                             const SoundSwitcher::Label& after)
{
    // around wraps the history's restore of values when a load step is undone or redone. It
    // applies the values together with the before or after label, then updates the screen and the
    // loaded-values reference.
    SettingsHistory::StepCallbacks callbacks;
    callbacks.around = [safeThis = juce::Component::SafePointer<PresetBar> (this), before, after] (
                           bool redoing, const std::function<void()>& setValues)
    {
        // If the bar is gone, only the values are restored.
        if (safeThis == nullptr)
        {
            setValues();
            return;
        }
        const auto& label = redoing ? after : before;
        safeThis->sounds.applyHistoryStep (setValues, label);
        safeThis->showLabel (label);
        // The values of the preset an undo returns to are not known here.
        if (redoing && ! after.modified)
            safeThis->rememberLoadedValues();
        else
            safeThis->forgetLoadedValues();
    };
    return callbacks;
}

void PresetBar::loadUserPreset (const juce::File& file)
{
    const auto before = sounds.getLabel();
    const auto newName = SoundSwitcher::presetNameOf (file);
    // A single history step named "Load <name>". Its redo label is the unmodified user preset, and
    // undo goes back to before. If the file fails to load, finishLoad is skipped.
    history.recordChange ("Load " + newName, [&]
    {
        if (sounds.loadPresetFile (file))
            finishLoad();
    }, loadStepCallbacks (before, { newName, "user", false }));
}

void PresetBar::loadFactoryPreset (int programIndex, const juce::String& name)
{
    const auto before = sounds.getLabel();
    history.recordChange ("Load " + name, [&]
    {
        // A factory load is the same kind of step, with the source "factory".
        if (sounds.loadFactoryProgram (programIndex, name))
            finishLoad();
    }, loadStepCallbacks (before, { name, "factory", false }));
}

void PresetBar::finishLoad()
{
    // The just-loaded values become the reference for the modified check, and the mark clears on
    // screen now.
    rememberLoadedValues();
    clearShownModified();
    repaint();
    repaintSlots();
    scheduleDelayedModifiedReset();
}

void PresetBar::loadFavourite (int slot)
{
    const auto view = session.getFavouriteSlot (slot);
    // An empty slot, or one without a valid state, records no step.
    if (! view.occupied || ! view.state.isValid())
        return;

    const auto before = sounds.getLabel();
    // The name stays, but it no longer describes what sounds.
    const SoundSwitcher::Label after { before.name, before.source, true };
    history.recordChange ("Recall favourite " + juce::String (slot), [&]
    {
        if (sounds.recallFavourite (slot))
            showLabel (after);
    }, loadStepCallbacks (before, after));
}

void PresetBar::storeFavourite (int slot)
{
    sounds.storeFavourite (slot);
    // Only slots 1 to 5 have a button to repaint. The store itself is passed to the switcher for
    // any slot number.
    if (slot >= 1 && slot <= static_cast<int> (slotButtons.size()))
        slotButtons[static_cast<size_t> (slot - 1)]->repaint();
    refreshControlStates();
}

void PresetBar::clearFavourite (int slot)
{
    // Clearing works the same way as storing: the session slot is emptied, then any matching
    // button and the titles refresh.
    session.clearFavouriteSlot (slot);
    if (slot >= 1 && slot <= static_cast<int> (slotButtons.size()))
        slotButtons[static_cast<size_t> (slot - 1)]->repaint();
    refreshControlStates();
}

void PresetBar::showSlotMenu (int slot)
{
    // Accepts slots 1 to slotButtons.size(). isPositiveAndNotGreaterThan lets 0 through, so 0 is
    // rejected separately.
    if (! juce::isPositiveAndNotGreaterThan (slot, static_cast<int> (slotButtons.size())) || slot == 0)
        return;
    const auto view = session.getFavouriteSlot (slot);
    // Store mode ends before the menu opens.
    if (storeMode)
        exitStoreMode();

    enum { recallItem = 1, storeItem, emptyItem };
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Favourite " + juce::String (slot) + (view.occupied ? ": " + view.name : juce::String (" (empty)")));
    // Recall needs a valid stored state, Store is always offered, and Empty is offered only when
    // the slot is occupied.
    menu.addItem (recallItem, "Recall", view.occupied && view.state.isValid());
    menu.addItem (storeItem, view.occupied ? "Replace with current settings" : "Store current settings",
                  true);
    menu.addItem (emptyItem, "Empty this slot", view.occupied);

    auto& button = *slotButtons[static_cast<size_t> (slot - 1)];
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (getParentComponent()).withTargetComponent (&button),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this), slot] (int result)
                        {
                            // The callback runs after the menu closes and is skipped if the bar
                            // has been deleted. A result of 0 (dismissed) matches no item.
                            if (safeThis == nullptr)
                                return;
                            if (result == recallItem)
                                safeThis->loadFavourite (slot);
                            else if (result == storeItem)
                                safeThis->storeFavourite (slot);
                            else if (result == emptyItem)
                                safeThis->clearFavourite (slot);
                        });
}

void PresetBar::scheduleDelayedModifiedMark (bool modified)
{
    // The parameter changes of a load may still mark the preset modified as they
    // arrive; set the mark as the load left it once they have settled.
    delayedModified = modified;
    // Each call replaces the stored flag and callback, so only the most recent request is applied
    // once the 300 ms timer fires.
    delayedMark.onSettled = [this]
    {
        session.setPresetModified (delayedModified);
        if (delayedModified)
        {
            shownModified = true;
            namePanel.repaint();
        }
        else
        {
            clearShownModified();
        }
    };
    delayedMark.startTimer (300);
}

int PresetBar::getActiveCompareSlot() const
{
    // The slot is clamped so it can always index the two-entry loadedValues.
    return juce::jlimit (0, 1, session.getActiveCompareSlot());
}

void PresetBar::rememberLoadedValues()
{
    loadedValues[static_cast<size_t> (getActiveCompareSlot())] = currentValues();
}

void PresetBar::forgetLoadedValues()
{
    loadedValues[static_cast<size_t> (getActiveCompareSlot())].clear();
}

bool PresetBar::matchesLoadedValues() const
{
    const auto& loaded = loadedValues[static_cast<size_t> (getActiveCompareSlot())];
    // With nothing remembered there is nothing to match, so the modified mark stays.
    if (loaded.empty())
        return false;
    const auto now = currentValues();
    if (now.size() != loaded.size())
        return false;
    // Values are compared as normalised values with a tolerance of 1e-6, skipping the oversampling
    // parameter. A different parameter count above also counts as a mismatch.
    for (size_t i = 0; i < now.size(); ++i)
        if (static_cast<int> (i) != oversamplingIndex && std::abs (now[i] - loaded[i]) > 1.0e-6f)
            return false;
    return true;
}

std::vector<float> PresetBar::currentValues() const
{
    std::vector<float> values;
    // Normalised values in the processor's parameter order, which is the order oversamplingIndex
    // refers to.
    for (auto* parameter : state.processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void PresetBar::selectCompareSlot (int slot)
{
    // Choosing the active slot, or any slot other than 0 or 1, records no step.
    if (slot == getActiveCompareSlot() || ! juce::isPositiveAndBelow (slot, 2))
        return;
    history.performAction ("Switch to " + compareSlotName (slot), new CompareSwitchStep (*this));
    refreshControlStates();
}

void PresetBar::copyToOtherCompareSlot()
{
    const auto active = getActiveCompareSlot();
    // Example: with A active, the step is "Copy A to B" and targets slot 1.
    history.performAction ("Copy " + compareSlotName (active) + " to " + compareSlotName (1 - active),
                           new CompareCopyStep (*this, 1 - active));
    refreshControlStates();
}

void PresetBar::switchCompareSlotNow()
{
    // Both slots are read before switchCompareSlot changes which one is active.
    const auto active = getActiveCompareSlot();
    const auto other = 1 - active;

    const auto switched = sounds.switchCompareSlot();
    if (! switched.loaded)
    {
        // A slot never used starts as a copy of the one left, so nothing changes audibly.
        loadedValues[static_cast<size_t> (other)] = loadedValues[static_cast<size_t> (active)];
    }
    else
    {
        const auto label = sounds.getLabel();
        showLabel (label);
        // When the label came from the slot and is unmodified, the values now sounding become that
        // slot's reference.
        if (switched.labelFromSlot && ! label.modified)
            rememberLoadedValues();
    }
    refreshControlStates();
}

//==============================================================================
void PresetBar::undo()
{
    // Undo and redo do nothing while the rename editor is open.
    if (renaming)
        return;
    history.undo();
    refreshControlStates();
}

void PresetBar::redo()
{
    if (renaming)
        return;
    history.redo();
    refreshControlStates();
}

//==============================================================================
void PresetBar::enterStoreMode()
{
    storeMode = true;
    // The pulse restarts from 0 each time store mode starts.
    pulsePhase = 0.0;
    heartButton.repaint();
    repaintSlots();
    refreshControlStates();

    if (auto* top = getTopLevelComponent())
    {
        // The bar listens to the whole top-level window, children included, so any press reaches
        // mouseDown. exitStoreMode and the destructor remove this listener.
        top->addMouseListener (this, true);
        listenedTopLevel = top;
    }
}

void PresetBar::exitStoreMode()
{
    storeMode = false;
    // When store mode is already off, listenedTopLevel is null, so the call only repaints and
    // refreshes.
    if (listenedTopLevel != nullptr)
        listenedTopLevel->removeMouseListener (this);
    listenedTopLevel = nullptr;
    heartButton.repaint();
    repaintSlots();
    refreshControlStates();
}
} // namespace orvane::gui
