#pragma once

#include "SwitchChangeQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

namespace orvane
{
// Ties the nine stage switches to the master switch ("input-enable"): switching the
// master off switches the stages off and remembers them, switching it on restores
// exactly those, and switching a stage on while the master is off switches the
// master on. It acts on the message thread only; switches changed on another thread
// (host automation on the audio thread) are queued in the order they were made and
// taken up by service(), which the processor's timer calls, as if each had been seen
// when it was made. Loads of a saved state, a program or a preset set the switches as
// they were saved, so the interlock ignores them.
class MasterSwitchInterlock
{
public:
    static constexpr int kNumSwitches = 10; // the master first, then the nine stages
    static constexpr int kNumStages = 9;

    explicit MasterSwitchInterlock (juce::AudioProcessorValueTreeState& state);

    // From parameterChanged, for every parameter, on any thread.
    void switchChanged (const juce::String& parameterId, float newValue);

    // Message thread: runs the changes queued by other threads and ends a mute taken
    // by muteUntilServiced.
    void service();

    // While one of these lives, switch changes are not user actions and are ignored.
    class ScopedMute
    {
    public:
        explicit ScopedMute (MasterSwitchInterlock& owner) noexcept : interlock (owner) { interlock.muteDepth.fetch_add (1); }
        ~ScopedMute() { interlock.muteDepth.fetch_sub (1); }
        ScopedMute (const ScopedMute&) = delete;
        ScopedMute& operator= (const ScopedMute&) = delete;

    private:
        MasterSwitchInterlock& interlock;
    };

    // For loads that run later in the same message-thread callback (the preset bar asks
    // for its fade and then loads): ignore switch changes until the next service().
    // The remembered stages are forgotten only once the load changes a parameter, so a
    // load that fails leaves the memory as it was.
    void muteUntilServiced() noexcept { mutedUntilServiced.store (true); }
    // Message thread, after a load has replaced the settings (a restored state, a
    // program, a preset): the changes still queued were made to the settings it
    // replaced, so they are dropped instead of being replayed on top of it.
    void supersedeQueued() noexcept;
    bool isMuted() const noexcept { return muteDepth.load() > 0 || mutedUntilServiced.load(); }

    // The stage switches remembered while the master is off, as nine '0'/'1'
    // characters in stage order; empty when nothing is remembered.
    juce::String savedStagesText() const;
    // Takes a text as savedStagesText writes it; anything else forgets the memory.
    void restoreSavedStages (const juce::String& text);
    void forgetSavedStages();

    static const std::array<const char*, kNumSwitches>& switchIds();

private:
    using Change = SwitchChangeQueue::Change;

    // Message thread: replays the queued changes and then `latest` (when given) in order.
    void runQueued (const Change* latest);
    void run (const Change* changes, int count);
    static void setSwitch (juce::RangedAudioParameter* parameter, bool on);
    static bool isSwitchOn (const juce::RangedAudioParameter* parameter);

    std::array<juce::RangedAudioParameter*, kNumSwitches> switches {};
    // Every switch as last reported, so that a queued change knows what it replaced.
    std::array<std::atomic<bool>, kNumSwitches> lastSeen {};
    SwitchChangeQueue queue;

    std::atomic<bool> guard { false };
    std::atomic<int> muteDepth { 0 };
    std::atomic<bool> mutedUntilServiced { false };

    mutable std::mutex savedLock;
    std::array<bool, kNumStages> saved {};
    bool hasSaved = false;
};
} // namespace orvane
