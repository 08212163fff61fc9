#include "gui/presetbar/PresetMenu.h"

#include "gui/controls/BarLook.h"
#include "gui/presetbar/DeletedPresetItem.h"
#include "gui/presetbar/PresetBar.h"
#include "gui/presetbar/UserPresetItem.h"
#include "presets/FactoryPresets.h"

#include <utility>

namespace orvane::gui
{
using namespace barlook;

namespace
{
    constexpr int kDeletedRowId = 0x7fff0000; // beyond every list position: never loads anything
} // namespace

PresetMenu::PresetMenu (PresetBar& owner, const juce::File& userFolder) : bar (owner), catalogue (userFolder)
{
}

PresetMenu::~PresetMenu()
{
    // Its callbacks hold safe pointers; the window itself is closed here.
    if (deleteConfirmation != nullptr)
    {
        deleteConfirmation->exitModalState (0);
        deleteConfirmation.reset();
    }
}

void PresetMenu::setFolder (const juce::File& folder)
{
    catalogue.setFolder (folder);
}

void PresetMenu::rebuildList()
{
    list.clear();

    const auto& programs = presets::programList();
    for (size_t i = 0; i < programs.size(); ++i)
        list.push_back ({ programs[i].name, {}, static_cast<int> (i), true });

    for (const auto& entry : catalogue.refresh())
        list.push_back ({ entry.name, entry.file, -1, false });
}

juce::PopupMenu PresetMenu::build()
{
    rebuildList();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&bar.getLookAndFeel());

    const auto currentName = bar.session.getLastPresetName();
    const auto currentSource = bar.session.getLastPresetSource();

    const auto deleted = std::exchange (deletedRow, {});
    const auto addDeletedRow = [this, &menu, &deleted]
    {
        juce::PopupMenu::Item item (deleted.name);
        item.itemID = kDeletedRowId;
        item.isEnabled = false;
        item.customComponent = new DeletedPresetItem (deleted.name, bar.scale);
        menu.addItem (std::move (item));
    };

    bool userHeader = false;
    int userRow = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& entry = list[i];
        if (entry.factory)
            continue;
        if (! userHeader)
        {
            menu.addSectionHeader ("User");
            userHeader = true;
        }
        if (deleted.name.isNotEmpty() && userRow++ == deleted.userRow)
            addDeletedRow();
        juce::PopupMenu::Item item (entry.name);
        item.itemID = static_cast<int> (i) + 1;
        item.isTicked = entry.name == currentName && currentSource == "user";
        item.customComponent = new UserPresetItem (bar, entry.name, entry.file, bar.scale);
        menu.addItem (std::move (item));
    }

    if (deleted.name.isNotEmpty() && deleted.userRow >= userRow)
    {
        if (! userHeader)
            menu.addSectionHeader ("User");
        addDeletedRow();
    }

    bool factoryHeader = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& entry = list[i];
        if (! entry.factory)
            continue;
        if (! factoryHeader)
        {
            menu.addSectionHeader ("Factory");
            factoryHeader = true;
        }
        menu.addItem (static_cast<int> (i) + 1, entry.name, true, entry.name == currentName && currentSource == "factory");
    }

    if (list.empty())
    {
        // A disabled placeholder; its ID lies outside the list so it can never load anything
        // (JUCE reserves 0 for "nothing chosen").
        juce::PopupMenu::Item placeholder ("(no presets found)");
        placeholder.itemID = 1;
        placeholder.isEnabled = false;
        menu.addItem (std::move (placeholder));
    }
    return menu;
}

