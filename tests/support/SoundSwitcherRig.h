#pragma once

#include "session/MasterSwitchInterlock.h"
#include "session/SessionMemory.h"
#include "session/SoundSwitcher.h"

namespace orvane::test
{
// A sound switcher with its own session memory and interlock over any parameter state,
// for the editor and the preset bar without the plug-in around them. It counts the
// fades it is asked for instead of fading anything.
struct SoundSwitcherRig
{
    explicit SoundSwitcherRig (juce::AudioProcessorValueTreeState& state)
        : session (state), interlock (state), switcher (state, session, interlock, [this] { ++fadeRequests; })
    {
    }

    SessionMemory session;
    MasterSwitchInterlock interlock;
    int fadeRequests = 0;
    SoundSwitcher switcher;
};
} // namespace orvane::test
