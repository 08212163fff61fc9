#include "MasterSwitchInterlock.h"

#include "ParameterLayout.h"

namespace orvane
{
namespace
{
    constexpr int kMaster = 0;
    constexpr float kSameValueTolerance = 1.0e-4f;
} // namespace

const std::array<const char*, MasterSwitchInterlock::kNumSwitches>& MasterSwitchInterlock::switchIds()
{
    return enableSwitchIds();
}

MasterSwitchInterlock::MasterSwitchInterlock (juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < switches.size(); ++i)
    {
        switches[i] = state.getParameter (switchIds()[i]);
        lastSeen[i].store (isSwitchOn (switches[i]));
    }
}

void MasterSwitchInterlock::switchChanged (const juce::String& parameterId, float newValue)
{
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // A preset load has landed: the remembered stages and the queued changes belonged
    // to the old settings.
    if (onMessageThread && mutedUntilServiced.load() && ! guard.load())
    {
        forgetSavedStages();
        supersedeQueued();
    }

    int index = -1;
    for (int i = 0; i < kNumSwitches; ++i)
        if (parameterId == switchIds()[static_cast<size_t> (i)])
            index = i;
    if (index < 0)
        return;

    const bool isOn = newValue >= 0.5f;
    const bool wasOn = lastSeen[static_cast<size_t> (index)].exchange (isOn);
    if (onMessageThread && guard.load())
        return; // the interlock's own change coming back
    if (isMuted() || wasOn == isOn)
        return;

    const Change change { index, wasOn, isOn };
    if (! onMessageThread)
    {
        // Only the lock-free queue here, as this may be the audio thread. A change that
        // finds the queue full (hundreds of switch flips within one timer tick) is not
        // acted on; the switch itself keeps its value.
        queue.push (change);
        return;
    }

    runQueued (&change);
}

void MasterSwitchInterlock::service()
{
    mutedUntilServiced.store (false);
    if (isMuted())
        return;
    runQueued (nullptr);
}

void MasterSwitchInterlock::supersedeQueued() noexcept
{
    Change dropped;
    while (queue.pop (dropped))
    {
    }
}

void MasterSwitchInterlock::runQueued (const Change* latest)
{
    std::array<Change, SwitchChangeQueue::kCapacity + 1> changes;
    int count = 0;
    while (count < static_cast<int> (SwitchChangeQueue::kCapacity) && queue.pop (changes[static_cast<size_t> (count)]))
        ++count;
    if (latest != nullptr)
        changes[static_cast<size_t> (count++)] = *latest;
    if (count > 0)
        run (changes.data(), count);
}

void MasterSwitchInterlock::run (const Change* changes, int count)
{
    // The interlock's own switch changes come back through parameterChanged.
    if (guard.exchange (true))
        return;

    // The switches as they stood before the first change: each changed switch as its
    // first change found it, the others as they are now.
    std::array<bool, kNumSwitches> on {};
    std::array<bool, kNumSwitches> seen {};
    for (size_t i = 0; i < on.size(); ++i)
        on[i] = isSwitchOn (switches[i]);
    for (int c = 0; c < count; ++c)
    {
        const auto i = static_cast<size_t> (changes[c].switchIndex);
        if (! seen[i])
            on[i] = changes[c].wasOn;
        seen[i] = true;
    }

    // Each change in turn, as if the interlock had seen it when it was made.
    for (int c = 0; c < count; ++c)
    {
        const auto& change = changes[c];
        on[static_cast<size_t> (change.switchIndex)] = change.isOn;

        if (change.switchIndex == kMaster)
        {
            const std::lock_guard<std::mutex> lock (savedLock);
            if (! change.isOn)
            {
                for (int s = 0; s < kNumStages; ++s)
                {
                    saved[static_cast<size_t> (s)] = on[static_cast<size_t> (s + 1)];
                    on[static_cast<size_t> (s + 1)] = false;
                }
                hasSaved = true;
            }
            else if (hasSaved)
            {
                for (int s = 0; s < kNumStages; ++s)
                    on[static_cast<size_t> (s + 1)] = saved[static_cast<size_t> (s)];
                hasSaved = false;
            }
        }
        else if (change.isOn && ! on[kMaster])
        {
            {
                const std::lock_guard<std::mutex> lock (savedLock);
                hasSaved = false;
                saved = {};
            }
            on[kMaster] = true;
        }
    }

    for (size_t i = 0; i < on.size(); ++i)
        setSwitch (switches[i], on[i]);

    guard.store (false);
}

void MasterSwitchInterlock::setSwitch (juce::RangedAudioParameter* parameter, bool on)
{
    if (parameter == nullptr)
        return;
    const float target = on ? 1.0f : 0.0f;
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
    for (bool on : saved)
        text << (on ? "1" : "0");
    return text;
}

void MasterSwitchInterlock::restoreSavedStages (const juce::String& text)
{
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