void PresetMenu::show()
{
    auto menu = build();

    // Placed by screen area rather than attached to the name panel: an attached menu
    // swallows the press that closes it, which would make a double-click on the name
    // (rename) impossible once the first click has opened the menu.
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (bar.getParentComponent())
                       .withTargetScreenArea (bar.namePanel.getScreenBounds())
                       .withMinimumWidth (juce::jmax (bar.namePanel.getWidth(), r (260.0 * bar.scale)));

    open = true;
    const auto shown = ++generation;
    menu.showMenuAsync (options, [safeBar = juce::Component::SafePointer<PresetBar> (&bar), entries = list,
                                  shown] (int result)
    {
        if (safeBar == nullptr)
            return;
        if (shown == safeBar->presetMenu.generation)
            safeBar->presetMenu.open = false;
        if (result <= 0 || result > static_cast<int> (entries.size()))
            return;
        const auto& entry = entries[static_cast<size_t> (result - 1)];
        if (entry.factory)
            safeBar->loadFactoryPreset (entry.factoryIndex, entry.name);
        else
            safeBar->loadUserPreset (entry.file);
    });
}

void PresetMenu::showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen)
{
    closeDeleteConfirmation();

    deleteConfirmation = std::make_unique<DeleteConfirmPopup> (file, bar.scale);
    auto& popup = *deleteConfirmation;
    const juce::Component::SafePointer<PresetBar> safeBar (&bar);
    popup.onYes = [safeBar, file]
    {
        if (safeBar != nullptr)
            safeBar->presetMenu.deleteUserPresetFile (file);
    };
    popup.onNo = [safeBar]
    {
        if (safeBar != nullptr)
            safeBar->presetMenu.closeDeleteConfirmation();
    };

    auto userArea = deleteAreaOnScreen;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (deleteAreaOnScreen))
        userArea = display->userArea;

    popup.setBounds (deleteConfirmationBounds (deleteAreaOnScreen, bar.scale, userArea));
    popup.setAlwaysOnTop (true);
    popup.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    popup.setVisible (true);
    popup.toFront (true);
    popup.enterModalState (true, nullptr, false);
    popup.getNoButton().grabKeyboardFocus();
}

juce::Rectangle<int> PresetMenu::deleteConfirmationBounds (juce::Rectangle<int> deleteArea, float scale,
                                                          juce::Rectangle<int> userArea)
{
    auto w = r (240.0 * scale);
    if (w <= 200)
        w = 200;
    auto h = r (76.0 * scale);
    if (h <= 60)
        h = 60;
    const juce::Rectangle<int> wanted (deleteArea.getRight() - w, deleteArea.getBottom() + 4, w, h);
    return wanted.constrainedWithin (userArea.reduced (4));
}

void PresetMenu::closeDeleteConfirmation()
{
    if (deleteConfirmation == nullptr)
        return;

    // Often called from the popup's own button, inside its window's mouse handling: hide
    // it now; its window and the component go once that click has been handled.
    std::shared_ptr<DeleteConfirmPopup> closing (deleteConfirmation.release());
    closing->exitModalState (0);
    closing->setVisible (false);
    juce::MessageManager::callAsync ([closing] {});
}

void PresetMenu::deleteUserPresetFile (const juce::File& file)
{
    // Where the row stood among the user presets, so that the reopened menu can keep its
    // place and nothing else slides under the pointer.
    deletedRow = {};
    int userRow = 0;
    for (const auto& entry : list)
    {
        if (entry.factory)
            continue;
        if (entry.file == file)
        {
            deletedRow = { entry.name, userRow };
            break;
        }
        ++userRow;
    }

    if (file.existsAsFile())
        file.deleteFile();

    // The preset that is loaded keeps sounding and keeps its name, but is saved nowhere now.
    if (deletedRow.name.isNotEmpty() && deletedRow.name == bar.session.getLastPresetName()
        && bar.session.getLastPresetSource() == "user")
    {
        bar.session.setLastPresetSource ({});
        bar.session.setPresetModified (true);
        bar.forgetLoadedValues();
    }

    rebuildList();
    bar.namePanel.repaint();
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::callAsync ([safeBar = juce::Component::SafePointer<PresetBar> (&bar)]
    {
        if (safeBar != nullptr)
            safeBar->showPresetPopup();
    });
    closeDeleteConfirmation();
}
} // namespace orvane::gui
