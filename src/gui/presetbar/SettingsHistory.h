#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace orvane::gui
{
// Undo and redo of the editor's settings changes, through a juce::UndoManager. Every
// change gesture a control makes (from its first begin to the end of the last open one)
// becomes one step holding the values it moved; a preset load, favourite recall or
// A/B switch becomes one step around the whole change. Host automation makes no
// gestures and so never enters the history. The history lasts as long as its owner.
class SettingsHistory
{
public:
    // Runs a step being undone (false) or redone (true) in place of setting its values
    // directly: it calls `setValues` once, between whatever it does before and after.
    struct StepCallbacks
    {
        std::function<void (bool redoing, const std::function<void()>& setValues)> around;
    };

    explicit SettingsHistory (juce::AudioProcessor& processor);

    // From the processor's gesture relay.
    void gestureChanged (int parameterIndex, bool starting);

    // Runs `change` (which sets the parameters directly, e.g. by replacing the state) and
    // records what it moved as one step named `name`. Nothing is recorded when the
    // values did not move.
    void recordChange (const juce::String& name, const std::function<void()>& change, StepCallbacks callbacks = {});

    // Performs an action as its own step (for steps that are more than values).
    void performAction (const juce::String& name, juce::UndoableAction* action);

    bool undo();
    bool redo();
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    juce::String getUndoDescription() const { return undoManager.getUndoDescription(); }
    juce::String getRedoDescription() const { return undoManager.getRedoDescription(); }
    void clear() { undoManager.clearUndoHistory(); }

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // True while a step is being undone or redone (its own gestures are not recorded).
    bool isApplying() const noexcept { return applying; }

    struct Change
    {
        int index;
        float before, after;
    };

private:
    class ValuesStep;

    std::vector<float> capture() const;
    std::vector<Change> differences (const std::vector<float>& before, const std::vector<float>& after,
                                      const std::vector<bool>* onlyThese) const;
    void apply (const std::vector<Change>& changes, bool redoing);
    juce::String nameFor (const std::vector<Change>& changes) const;

    juce::AudioProcessor& processor;
    juce::UndoManager undoManager { 30000, 200 };

    // The open gestures: how many per parameter, which ones took part, and the values
    // when the first of them began.
    std::vector<int> openGestures;
    std::vector<bool> touched;
    int totalOpen = 0;
    std::vector<float> baseline;
    bool applying = false;
};
} // namespace orvane::gui
