#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <vector>

namespace orvane::gui
{
// A message-thread timer for the many controls that poll at one of a few common rates.
// It is used like juce::Timer (start, stop, a callback), but all the timers running at
// one rate share a single juce::Timer: a hundred polling controls then cost one timer
// wake-up per tick instead of a hundred thread hand-overs. A timer started or stopped
// from inside a tick takes effect from the next one; a new one first fires one period
// after it was started at the latest.
class SharedTimer
{
public:
    // The editor's two rates: fades and other motion, and polling a value that rests.
    static constexpr int kMotionHz = 60;
    static constexpr int kRestingPollHz = 30;

    SharedTimer();
    virtual ~SharedTimer();

    virtual void timerCallback() = 0;

    void startTimerHz (int timesPerSecond);
    void stopTimer() noexcept;
    bool isTimerRunning() const noexcept { return runningHz > 0; }

private:
    class Ticker;
    struct Registry;

    juce::SharedResourcePointer<Registry> registry;
    int runningHz = 0;

    JUCE_DECLARE_NON_COPYABLE (SharedTimer)
};
} // namespace orvane::gui
