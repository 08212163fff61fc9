#pragma once

#include "gui/presetbar/DeleteConfirmPopup.h"
#include "presets/PresetCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace orvane::gui
{
class PresetBar;

// The preset menu the name field opens: the user presets first, each with a cross that
// deletes its file after a confirmation, then the factory programs, the current preset
// ticked. Choosing an entry loads it through the bar.
class PresetMenu
{
public:
    // One entry: a factory program (by its program-list position) or a user preset file.
    struct Entry
    {
        juce::String name;
        juce::File file;
        int factoryIndex = -1;
        bool factory = false;
    };

    PresetMenu (PresetBar& bar, const juce::File& userFolder);
    ~PresetMenu();

    void setFolder (const juce::File& folder);
    void rebuildList();
    const std::vector<Entry>& getList() const noexcept { return list; }
    // The menu as it would open now.
    juce::PopupMenu build();
    void show();
    bool isOpen() const noexcept { return open; }

    void showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen);
    // Deletes the file and reopens the menu, the deleted row greyed out in its place.
    // Deleting the loaded preset keeps its settings and name, marked modified.
    void deleteUserPresetFile (const juce::File& file);
    DeleteConfirmPopup* getDeleteConfirmation() noexcept { return deleteConfirmation.get(); }

    // Where the confirmation goes for a delete cross at `deleteArea`: right-aligned with
    // it, 4 pixels below, and kept 4 pixels inside the display's user area.
    static juce::Rectangle<int> deleteConfirmationBounds (juce::Rectangle<int> deleteArea, float scale,
                                                          juce::Rectangle<int> userArea);

private:
    struct DeletedRow
    {
        juce::String name;
        int userRow = 0;
    };

    void closeDeleteConfirmation();

    PresetBar& bar;
    std::vector<Entry> list;
    presets::PresetCatalogue catalogue;
    std::unique_ptr<DeleteConfirmPopup> deleteConfirmation;
    bool open = false;
    int generation = 0;     // tells a stale menu's result from the open one's
    DeletedRow deletedRow;  // shown once, in the menu reopened after a delete
};
} // namespace orvane::gui
