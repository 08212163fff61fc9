/*
 * Every way a sound comes in is wrapped as a Load, made of a replace step and a record step, and
 * handed to run. run opens the suppression window, asks for the fade and mutes the interlock while
 * the parameters are replaced. Only when the replace succeeds does it drop queued switch changes,
 * snapshot the previous values and record the label. The label's three fields live in
 * SessionMemory and go through getLabel and setLabel. An A/B slot keeps its label in three slot
 * properties, which replaceWithSound strips before the sound goes in.
 */
#include "session/SoundSwitcher.h"

#include "session/SuppressionWindow.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTrees.h"

namespace orvane
{
namespace
{
    // The label an A/B slot keeps beside its sound.
    const juce::Identifier kSlotPresetName { "slotPresetName" };
    const juce::Identifier kSlotPresetSource { "slotPresetSource" };
    const juce::Identifier kSlotPresetModified { "slotPresetModified" };

    // An index counts only when it lies in [0, programList().size()); a negative index, or one
    // equal to the size, is refused before run, so nothing fades.
    bool isProgram (int index) { return juce::isPositiveAndBelow (index, static_cast<int> (presets::programList().size())); }
} // namespace

SoundSwitcher::SoundSwitcher (juce::AudioProcessorValueTreeState& p, SessionMemory& s, MasterSwitchInterlock& i,
                              std::function<void()> fade)
    : parameters (p), session (s), interlock (i), requestPresetFade (std::move (fade))
{
}

SoundSwitcher::Label SoundSwitcher::getLabel() const
{
    return { session.getLastPresetName(), session.getLastPresetSource(), session.isPresetModified() };
}

void SoundSwitcher::setLabel (const Label& label)
{
    session.setLastPresetName (label.name);
    session.setLastPresetSource (label.source);
    session.setPresetModified (label.modified);
}

//==============================================================================
bool SoundSwitcher::run (const Load& load)
{
    // The window opens before the fade and the replace, so the first notifications of the load
    // already fall inside it.
    extendSuppressionWindow();
    if (load.fade && requestPresetFade)
        requestPresetFade();

    bool replaced = false;
    {
        // The sound sets the switches as it has them; that is no interlock action.
        const MasterSwitchInterlock::ScopedMute mute (interlock);
        replaced = load.replace();
    }
    if (replaced)
    {
        // Only a replace that happened drops the queued switch changes, since they were made
        // against the settings just replaced; a failed replace leaves the queue, previous values
        // and label as they were.
        interlock.supersedeQueued();
        if (load.snapshot)
            session.snapshotPreviousValues();
        if (load.record)
            load.record();
    }
    // The changes the load caused may still be arriving: the window runs on from here.
    extendSuppressionWindow();
    return replaced;
}

bool SoundSwitcher::loadProgram (int index)
{
    if (! isProgram (index))
        return false;
    // The lambda captures index by reference, which holds because run calls it before returning.
    // The record step is an empty function, so run skips it and the label stays.
    return run ({ [&] { presets::loadProgram (parameters, presets::programList(), index); return true; }, {} });
}

bool SoundSwitcher::loadFactoryProgram (int index, const juce::String& name)
{
    if (! isProgram (index))
        return false;
    return run ({ [&] { presets::loadProgram (parameters, presets::programList(), index); return true; },
                  [&] { setLabel ({ name, "factory", false }); } });
}

bool SoundSwitcher::loadPresetFile (const juce::File& file)
{
    // Read before anything starts, so that a file that is no preset changes nothing.
    const auto presetState = presets::readPresetState (file);
    if (! presetState.isValid())
        return false;

    const auto name = presetNameOf (file);
    return run ({ [&] { presets::applyPresetState (presetState, parameters); return true; },
                  [&] { setLabel ({ name, "user", false }); } });
}

juce::String SoundSwitcher::presetNameOf (const juce::File& file)
{
    const auto name = presets::readPresetInfo (file).name;
    // An empty name in the preset's info falls back to the file name with its last extension
    // removed.
    return name.isNotEmpty() ? name : file.getFileNameWithoutExtension();
}

bool SoundSwitcher::recallFavourite (int slot)
{
    const auto view = session.getFavouriteSlot (slot);
    // An unoccupied slot, or an occupied one whose state is invalid, is refused before run, so
    // nothing fades or changes.
    if (! view.occupied || ! view.state.isValid())
        return false;
    // The label is read before the load, and the record step writes it back marked modified, so
    // the name that was showing stays.
    const auto before = getLabel();
    return run ({ [&] { replaceWithSound (view.state); return true; },
                  [&] { setLabel ({ before.name, before.source, true }); } });
}

SoundSwitcher::CompareSwitch SoundSwitcher::switchCompareSlot()
{
    // The stored index is clamped, so a stored 5 acts as slot 1 (other 0) and a stored -2 as slot
    // 0 (other 1).
    const auto active = juce::jlimit (0, 1, session.getActiveCompareSlot());
    const auto other = 1 - active;

    const auto left = getLabel();
    const auto otherSound = session.getCompareSlot (other);
    // The live sound and label go into the active slot, and the other slot becomes active, before
    // anything loads, so this happens even when the other slot is empty.
    session.storeCompareSlot (active, captureCompareSlot());
    session.setActiveCompareSlot (other);

    CompareSwitch result;
    // An other slot that holds nothing loads nothing: the live sound stays and both result flags
    // stay false.
    if (! otherSound.isValid())
        return result;

    result.loaded = true;
    // A slot counts as labelled when it carries the name property; its source and modified mark
    // are then read from the same slot.
    result.labelFromSlot = otherSound.hasProperty (kSlotPresetName);
    // Values taken before the load are compared after it: an unlabelled slot keeps the left label,
    // and it is marked modified if it already was or if any parameter value changed.
    const auto before = currentValues();
    run ({ [&] { replaceWithSound (otherSound); return true; },
           [&]
           {
               if (result.labelFromSlot)
                   setLabel ({ otherSound.getProperty (kSlotPresetName).toString(),
                               otherSound.getProperty (kSlotPresetSource).toString(),
                               static_cast<bool> (otherSound.getProperty (kSlotPresetModified)) });
               else // what sounds may differ from the name it was kept under
                   setLabel ({ left.name, left.source, left.modified || currentValues() != before });
           } });
    return result;
}

void SoundSwitcher::applyHistoryStep (const std::function<void()>& setValues, const Label& label)
{
    run ({ [&] { setValues(); return true; }, [&] { setLabel (label); } });
}

void SoundSwitcher::restoreParameters (const juce::ValueTree& state)
{
    // The record step is empty, so the label is untouched. Skipping the snapshot leaves the
    // previous values to the session memory that restoreState puts back after this call.
    Load load { [&] { presets::replaceParameterState (parameters, state); return true; }, {} };
    load.fade = false;
    load.snapshot = false;
    run (load);
}

void SoundSwitcher::replaceWithSound (const juce::ValueTree& sound)
{
    // The copy leaves the caller's tree, such as a stored slot, with its label properties; only
    // the copy loses them before it becomes parameter state.
    auto recalled = sound.createCopy();
    for (const auto& id : { kSlotPresetName, kSlotPresetSource, kSlotPresetModified })
        recalled.removeProperty (id, nullptr);
    // The live state is taken here, before the replace, while it still holds the current settings.
    presets::patchPersonalPreferences (recalled, parameters.copyState());
    presets::replaceParameterState (parameters, recalled);
}

std::vector<float> SoundSwitcher::currentValues() const
{
    std::vector<float> values;
    // One value per parameter in host order, so two vectors from the same parameters compare
    // element by element.
    for (auto* parameter : parameters.processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

//==============================================================================
juce::ValueTree SoundSwitcher::captureSound() const
{
    return presets::soundOf (parameters.copyState());
}

juce::ValueTree SoundSwitcher::captureCompareSlot() const
{
    auto sound = captureSound();
    const auto label = getLabel();
    // These are the same three properties that replaceWithSound removes before a slot is loaded.
    sound.setProperty (kSlotPresetName, label.name, nullptr);
    sound.setProperty (kSlotPresetSource, label.source, nullptr);
    sound.setProperty (kSlotPresetModified, label.modified, nullptr);
    return sound;
}

void SoundSwitcher::storeFavourite (int slot)
{
    auto name = session.getLastPresetName();
    // With no preset name, slot 3 is stored as "Favourite 3"; the slot number is used as given.
    if (name.isEmpty())
        name = "Favourite " + juce::String (slot);
    session.storeFavouriteSlot (slot, name, captureSound());
}
} // namespace orvane
