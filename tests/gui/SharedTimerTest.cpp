#include "gui/controls/SharedTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvane::gui;

namespace
{
struct CountingTimer : public SharedTimer
{
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }

    int ticks = 0;
    std::function<void()> onTick;
};

// Delivers messages until the condition holds (or five seconds pass, so a broken timer
// fails the test rather than hanging it).
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        orvane::gui::testing::pump (5);
    return condition();
}
} // namespace

TEST (SharedTimer, TimersAtOneRateTickTogetherAndStartOrStopFromTheNextTick)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    CountingTimer first, second, fast;
    auto doomed = std::make_unique<CountingTimer>();
    CountingTimer late;
    first.startTimerHz (30);
    second.startTimerHz (30);
    doomed->startTimerHz (30);
    fast.startTimerHz (60);

    // The first timer's first tick deletes one that would run later in the same tick, and
    // starts another at the same rate: neither runs in that tick.
    first.onTick = [&]
    {
        if (first.ticks != 1)
            return;
        doomed.reset();
        late.startTimerHz (30);
        EXPECT_EQ (late.ticks, 0);
    };
    ASSERT_TRUE (pumpUntil ([&] { return first.ticks >= 4 && fast.ticks >= 4; }));
    EXPECT_EQ (doomed, nullptr);
    EXPECT_EQ (second.ticks, first.ticks); // one tick calls every timer at its rate
    EXPECT_EQ (late.ticks, first.ticks - 1);

    // Stopped from inside a tick: it is not called again, the others go on.
    second.onTick = [&] { second.stopTimer(); };
    const auto secondBefore = second.ticks;
    ASSERT_TRUE (pumpUntil ([&] { return first.ticks >= secondBefore + 4; }));
    EXPECT_EQ (second.ticks, secondBefore + 1);
    EXPECT_FALSE (second.isTimerRunning());

    // Restarted at another rate it moves to that rate's tick.
    second.onTick = nullptr;
    second.startTimerHz (60);
    const auto fastBefore = fast.ticks;
    ASSERT_TRUE (pumpUntil ([&] { return fast.ticks >= fastBefore + 4; }));
    EXPECT_NEAR (second.ticks - (secondBefore + 1), fast.ticks - fastBefore, 1);
    EXPECT_TRUE (second.isTimerRunning());
}
