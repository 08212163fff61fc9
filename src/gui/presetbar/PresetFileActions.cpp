/*
 * Provides the preset bar's Save, Save As and Load actions for user preset files, using JUCE alert
 * windows and an async file chooser. Every successful save goes through completeSave, which writes
 * the file with saveUnder and then updates the bar's label, list and modified state. A name that
 * is reserved is sent to the Save As dialog, and an existing file of another preset's name is
 * replaced only after a question. Open dialogs are tracked by SafePointers so that each kind opens
 * only once, and their callbacks reach the bar through SafePointers, deferring follow-up dialogs
 * with callAsync. A failed save sets a status notice that tick() counts down.
 */
#include "gui/presetbar/PresetFileActions.h"

#include "support/DebugLog.h"
#include "gui/presetbar/PresetBar.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

namespace orvane::gui
{
namespace
{
    constexpr int kStatusTicks = 120; // how long a save failure stays in the name field (4 s at 30 Hz)
} // namespace

PresetFileActions::PresetFileActions (PresetBar& owner, const juce::File& userFolder) : bar (owner), folder (userFolder)
{
}

PresetFileActions::~PresetFileActions()
{
    // The dialogs outlive nothing of ours: their callbacks hold safe pointers, and the
    // windows themselves are closed here.
    if (saveAsWindow != nullptr)
        saveAsWindow->exitModalState (0);
    // Result 0 is neither OK nor Replace, so the callbacks, which act only on 1, neither save nor
    // replace.
    if (replaceWindow != nullptr)
        replaceWindow->exitModalState (0);
    fileChooser.reset();
}

// Returns true only on the tick where the count reaches zero, so the bar repaints once; for
// example, after showSaveFailure sets 120, the 120th call clears the notice. With the count
// already at 0, nothing happens.
bool PresetFileActions::tick()
{
    if (statusTicksLeft > 0 && --statusTicksLeft == 0)
    {
        statusMessage.clear();
        return true;
    }
    return false;
}

// Existence checks use this rather than the raw name, so two names that sanitise alike are treated
// as the same file.
juce::File PresetFileActions::fileFor (const juce::String& name) const
{
    return folder.getChildFile (presets::sanitisePresetName (name) + presets::kPresetExtension);
}

bool PresetFileActions::saveUnder (const juce::String& name)
{
    // An empty File returned from saveUserPreset is taken as failure; on success, an earlier
    // failure notice is cleared at once instead of waiting for tick().
    const auto file = presets::saveUserPreset (name, {}, bar.state, {}, folder);
    if (file == juce::File())
    {
        showSaveFailure (name);
        return false;
    }
    statusMessage.clear();
    statusTicksLeft = 0;
    return true;
}

void PresetFileActions::completeSave (const juce::String& name)
{
    if (! saveUnder (name))
        return;

    // Only after a successful write is the label set to the user source, the values remembered as
    // loaded, the modified mark cleared and the list rebuilt so that the new file appears.
    bar.sounds.setLabel ({ name, "user", false });
    bar.rememberLoadedValues();
    bar.clearShownModified();
    bar.rebuildPresetList();
}

void PresetFileActions::showSaveFailure (const juce::String& name)
{
    statusMessage = "Could not save \"" + name + "\"";
    statusTicksLeft = kStatusTicks;
    // The name panel repaints now so the notice shows before the next tick.
    bar.namePanel.repaint();
    debugLog().logError ("saving preset \"" + name + "\" into " + folder.getFullPathName() + " failed");
}

void PresetFileActions::askToReplace (const juce::String& name, std::function<void()> onReplace)
{
    // Only one replace question exists at a time; an older one is closed with result 0, so its
    // onReplace never runs.
    if (replaceWindow != nullptr)
        replaceWindow->exitModalState (0);

    auto* window = new juce::AlertWindow ("Replace preset?",
                                          "A preset named \"" + presets::sanitisePresetName (name)
                                              + "\" already exists. Replace it with the current settings?",
                                          juce::MessageBoxIconType::QuestionIcon, bar.getTopLevelComponent());
    window->addButton ("Replace", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    replaceWindow = window;

    // The final true lets the window delete itself when dismissed, after which replaceWindow reads
    // null.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeBar = juce::Component::SafePointer<PresetBar> (&bar), onReplace = std::move (onReplace)] (int result)
        {
            // Escape maps to Cancel (0), so onReplace runs only for the Replace button and only
            // while the bar still exists.
            if (safeBar != nullptr && result == 1)
                onReplace();
        }),
        true);
}

bool PresetFileActions::isReservedPresetName (const juce::String& name)
{
    // Compared trimmed and case-insensitively: " default " and an empty or blank name are
    // reserved, as is any factory name in any case.
    const auto trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed.equalsIgnoreCase ("Default"))
        return true;
    for (const auto& program : presets::programList())
        if (program.name.trim().equalsIgnoreCase (trimmed))
            return true;
    return false;
}

