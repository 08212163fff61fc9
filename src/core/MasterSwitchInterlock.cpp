/*
 * Couples a master enable switch with the per-stage enable switches. Turning the master off
 * remembers each stage's switch and turns them all off, and turning it back on restores the
 * remembered set. Turning a stage on while the master is off turns the master on and forgets the
 * remembered set. Changes made off the message thread are parked in atomics and replayed by
 * service(). While isMuted() reports true, changes are dropped. The remembered set can be written
 * as text and read back, so it travels with the saved state.
 */
#include "MasterSwitchInterlock.h"

#include "ParameterLayout.h"

namespace orvane
{
namespace
{
    constexpr int kMaster = 0;
    constexpr float kSameValueTolerance = 1.0e-4f;
} // namespace

// Index 0 is the master (kMaster). Indices 1 to kNumStages are the stages in the order
// enableSwitchIds gives, so stage s lives at switches[s + 1].
const std::array<const char*, MasterSwitchInterlock::kNumSwitches>& MasterSwitchInterlock::switchIds()
{
    return enableSwitchIds();
}

MasterSwitchInterlock::MasterSwitchInterlock (juce::AudioProcessorValueTreeState& state)
{
    // An id with no parameter leaves a null entry; setSwitch and isSwitchOn skip null and treat it
    // as off.
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i] = state.getParameter (switchIds()[i]);
}

void MasterSwitchInterlock::switchChanged (const juce::String& parameterId, float newValue)
{
    int index = -1;
    for (int i = 0; i < kNumSwitches; ++i)
        if (parameterId == switchIds()[static_cast<size_t> (i)])
            index = i;
    // Ids that are not enable switches are ignored. A change made while muted is dropped outright,
    // not parked.
    if (index < 0 || isMuted())
        return;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Taken up by service() on the message thread; only atomics here, as this may
        // be the audio thread.
        parkedValue[static_cast<size_t> (index)].store (newValue, std::memory_order_relaxed);
        // The release store pairs with the acquire exchange in service, so the value stored just
        // before is seen there. A second change before service runs overwrites the first, so only
        // the latest value per switch is replayed.
        parked[static_cast<size_t> (index)].store (true, std::memory_order_release);
        return;
    }

    run (index, newValue);
}

void MasterSwitchInterlock::service()
{
    // The mute lasts until this call; changes made while it held were dropped in switchChanged,
    // not parked.
    mutedUntilServiced.store (false);
    for (int i = 0; i < kNumSwitches; ++i)
        if (parked[static_cast<size_t> (i)].exchange (false, std::memory_order_acq_rel))
            if (! isMuted())
                run (i, parkedValue[static_cast<size_t> (i)].load (std::memory_order_relaxed));
}

void MasterSwitchInterlock::run (int switchIndex, float newValue)
{
    // The interlock's own switch changes come back through parameterChanged.
    if (guard.exchange (true))
        return;

    auto* master = switches[kMaster];
    const bool turnedOn = newValue >= 0.5f;

    if (switchIndex == kMaster)
    {
        if (! turnedOn)
        {
            {
                // The stages are read before any of them is switched off, so the saved set is what
                // the user had. For example, stages on, off, on are saved as true, false, true.
                const std::lock_guard<std::mutex> lock (savedLock);
                for (int s = 0; s < kNumStages; ++s)
                    saved[static_cast<size_t> (s)] = isSwitchOn (switches[static_cast<size_t> (s + 1)]);
                hasSaved = true;
            }
            for (int s = 0; s < kNumStages; ++s)
                setSwitch (switches[static_cast<size_t> (s + 1)], false);
        }
        else
        {
            std::array<bool, kNumStages> restore {};
            bool restoreSaved = false;
            {
                const std::lock_guard<std::mutex> lock (savedLock);
                restoreSaved = hasSaved;
                restore = saved;
                // The remembered set is consumed, so a second master-on without a master-off in
                // between restores nothing.
                hasSaved = false;
            }
            if (restoreSaved)
                for (int s = 0; s < kNumStages; ++s)
                    setSwitch (switches[static_cast<size_t> (s + 1)], restore[static_cast<size_t> (s)]);
        }
    }
    else if (turnedOn && master != nullptr && ! isSwitchOn (master))
    {
        // Turning a stage on makes the remembered set stale. A later master off and on starts
        // again from the switches as they stand then.
        forgetSavedStages();
        setSwitch (master, true);
    }

    guard.store (false);
}

void MasterSwitchInterlock::setSwitch (juce::RangedAudioParameter* parameter, bool on)
{
    if (parameter == nullptr)
        return;
    const float target = on ? 1.0f : 0.0f;
    // No write, gesture or host notification happens when the value is already within 1e-4 of the
    // target.
    if (std::abs (parameter->getValue() - target) < kSameValueTolerance)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
}

bool MasterSwitchInterlock::isSwitchOn (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

juce::String MasterSwitchInterlock::savedStagesText() const
{
    const std::lock_guard<std::mutex> lock (savedLock);
    if (! hasSaved)
        return {};
    juce::String text;
    // One character per stage in stage order, for example "101" for stages on, off, on. The result
    // is empty when nothing is remembered.
    for (bool on : saved)
        text << (on ? "1" : "0");
    return text;
}

void MasterSwitchInterlock::restoreSavedStages (const juce::String& text)
{
    // Anything other than exactly kNumStages characters of 0 and 1, empty text included, clears
    // the remembered set.
    const bool valid = text.length() == kNumStages && text.containsOnly ("01");
    const std::lock_guard<std::mutex> lock (savedLock);
    hasSaved = valid;
    for (int s = 0; s < kNumStages; ++s)
        saved[static_cast<size_t> (s)] = valid && text[s] == '1';
}

void MasterSwitchInterlock::forgetSavedStages()
{
    const std::lock_guard<std::mutex> lock (savedLock);
    hasSaved = false;
    saved = {};
}
} // namespace orvane
