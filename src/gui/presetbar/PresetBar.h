#pragma once

// The preset bar and its parts: the bar's layout (this file), the name field, the preset
// menu with its delete confirmation, file actions, the compare slots and their steps,
// and the undo history the bar owns.

#include "session/EditorHooks.h"
#include "gui/presetbar/SettingsHistory.h"
#include "gui/controls/SharedTimer.h"
#include "gui/controls/ChoicePill.h"
#include "gui/controls/LinkMenuPill.h"
#include "gui/controls/PillToggle.h"
#include "gui/presetbar/DeleteConfirmPopup.h"
#include "gui/presetbar/GlyphButton.h"
#include "gui/presetbar/HeartButton.h"
#include "gui/presetbar/NamePanel.h"
#include "gui/presetbar/PresetFileActions.h"
#include "gui/presetbar/PresetMenu.h"
#include "gui/presetbar/SlotButton.h"
#include "gui/presetbar/TextButtonLook.h"
#include "gui/presetbar/UserPresetItem.h"
#include "presets/PresetFolders.h"
#include "session/SoundSwitcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::gui
{
// The strip across the top of the editor: the current preset's name (click for the
// preset menu, double-click to rename), "Save", "Save As" and "Load", undo and redo,
// the A/B compare switch with its copy button, a heart with five favourite slots, four
// stereo-link pills, the noise and mains pills and the output termination pill. Drawn
// in code; the preset name, source, modified flag, favourites and compare slots live in
// the session memory, and every load and capture goes through the SoundSwitcher. The
// preset menu and the file actions are parts of their own. Every button is focusable,
// works from the keyboard and carries a title and tooltip saying what it does and its
// state. When the window is too narrow for the whole row, the four link pills fold
// into one pill with a menu and the name field gives up width.
class PresetBar : public juce::Component,
                  public SharedTimer
{
public:
    // The widgets tests and tools reach through the bar's name.
    using PresetListEntry = PresetMenu::Entry;
    using UserPresetItem = gui::UserPresetItem;
    using DeleteConfirmPopup = gui::DeleteConfirmPopup;
    using ChoicePill = gui::ChoicePill;

    PresetBar (juce::AudioProcessorValueTreeState& state, SoundSwitcher& sounds, PresetBarHooks hooks);
    ~PresetBar() override;

    // Clamped to 0.6..2.4; lays out again when it moves by 0.005 or more.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    // Where user presets are listed, saved and chosen from. Defaults to the user's
    // preset folder; tests point it at a scratch folder.
    void setUserPresetFolder (const juce::File& folder);
    const juce::File& getUserPresetFolder() const noexcept { return fileActions.getFolder(); }

    // The remembered name ("Default" when empty), with " *" while modified.
    juce::String displayedPresetName() const;

    //==============================================================================
    void rebuildPresetList() { presetMenu.rebuildList(); }
    const std::vector<PresetListEntry>& getPresetList() const noexcept { return presetMenu.getList(); }
    // The preset menu as it would open now (user presets first, then the factory ones).
    juce::PopupMenu buildPresetMenu() { return presetMenu.build(); }
    void showPresetPopup() { presetMenu.show(); }
    bool isPresetPopupOpen() const noexcept { return presetMenu.isOpen(); }

    void beginInlineRename();
    bool isRenaming() const noexcept { return renaming; }
    juce::TextEditor* getRenameEditor() noexcept { return renameEditor.get(); }

    // "Save" writes under the current name without asking only when that name is the
    // user preset last loaded or saved; a file of that name that is another preset (one
    // renamed to) is replaced only after the user agrees. A factory program's name (or
    // none) asks for another name through "Save As".
    void handleSavePressed() { fileActions.save(); }
    // "Save As" asks for a name, its field focused with the text selected; it asks before
    // replacing a file of the same cleaned-up name, and asks again, suggesting a free
    // name ("Init 2"), for a factory program's name.
    void handleSaveAsPressed() { fileActions.saveAs(); }

    // Empty, "Default" or a factory program's name (in any case): not for a user preset.
    static bool isReservedPresetName (const juce::String& name) { return PresetFileActions::isReservedPresetName (name); }
    // `name` followed by the first number from 2 that makes a free user preset name.
    juce::String suggestedPresetName (const juce::String& name) const { return fileActions.suggestedPresetName (name); }
    void handleLoadPressed() { fileActions.load(); }
    juce::AlertWindow* getSaveAsWindow() noexcept { return fileActions.getSaveAsWindow(); }
    // The "Replace preset?" question, while it is open.
    juce::AlertWindow* getReplaceWindow() noexcept { return fileActions.getReplaceWindow(); }
    // A short notice in place of the name after a failed save; empty otherwise.
    const juce::String& getStatusMessage() const noexcept { return fileActions.getStatusMessage(); }

    void loadUserPreset (const juce::File& file);
    void loadFactoryPreset (int programIndex, const juce::String& name);
    // A recall marks the preset modified: the name shown is no longer what sounds.
    void loadFavourite (int slot);
    void storeFavourite (int slot);
    void clearFavourite (int slot);
    void showSlotMenu (int slot);

    //==============================================================================
    // A/B compare: slot 0 (A) or 1 (B). Switching keeps the live settings in the slot
    // left and takes the other's (a slot never used starts as a copy); the copy puts the
    // live settings into the other slot. Neither carries the oversampling choice. Each
    // slot keeps its own preset name, source and modified mark with its settings, so the
    // bar (and "Save") always speak of the slot that sounds.
    void selectCompareSlot (int slot);
    void copyToOtherCompareSlot();
    int getActiveCompareSlot() const;

    // Undo and redo of parameter changes, preset loads, favourite recalls and A/B
    // switches made while this bar exists. Ctrl+Z, Ctrl+Shift+Z (or Ctrl+Y) anywhere in
    // the window. A state restored by the host empties the history.
    void undo();
    void redo();
    SettingsHistory& getHistory() noexcept { return history; }
    bool handleShortcut (const juce::KeyPress& key);

    void enterStoreMode();
    void exitStoreMode();
    bool isInStoreMode() const noexcept { return storeMode; }
    double getPulsePhase() const noexcept { return pulsePhase; }

    void showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen)
    {
        presetMenu.showDeleteConfirmation (file, deleteAreaOnScreen);
    }
    // Deletes the file and reopens the menu, the deleted row greyed out in its place.
    // Deleting the loaded preset keeps its settings and name, marked modified.
    void deleteUserPresetFile (const juce::File& file) { presetMenu.deleteUserPresetFile (file); }
    DeleteConfirmPopup* getDeleteConfirmation() noexcept { return presetMenu.getDeleteConfirmation(); }

    static juce::Rectangle<int> deleteConfirmationBounds (juce::Rectangle<int> deleteArea, float scale,
                                                          juce::Rectangle<int> userArea)
    {
        return PresetMenu::deleteConfirmationBounds (deleteArea, scale, userArea);
    }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

    // True while the four link pills are folded into one (a narrow window).
    bool isLinkGroupFolded() const noexcept { return linkFolded; }
    void showLinkMenu();
    // How many of the four link pills are on.
    int linksOn() const;

    // Brings every title, tooltip and enabled state up to date (the timer does this).
    void refreshControlStates();

private:
    struct ShortcutKeys : public juce::KeyListener
    {
        explicit ShortcutKeys (PresetBar& owner) : bar (owner) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return bar.handleShortcut (key); }
        PresetBar& bar;
    };
    // The bar's parts work on its state directly.
    friend class NamePanel;
    friend class HeartButton;
    friend class SlotButton;
    friend class PresetMenu;
    friend class PresetFileActions;
    friend class CompareSwitchStep;
    friend class CompareCopyStep;

    void finishLoad();
    // Brings the name field and the slots up to a label a load has just set.
    void showLabel (const SoundSwitcher::Label& label);
    SettingsHistory::StepCallbacks loadStepCallbacks (const SoundSwitcher::Label& before, const SoundSwitcher::Label& after);
    void switchCompareSlotNow();
    std::vector<float> currentValues() const;
    // The values of the preset the active compare slot loaded or saved last, so that
    // moving back to them clears the modified mark; forgotten when that is not known.
    void rememberLoadedValues();
    void forgetLoadedValues();
    bool matchesLoadedValues() const;
    // After 300 ms sets the modified mark to `modified` again, unless another load came
    // in between; the parameter changes of a load may still be arriving until then.
    void scheduleDelayedModifiedMark (bool modified);
    void scheduleDelayedModifiedReset() { scheduleDelayedModifiedMark (false); }
    void commitInlineRename();
    void cancelInlineRename();
    void retireRenameEditor();
    void repaintSlots();
    void clearShownModified();

    //==============================================================================
    juce::AudioProcessorValueTreeState& state;
    SoundSwitcher& sounds;
    SessionMemory& session;
    PresetBarHooks hooks;

    SettingsHistory history;
    TextButtonLook textButtonLook;

    NamePanel namePanel { *this };
    juce::TextButton saveButton { "Save" }, saveAsButton { "Save As" }, loadButton { "Load" };
    GlyphButton undoButton { "undo", GlyphButton::Glyph::undo }, redoButton { "redo", GlyphButton::Glyph::redo };
    GlyphButton compareAButton { "compareA", GlyphButton::Glyph::text, "A" };
    GlyphButton compareBButton { "compareB", GlyphButton::Glyph::text, "B" };
    GlyphButton compareCopyButton { "compareCopy", GlyphButton::Glyph::copy };
    HeartButton heartButton { *this };
    std::array<std::unique_ptr<SlotButton>, 5> slotButtons;
    std::unique_ptr<PillToggle> noisePill;
    std::array<std::unique_ptr<PillToggle>, 4> linkPills;
    std::unique_ptr<PillToggle> mainsPill;
    ChoicePill terminationPill;
    juce::Label linkLabel { {}, "Link L/R:" };
    LinkMenuPill linkMenuPill { [this] { return linksOn(); } };
    bool linkFolded = false;

    std::unique_ptr<juce::TextEditor> renameEditor;
    bool renaming = false;
    float scale = 1.0f;
    bool storeMode = false;
    double pulsePhase = 0.0;
    juce::Component::SafePointer<juce::Component> listenedTopLevel;
    bool shownModified = false;
    // Sets the modified mark as the latest load left it once its parameter changes have
    // settled. Owned, so a pending mark goes with the bar and a later load restarts it.
    struct DelayedMark : juce::Timer
    {
        std::function<void()> onSettled;
        void timerCallback() override
        {
            stopTimer();
            onSettled();
        }
    };
    DelayedMark delayedMark;
    bool delayedModified = false;
    std::array<std::vector<float>, 2> loadedValues; // per compare slot, normalised, in parameter order
    int oversamplingIndex = -1;
    unsigned int restoreRevision = 0;
    ShortcutKeys shortcutKeys { *this };
    juce::Component::SafePointer<juce::Component> shortcutTopLevel;

    PresetMenu presetMenu { *this, presets::userPresetFolder() };
    PresetFileActions fileActions { *this, presets::userPresetFolder() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace orvane::gui
