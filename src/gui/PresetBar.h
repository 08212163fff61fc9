#pragma once

#include "core/EditorHooks.h"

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
// preset menu, double-click to rename), "Save", "Save As" and "Load", a heart with five
// favourite slots, four stereo-link pills, the noise and mains pills and the output
// termination pill. Drawn in code; the preset name, source, modified flag and
// favourites live in the processor and are reached through PresetBarHooks.
class PresetBar : public juce::Component,
                  public juce::Timer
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
    class NamePanel : public juce::Component
    {
    public:
        explicit NamePanel (PresetBar& owner);
        void paint (juce::Graphics&) override;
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

    private:
        PresetBar& bar;
        int slot;
    };

    // A rounded on/off pill bound to a switch parameter. A two-colour pill shows its
    // off colour as a real state (mains 50/60 Hz) rather than as "off".
    class PillToggle : public juce::Button
    {
    public:
        PillToggle (const juce::String& onText, const juce::String& offText, juce::Colour onColour,
                    juce::Colour offColour, bool twoColour);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::String onText, offText;
        juce::Colour onColour, offColour;
        bool twoColour;
    };

    // "OHM: 600 / 150 / OPEN": steps through the output termination choices.
    class ChoicePill : public juce::Button,
                       private juce::AudioProcessorValueTreeState::Listener
    {
    public:
        ChoicePill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
        ~ChoicePill() override;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
        using juce::Button::clicked;
        void clicked() override;
        int getChoiceIndex() const noexcept { return choiceIndex.load(); }
        // Repaints when a change arrived off the message thread since the last call.
        void refreshIfChanged();

    private:
        void parameterChanged (const juce::String&, float newValue) override;

        juce::AudioProcessorValueTreeState& state;
        juce::String parameterId;
        juce::AudioParameterChoice* parameter = nullptr;
        std::atomic<int> choiceIndex { 0 };
        std::atomic<bool> repaintPending { false };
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

    // "Remove this user preset?" with "Yes" and "No", shown beside the delete cross.
    class DeleteConfirmPopup : public juce::Component
    {
    public:
        DeleteConfirmPopup (const juce::File& file, float scale);

        void paint (juce::Graphics&) override;
        void resized() override;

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
    void setUserPresetFolder (const juce::File& folder) { userFolder = folder; }
    const juce::File& getUserPresetFolder() const noexcept { return userFolder; }

    // The remembered name ("Default" when empty), with " *" while modified.
    juce::String displayedPresetName() const;

    //==============================================================================
    void rebuildPresetList();
    const std::vector<PresetListEntry>& getPresetList() const noexcept { return presetList; }
    void showPresetPopup();
    bool isPresetPopupOpen() const noexcept { return popupOpen; }

    void beginInlineRename();
    bool isRenaming() const noexcept { return renaming; }
    juce::TextEditor* getRenameEditor() noexcept { return renameEditor.get(); }

    void handleSavePressed();
    void handleSaveAsPressed();
    void handleLoadPressed();
    juce::AlertWindow* getSaveAsWindow() noexcept { return saveAsWindow.getComponent(); }
    // A short notice in place of the name after a failed save; empty otherwise.
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }

    void loadUserPreset (const juce::File& file);
    void loadFactoryPreset (int programIndex, const juce::String& name);
    void loadFavourite (int slot);
    void storeFavourite (int slot);

    void enterStoreMode();
    void exitStoreMode();
    bool isInStoreMode() const noexcept { return storeMode; }
    double getPulsePhase() const noexcept { return pulsePhase; }

    void showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen);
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

private:
    struct PillBinding;

    bool saveUnder (const juce::String& name);
    void showSaveFailure (const juce::String& name);
    void finishLoad();
    void scheduleDelayedModifiedReset();
    void commitInlineRename();
    void cancelInlineRename();
    void retireRenameEditor();
    void closeDeleteConfirmation();
    void repaintSlots();
    void clearShownModified();

    //==============================================================================
    juce::AudioProcessorValueTreeState& state;
    PresetBarHooks hooks;

    NamePanel namePanel { *this };
    juce::TextButton saveButton { "Save" }, saveAsButton { "Save As" }, loadButton { "Load" };
    HeartButton heartButton { *this };
    std::array<std::unique_ptr<SlotButton>, 5> slotButtons;
    std::unique_ptr<PillToggle> noisePill;
    std::unique_ptr<juce::ButtonParameterAttachment> noiseAttachment;
    std::array<std::unique_ptr<PillToggle>, 4> linkPills;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 4> linkAttachments;
    std::unique_ptr<PillToggle> mainsPill;
    std::unique_ptr<juce::ButtonParameterAttachment> mainsAttachment;
    ChoicePill terminationPill;
    juce::Label linkLabel { {}, "Link L/R:" };

    std::vector<PresetListEntry> presetList;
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

    juce::File userFolder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String statusMessage;
    int statusTicksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace orvane::gui
