#pragma once

#include "session/MasterSwitchInterlock.h"
#include "session/SessionMemory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvane
{
// The one way a sound comes in and the one way the sound that plays is taken out.
//
// Every load (a host's program change, a factory program or a preset file from the
// menu, a favourite, an A/B slot, an undo step of a load, a restored state) runs the
// same transaction: the parameter changes it causes do not count as user edits (the
// process-wide suppression window is open before and after), the output fades around
// it, the master switch interlock takes the loaded switches as they are and drops the
// switch changes still queued against the settings it replaced, the previous values
// start from the loaded sound, and the label (name, source, modified mark) says what
// now sounds. A load that cannot read its sound changes nothing, not even the fade.
//
// It holds references only, so whatever owns the parameters and the session (the
// plug-in, a renderer, a test) can drive it. Message thread only.
class SoundSwitcher
{
public:
    // What the preset bar says of a sound: its name, where it came from ("user",
    // "factory" or empty) and whether what sounds has moved away from it.
    struct Label
    {
        juce::String name, source;
        bool modified = false;

        bool operator== (const Label&) const = default;
    };

    // What an A/B switch did: whether it loaded the other slot (a slot never used starts
    // as a copy of the one left, so nothing loads), and whether that slot carried its
    // own label (slots kept by versions before labels carry none).
    struct CompareSwitch
    {
        bool loaded = false;
        bool labelFromSlot = false;
    };

    // `requestPresetFade` fades the output around the load; empty where nothing plays.
    SoundSwitcher (juce::AudioProcessorValueTreeState& parameters, SessionMemory& session,
                   MasterSwitchInterlock& interlock, std::function<void()> requestPresetFade);

    SessionMemory& getSession() noexcept { return session; }
    const SessionMemory& getSession() const noexcept { return session; }

    Label getLabel() const;
    void setLabel (const Label& label);

    //==============================================================================
    // A host's program change; the label stays as it was. False (and nothing changes)
    // for an index outside the program list.
    bool loadProgram (int index);
    // A factory program chosen by name, labelled with that name.
    bool loadFactoryProgram (int index, const juce::String& name);
    // A user preset file, labelled with presetNameOf it.
    bool loadPresetFile (const juce::File& file);
    // The name a preset file carries, else its file name.
    static juce::String presetNameOf (const juce::File& file);
    // Favourite slot 1..5. The label keeps its name but is marked modified: the name
    // shown no longer describes what sounds. False for an empty slot.
    bool recallFavourite (int slot);
    // Keeps the live sound and its label in the active A/B slot, makes the other slot
    // active and loads what it holds with its label.
    CompareSwitch switchCompareSlot();
    // An undo or redo step of a load: `setValues` puts the step's values back, and the
    // label becomes the one the step had.
    void applyHistoryStep (const std::function<void()>& setValues, const Label& label);
    // The parameter part of a state restore. No fade (a restore asks for its own) and no
    // label or previous values: the state carries those.
    void restoreParameters (const juce::ValueTree& state);

    //==============================================================================
    // The sound that plays: the parameters without the listener's oversampling choice
    // and without the session's memory.
    juce::ValueTree captureSound() const;
    // The sound with its label, as an A/B slot keeps it.
    juce::ValueTree captureCompareSlot() const;
    // Keeps the sound in favourite slot 1..5 under the label's name ("Favourite n"
    // while there is none).
    void storeFavourite (int slot);

private:
    struct Load
    {
        std::function<bool()> replace; // puts the sound in; false when there was none
        std::function<void()> record;  // marks what now sounds, once it is in
        bool fade = true;
        bool snapshot = true;
    };

    bool run (const Load& load);
    void replaceWithSound (const juce::ValueTree& sound);
    std::vector<float> currentValues() const;

    juce::AudioProcessorValueTreeState& parameters;
    SessionMemory& session;
    MasterSwitchInterlock& interlock;
    std::function<void()> requestPresetFade;
};
} // namespace orvane
