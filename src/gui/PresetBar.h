#pragma once

#include "core/EditorHooks.h"
#include "gui/SettingsHistory.h"
#include "gui/SharedTimer.h"
#include "presets/PresetCatalogue.h"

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
// the processor and are reached through PresetBarHooks. Every button is focusable,
// works from the keyboard and carries a title and tooltip saying what it does and its
// state. When the window is too narrow for the whole row, the four link pills fold
// into one pill with a menu and the name field gives up width.
class PresetBar : public juce::Component,
                  public SharedTimer
{
public:
    // One entry of the preset menu: a factory program (by its program-list position)
    // or a user preset file.
    struct PresetListEntry
    {
        juce::String name;
        juce::File file;
        int factoryIndex = -1;
        bool factory = false;
    };

    //==============================================================================
    // The preset name field. Single click opens the preset menu, double click renames.
    class NamePanel : public juce::Component,
                      public juce::SettableTooltipClient
    {
    public:
        explicit NamePanel (PresetBar& owner);
        void paint (juce::Graphics&) override;
        // Return, Space or Down open the preset menu; F2 renames.
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }

    private:
        PresetBar& bar;
        bool pressedInStoreMode = false;
        bool pressedWithMenuOpen = false;
    };

    // Switches favourite store mode on and off.
    class HeartButton : public juce::Button
    {
    public:
        explicit HeartButton (PresetBar& owner);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        PresetBar& bar;
    };

    // Favourite slot n (1..5): recalls the slot, or stores into it in store mode.
    class SlotButton : public juce::Button
    {
    public:
        SlotButton (PresetBar& owner, int slotNumber);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        int getSlotNumber() const noexcept { return slot; }

        // A right-click (or Delete / Shift+F10 from the keyboard) opens the slot's menu:
        // recall, store, empty.
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        PresetBar& bar;
        int slot;
    };

    // A small boxed button with a letter or a drawn symbol: undo, redo, the A and B
    // compare slots (lit while active) and the copy between them.
    class GlyphButton : public juce::Button
    {
    public:
        enum class Glyph { text, undo, redo, copy };

        GlyphButton (const juce::String& componentId, Glyph glyph, const juce::String& text = {});
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        void setLit (bool shouldBeLit);
        bool isLit() const noexcept { return lit; }
        void setCopyDirection (bool aToB);

    private:
        Glyph glyph;
        juce::String text;
        bool lit = false;
        bool copyAToB = true;
    };

    // A rounded on/off pill bound to a switch parameter. A two-colour pill shows its
    // off colour as a real state (mains 50/60 Hz) rather than as "off". It reads the
    // parameter on the bar's timer instead of listening to it.
    class PillToggle : public juce::Button
    {
    public:
        PillToggle (juce::RangedAudioParameter* parameter, const juce::String& onText, const juce::String& offText,
                    juce::Colour onColour, juce::Colour offColour, bool twoColour, const juce::String& onTitle,
                    const juce::String& offTitle);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        using juce::Button::clicked;
        void clicked() override;
        // Takes the parameter's state and the matching title.
        void refresh();
        const juce::String& titleFor (bool on) const noexcept { return on ? onTitle : offTitle; }

    private:
        juce::RangedAudioParameter* parameter;
        juce::String onText, offText;
        juce::Colour onColour, offColour;
        bool twoColour;
        juce::String onTitle, offTitle;
    };

    // "OHM: 600 / 150 / OPEN": steps through the output termination choices.
    class ChoicePill : public juce::Button
    {
    public:
        ChoicePill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        using juce::Button::clicked;
        void clicked() override;
        // The parameter's current choice.
        int getChoiceIndex() const noexcept;
        // Takes a changed choice into the picture and the title.
        void refresh();

    private:
        juce::AudioParameterChoice* parameter = nullptr;
        int shownIndex = -1;
    };

    // The four link pills folded into one, for narrow windows: shows how many are on
    // and opens a menu of the four.
    class LinkMenuPill : public juce::Button
    {
    public:
        explicit LinkMenuPill (PresetBar& owner);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        using juce::Button::clicked;
        void clicked() override;
        int linksOn() const;
        void refresh();

    private:
        PresetBar& bar;
        int shownCount = -1;
    };

    // A user preset row of the preset menu with its delete cross on the right.
    class UserPresetItem : public juce::PopupMenu::CustomComponent
    {
    public:
        UserPresetItem (PresetBar& owner, const juce::String& name, const juce::File& file, float scale);

        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // A release at this local position: the delete cross asks for confirmation,
        // anywhere else picks the preset.
        void releasedAt (juce::Point<int> position);
        juce::Rectangle<int> getDeleteArea() const;
        const juce::String& getPresetName() const noexcept { return presetName; }
        const juce::File& getFile() const noexcept { return file; }

    private:
        juce::Component::SafePointer<PresetBar> bar;
        juce::String presetName;
        juce::File file;
        float scale;
        bool pointerOverDelete = false;
    };

    // A user preset just deleted, greyed out in the row it had, so that the menu reopened
    // after a delete moves nothing else under the pointer. It cannot be chosen.
    class DeletedPresetItem : public juce::PopupMenu::CustomComponent
    {
    public:
        DeletedPresetItem (const juce::String& name, float scale);
        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics&) override;

    private:
        juce::String presetName;
        float scale;
    };

    // "Remove this user preset?" with "Yes" and "No", shown beside the delete cross.
    class DeleteConfirmPopup : public juce::Component
    {
    public:
        DeleteConfirmPopup (const juce::File& file, float scale);

        void paint (juce::Graphics&) override;
        void resized() override;
        // Escape answers "No".
        bool keyPressed (const juce::KeyPress&) override;

        const juce::File& getFile() const noexcept { return file; }
        juce::TextButton& getYesButton() noexcept { return yesButton; }
        juce::TextButton& getNoButton() noexcept { return noButton; }

        std::function<void()> onYes, onNo;

    private:
        juce::File file;
        juce::Label message;
        juce::TextButton yesButton { "Yes" }, noButton { "No" };
    };

    //==============================================================================
    PresetBar (juce::AudioProcessorValueTreeState& state, PresetBarHooks hooks);
    ~PresetBar() override;

    // Clamped to 0.6..2.4; lays out again when it moves by 0.005 or more.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    // Where user presets are listed, saved and chosen from. Defaults to the user's
    // preset folder; tests point it at a scratch folder.
    void setUserPresetFolder (const juce::File& folder);
    const juce::File& getUserPresetFolder() const noexcept { return userFolder; }

    // The remembered name ("Default" when empty), with " *" while modified.
    juce::String displayedPresetName() const;

    //==============================================================================
    void rebuildPresetList();
    const std::vector<PresetListEntry>& getPresetList() const noexcept { return presetList; }
    // The preset menu as it would open now (user presets first, then the factory ones).
    juce::PopupMenu buildPresetMenu();
    void showPresetPopup();
    bool isPresetPopupOpen() const noexcept { return popupOpen; }

    void beginInlineRename();
    bool isRenaming() const noexcept { return renaming; }
    juce::TextEditor* getRenameEditor() noexcept { return renameEditor.get(); }

    // "Save" writes under the current name without asking only when that name is the
    // user preset last loaded or saved; a file of that name that is another preset (one
    // renamed to) is replaced only after the user agrees. A factory program's name (or
    // none) asks for another name through "Save As".
    void handleSavePressed();
    // "Save As" asks for a name, its field focused with the text selected; it asks before
    // replacing a file of the same cleaned-up name, and asks again, suggesting a free
    // name ("Init 2"), for a factory program's name.
    void handleSaveAsPressed();

    // Empty, "Default" or a factory program's name (in any case): not for a user preset.
    static bool isReservedPresetName (const juce::String& name);
    // `name` followed by the first number from 2 that makes a free user preset name.
    juce::String suggestedPresetName (const juce::String& name) const;
    void handleLoadPressed();
    juce::AlertWindow* getSaveAsWindow() noexcept { return saveAsWindow.getComponent(); }
    // The "Replace preset?" question, while it is open.
    juce::AlertWindow* getReplaceWindow() noexcept { return replaceWindow.getComponent(); }
    // A short notice in place of the name after a failed save; empty otherwise.
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }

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

    void showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen);
    // Deletes the file and reopens the menu, the deleted row greyed out in its place.
    // Deleting the loaded preset keeps its settings and name, marked modified.
    void deleteUserPresetFile (const juce::File& file);
    DeleteConfirmPopup* getDeleteConfirmation() noexcept { return deleteConfirmation.get(); }

    // Where the confirmation goes for a delete cross at `deleteArea`: right-aligned with
    // it, 4 pixels below, and kept 4 pixels inside the display's user area.
    static juce::Rectangle<int> deleteConfirmationBounds (juce::Rectangle<int> deleteArea, float scale,
                                                          juce::Rectangle<int> userArea);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

    // True while the four link pills are folded into one (a narrow window).
    bool isLinkGroupFolded() const noexcept { return linkFolded; }
    void showLinkMenu();

    // Brings every title, tooltip and enabled state up to date (the timer does this).
    void refreshControlStates();