juce::String PresetFileActions::suggestedPresetName (const juce::String& name) const
{
    const auto base = name.trim();
    if (base.isEmpty())
        return {};
    // For base "Init" it tries "Init 2", "Init 3" and so on, and returns the first that is neither
    // reserved nor an existing file.
    for (int number = 2;; ++number)
    {
        const auto candidate = base + " " + juce::String (number);
        if (! isReservedPresetName (candidate) && ! fileFor (candidate).existsAsFile())
            return candidate;
    }
}

void PresetFileActions::save()
{
    // A pending inline rename is committed before the session's name is read.
    if (bar.renaming)
        bar.commitInlineRename();

    // A user preset never takes a factory program's name (nor the placeholder's): the
    // menu would then list two presets of one name. Ask for another one instead.
    const auto name = bar.session.getLastPresetName().trim();
    if (isReservedPresetName (name))
    {
        saveAs();
        return;
    }

    // Overwriting without a question is only for the user preset this name came from.
    const auto ownFile = bar.session.getLastPresetSource() == "user";
    if (! ownFile && fileFor (name).existsAsFile())
    {
        askToReplace (name, [this, name] { completeSave (name); });
        return;
    }
    completeSave (name);
}

void PresetFileActions::saveAs()
{
    if (bar.renaming)
        bar.commitInlineRename();

    // A second request brings the open dialog to the front instead of opening another.
    if (saveAsWindow != nullptr)
    {
        saveAsWindow->toFront (true);
        return;
    }

    const auto current = bar.session.getLastPresetName().trim();
    openSaveAsDialog (current);
}

void PresetFileActions::openSaveAsDialog (const juce::String& wantedName)
{
    // Empty and "Default" are reserved but not factory names, so they get the plain prompt with
    // the wanted name prefilled; only a factory name gets the explanation and a suggested free
    // name.
    const auto taken = isReservedPresetName (wantedName) && wantedName.trim().isNotEmpty()
                       && ! wantedName.trim().equalsIgnoreCase ("Default");
    const auto message = taken ? "\"" + wantedName.trim() + "\" is the name of a factory preset. Enter another name for the new preset:"
                               : juce::String ("Enter a name for the new preset:");
    auto* window = new juce::AlertWindow ("Save preset as", message, juce::MessageBoxIconType::NoIcon, bar.getTopLevelComponent());
    window->addTextEditor ("name", taken ? suggestedPresetName (wantedName) : wantedName);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    saveAsWindow = window;

    // The window deletes itself once this callback has returned.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeBar = juce::Component::SafePointer<PresetBar> (&bar),
         safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window)] (int result)
        {
            if (safeBar == nullptr || safeWindow == nullptr || result != 1)
                return;

            // The callback captures no this; everything after this point goes through
            // safeBar->fileActions.
            const auto name = safeWindow->getTextEditorContents ("name").trim();
            if (name.isEmpty())
                return;

            // Asked once the name dialog has gone.
            if (isReservedPresetName (name))
            {
                // Run after the dialog has deleted itself, so saveAsWindow reads null then; the
                // check skips reopening if another Save As window opened meanwhile.
                juce::MessageManager::callAsync ([safeBar, name]
                {
                    if (safeBar != nullptr && safeBar->fileActions.saveAsWindow == nullptr)
                        safeBar->fileActions.openSaveAsDialog (name);
                });
                return;
            }

            auto& actions = safeBar->fileActions;
            if (actions.fileFor (name).existsAsFile())
            {
                juce::MessageManager::callAsync ([safeBar, name]
                {
                    if (safeBar != nullptr)
                        safeBar->fileActions.askToReplace (name, [safeBar, name]
                        {
                            if (safeBar != nullptr)
                                safeBar->fileActions.completeSave (name);
                        });
                });
                return;
            }
            // The name is free and not reserved, so it is saved with no further question.
            actions.completeSave (name);
        }),
        true);

    // Typing goes straight into the name, replacing what it suggests.
    if (auto* field = window->getTextEditor ("name"))
    {
        // Done after enterModalState so the modal window holds the focus.
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

void PresetFileActions::load()
{
    // Kept as a member because an async chooser must stay alive until its callback runs; a new
    // load replaces the previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Load preset", folder,
                                                       juce::String ("*") + presets::kPresetExtension);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeBar = juce::Component::SafePointer<PresetBar> (&bar)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  // A cancelled chooser gives a File that does not exist, so
                                  // nothing loads.
                                  if (safeBar != nullptr && file.existsAsFile())
                                      safeBar->loadUserPreset (file);
                              });
}
} // namespace orvane::gui
