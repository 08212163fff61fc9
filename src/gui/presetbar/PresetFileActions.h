#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvane::gui
{
class PresetBar;

// The preset bar's file actions: "Save", "Save As" (with the replace question and the
// reserved names) and "Load" from a file chooser, and the notice a failed save leaves
// in the name field.
class PresetFileActions
{
public:
    PresetFileActions (PresetBar& bar, const juce::File& userFolder);
    ~PresetFileActions();

    // Where user presets are saved and chosen from.
    void setFolder (const juce::File& newFolder) { folder = newFolder; }
    const juce::File& getFolder() const noexcept { return folder; }

    // "Save" writes under the current name without asking only when that name is the
    // user preset last loaded or saved; a file of that name that is another preset (one
    // renamed to) is replaced only after the user agrees. A factory program's name (or
    // none) asks for another name through "Save As".
    void save();
    // Asks for a name, its field focused with the text selected; asks before replacing
    // a file of the same cleaned-up name, and asks again, suggesting a free name
    // ("Init 2"), for a factory program's name.
    void saveAs();
    void load();

    // Empty, "Default" or a factory program's name (in any case): not for a user preset.
    static bool isReservedPresetName (const juce::String& name);
    // `name` followed by the first number from 2 that makes a free user preset name.
    juce::String suggestedPresetName (const juce::String& name) const;

    juce::AlertWindow* getSaveAsWindow() noexcept { return saveAsWindow.getComponent(); }
    juce::AlertWindow* getReplaceWindow() noexcept { return replaceWindow.getComponent(); }

    // A short notice in place of the name after a failed save; empty otherwise.
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    void clearStatus() { statusMessage.clear(); }
    // One tick of the bar's 30 Hz timer: true when the notice has just expired.
    bool tick();

private:
    void openSaveAsDialog (const juce::String& wantedName);
    bool saveUnder (const juce::String& name);
    void completeSave (const juce::String& name);
    void askToReplace (const juce::String& name, std::function<void()> onReplace);
    juce::File fileFor (const juce::String& name) const;
    void showSaveFailure (const juce::String& name);

    PresetBar& bar;
    juce::File folder;
    juce::Component::SafePointer<juce::AlertWindow> saveAsWindow;
    juce::Component::SafePointer<juce::AlertWindow> replaceWindow;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String statusMessage;
    int statusTicksLeft = 0;
};
} // namespace orvane::gui
