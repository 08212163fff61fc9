/*
 * Keeps an undo history of the processor's parameter values on top of a juce::UndoManager. During
 * gestures, the first begin snapshots every value, and when the last open gesture ends, the
 * differences in the touched parameters become one step. recordChange turns any function's effect
 * into a step, and performAction, undo and redo pass through to the manager. Each step stores an
 * index with its before and after values and writes them back through apply. The applying flag is
 * set during every write the history makes itself, so those writes never open new steps.
 */
#include "gui/presetbar/SettingsHistory.h"

#include <algorithm>

namespace orvane::gui
{
// A step that sets the values it holds: after on perform (except the first time, when
// the change has already happened), before on undo.
class SettingsHistory::ValuesStep : public juce::UndoableAction
{
public:
    ValuesStep (SettingsHistory& owner, std::vector<Change> moved, StepCallbacks hooks)
        : history (owner), changes (std::move (moved)), callbacks (std::move (hooks))
    {
    }

    bool perform() override
    {
        // The first perform is the UndoManager::perform call, made after the values have already
        // changed; later performs are redos.
        if (alreadyDone)
        {
            alreadyDone = false;
            return true;
        }
        run (true);
        return true;
    }

    bool undo() override
    {
        run (false);
        return true;
    }

    // A step with 3 changes counts 4 units toward the manager's limits.
    int getSizeInUnits() override { return static_cast<int> (changes.size()) + 1; }

private:
    void run (bool redoing)
    {
        const auto setValues = [this, redoing] { history.apply (changes, redoing); };
        // When set, around wraps the write, receiving the direction and the function that does it;
        // the values are written only if it calls that function.
        if (callbacks.around)
            callbacks.around (redoing, setValues);
        else
            setValues();
    }

    SettingsHistory& history;
    std::vector<Change> changes;
    StepCallbacks callbacks;
    bool alreadyDone = true;
};

SettingsHistory::SettingsHistory (juce::AudioProcessor& p) : processor (p)
{
    const auto count = static_cast<size_t> (processor.getParameters().size());
    // One gesture counter and touched flag per parameter, sized from the parameter count here;
    // gestureChanged ignores indices outside it.
    openGestures.assign (count, 0);
    touched.assign (count, false);
}

std::vector<float> SettingsHistory::capture() const
{
    std::vector<float> values;
    const auto& parameters = processor.getParameters();
    values.reserve (static_cast<size_t> (parameters.size()));
    // Stored in parameter order, so each position matches a Change's index.
    for (auto* parameter : parameters)
        values.push_back (parameter->getValue());
    return values;
}

std::vector<SettingsHistory::Change> SettingsHistory::differences (const std::vector<float>& before,
                                                                   const std::vector<float>& after,
                                                                   const std::vector<bool>* onlyThese) const
{
    std::vector<Change> changes;
    const auto count = std::min (before.size(), after.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (onlyThese != nullptr && (i >= onlyThese->size() || ! (*onlyThese)[i]))
            continue;
        // Exact float comparison: a gesture that ends on exactly its starting value records
        // nothing.
        if (before[i] != after[i])
            changes.push_back ({ static_cast<int> (i), before[i], after[i] });
    }
    return changes;
}

juce::String SettingsHistory::nameFor (const std::vector<Change>& changes) const
{
    if (changes.size() == 1)
        if (auto* parameter = processor.getParameters()[changes.front().index])
            return "Change " + parameter->getName (64);
    return "Change settings";
}

void SettingsHistory::gestureChanged (int parameterIndex, bool starting)
{
    // While applying, gestures come from the history's own writes and are ignored.
    if (applying || ! juce::isPositiveAndBelow (parameterIndex, static_cast<int> (openGestures.size())))
        return;
    const auto index = static_cast<size_t> (parameterIndex);

    if (starting)
    {
        // The baseline is taken only when no gesture is open, so overlapping gestures merge: A
        // begins, B begins, A ends (one still open, nothing), B ends, and one step holds both.
        if (totalOpen == 0)
        {
            baseline = capture();
            std::fill (touched.begin(), touched.end(), false);
        }
        ++openGestures[index];
        ++totalOpen;
        touched[index] = true;
        return;
    }

    // An end without its begin (a gesture begun before this history existed) is ignored.
    if (openGestures[index] == 0)
        return;
    --openGestures[index];
    if (--totalOpen > 0)
        return;

    // Only touched parameters are compared, so values changed elsewhere during the gesture are
    // left out of the step.
    auto changes = differences (baseline, capture(), &touched);
    if (changes.empty())
        return;
    const auto name = nameFor (changes);
    undoManager.beginNewTransaction (name);
    undoManager.perform (new ValuesStep (*this, std::move (changes), {}), name);
}

void SettingsHistory::recordChange (const juce::String& name, const std::function<void()>& change,
                                    StepCallbacks callbacks)
{
    const auto before = capture();
    {
        // Whatever gestures the change itself makes belong to this one step.
        const juce::ScopedValueSetter<bool> guard (applying, true);
        // The diff below covers every parameter the call changed.
        change();
    }
    auto changes = differences (before, capture(), nullptr);
    if (changes.empty())
        return;
    undoManager.beginNewTransaction (name);
    undoManager.perform (new ValuesStep (*this, std::move (changes), std::move (callbacks)), name);
}

void SettingsHistory::performAction (const juce::String& name, juce::UndoableAction* action)
{
    undoManager.beginNewTransaction (name);
    const juce::ScopedValueSetter<bool> guard (applying, true);
    // The action's own perform also runs with applying set.
    undoManager.perform (action, name);
}

bool SettingsHistory::undo()
{
    const juce::ScopedValueSetter<bool> guard (applying, true);
    return undoManager.undo();
}

bool SettingsHistory::redo()
{
    const juce::ScopedValueSetter<bool> guard (applying, true);
    return undoManager.redo();
}

void SettingsHistory::apply (const std::vector<Change>& changes, bool redoing)
{
    const juce::ScopedValueSetter<bool> guard (applying, true);
    const auto& parameters = processor.getParameters();
    for (const auto& change : changes)
    {
        // An index outside the parameter array yields null and is skipped.
        if (auto* parameter = parameters[change.index])
        {
            // Bracketed as a gesture so that a host writing automation records it.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (redoing ? change.after : change.before);
            parameter->endChangeGesture();
        }
    }
}
} // namespace orvane::gui