private:
    struct ShortcutKeys : public juce::KeyListener
    {
        explicit ShortcutKeys (PresetBar& owner) : bar (owner) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return bar.handleShortcut (key); }
        PresetBar& bar;
    };
    class CompareSwitchStep;
    class CompareCopyStep;

    struct PresetMemory
    {
        juce::String name, source;
        bool modified = false;
    };

    void openSaveAsDialog (const juce::String& wantedName);
    bool saveUnder (const juce::String& name);
    void completeSave (const juce::String& name);
    void askToReplace (const juce::String& name, std::function<void()> onReplace);
    juce::File fileFor (const juce::String& name) const;
    void showSaveFailure (const juce::String& name);
    void finishLoad();
    PresetMemory presetMemory() const;
    void restorePresetMemory (const PresetMemory& memory);
    SettingsHistory::StepCallbacks loadStepCallbacks (const PresetMemory& before, const PresetMemory& after);
    void replaceSettings (const juce::ValueTree& sound);
    void switchCompareSlotNow();
    // The live settings and the preset memory, as a compare slot keeps them.
    juce::ValueTree compareSnapshot() const;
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
    static void setTitleAndTooltip (juce::Component& component, const juce::String& title);
    void commitInlineRename();
    void cancelInlineRename();
    void retireRenameEditor();
    void closeDeleteConfirmation();
    void repaintSlots();
    void clearShownModified();

    //==============================================================================
    juce::AudioProcessorValueTreeState& state;
    PresetBarHooks hooks;

    // The text buttons' font follows the bar's height, on one line, with a focus ring.
    struct TextButtonLook : public juce::LookAndFeel_V4
    {
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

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
    LinkMenuPill linkMenuPill { *this };
    bool linkFolded = false;

    std::vector<PresetListEntry> presetList;
    presets::PresetCatalogue catalogue;
    std::unique_ptr<juce::TextEditor> renameEditor;
    bool renaming = false;
    float scale = 1.0f;
    bool storeMode = false;
    double pulsePhase = 0.0;
    juce::Component::SafePointer<juce::Component> listenedTopLevel;
    bool shownModified = false;
    std::unique_ptr<DeleteConfirmPopup> deleteConfirmation;
    bool popupOpen = false;
    int menuGeneration = 0; // tells a stale menu's result from the open one's
    juce::Component::SafePointer<juce::AlertWindow> saveAsWindow;
    juce::Component::SafePointer<juce::AlertWindow> replaceWindow;
    int loadGeneration = 0; // tells a stale delayed modified mark from the latest load's
    std::array<std::vector<float>, 2> loadedValues; // per compare slot, normalised, in parameter order
    int oversamplingIndex = -1;
    struct DeletedRow
    {
        juce::String name;
        int userRow = 0;
    };
    DeletedRow deletedRow; // shown once, in the menu reopened after a delete
    unsigned int restoreRevision = 0;
    ShortcutKeys shortcutKeys { *this };
    juce::Component::SafePointer<juce::Component> shortcutTopLevel;

    juce::File userFolder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String statusMessage;
    int statusTicksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace orvane::gui
