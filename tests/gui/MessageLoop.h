#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own single-message dispatcher (Linux and Windows message loops). The build has
// modal loops switched off, so runDispatchLoopUntil is not available to tests.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvane::gui::testing
{
// Call before putting a window on the desktop. Xvfb runs without a window manager, so
// some of the window-manager atoms JUCE sets on a new window do not exist, and Xlib's
// default error handler ends the process on the first such request. JUCE installs a
// tolerant handler only in standalone applications; tests install the same kind here.
inline void tolerateMissingWindowManager()
{
    static juce::DynamicLibrary x11;
    static const bool installed = []
    {
        if (! x11.open ("libX11.so.6"))
            return false;
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        auto* setErrorHandler = reinterpret_cast<SetErrorHandler> (x11.getFunction ("XSetErrorHandler"));
        if (setErrorHandler == nullptr)
            return false;
        setErrorHandler ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
}

// Gives the window's peer the keyboard focus and waits until the process counts as the
// foreground application: JUCE closes popup menus of a process that is not.
inline bool makeForeground (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->grabFocus();
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! juce::Process::isForegroundProcess() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return juce::Process::isForegroundProcess();
}

// Delivers pending messages, timers and window events for about `milliseconds`.
inline void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Runs the message loop until the condition holds or a generous limit passes. Callers
// assert on the condition, never on how long it took.
inline bool pumpUntil (const std::function<bool()>& condition, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (limitMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace orvane::gui::testing
