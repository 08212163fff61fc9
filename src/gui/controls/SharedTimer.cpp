#include "gui/controls/SharedTimer.h"

#include <algorithm>

namespace orvane::gui
{
// Calls the timers registered at one rate. One removed inside a tick leaves a gap that is
// closed after the tick; one added inside a tick waits for the next.
class SharedTimer::Ticker : private juce::Timer
{
public:
    explicit Ticker (int hz) : rateHz (hz) {}
    ~Ticker() override { stopTimer(); }

    void add (SharedTimer* timer)
    {
        clients.push_back (timer);
        if (! isTimerRunning())
            startTimerHz (rateHz);
    }

    void remove (SharedTimer* timer) noexcept
    {
        const auto found = std::find (clients.begin(), clients.end(), timer);
        if (found == clients.end())
            return;
        if (ticking)
        {
            *found = nullptr;
            return;
        }
        clients.erase (found);
        if (clients.empty())
            stopTimer();
    }

private:
    void timerCallback() override;

    const int rateHz;
    std::vector<SharedTimer*> clients;
    bool ticking = false;
};

struct SharedTimer::Registry
{
    std::map<int, std::unique_ptr<Ticker>> tickers;

    Ticker& tickerFor (int hz)
    {
        auto& ticker = tickers[hz];
        if (ticker == nullptr)
            ticker = std::make_unique<Ticker> (hz);
        return *ticker;
    }

    void remove (SharedTimer* timer, int hz) noexcept
    {
        if (const auto found = tickers.find (hz); found != tickers.end())
            found->second->remove (timer);
    }
};

void SharedTimer::Ticker::timerCallback()
{
    // A tick that closes the last control would otherwise delete this ticker under it.
    const juce::SharedResourcePointer<Registry> keepAlive;
    ticking = true;
    const auto count = clients.size();
    for (size_t i = 0; i < count; ++i)
        if (auto* client = clients[i])
            client->timerCallback();
    ticking = false;

    clients.erase (std::remove (clients.begin(), clients.end(), nullptr), clients.end());
    if (clients.empty())
        stopTimer();
}

SharedTimer::SharedTimer() = default;

SharedTimer::~SharedTimer()
{
    stopTimer();
}

void SharedTimer::startTimerHz (int timesPerSecond)
{
    if (timesPerSecond <= 0)
    {
        stopTimer();
        return;
    }
    if (timesPerSecond == runningHz)
        return;
    stopTimer();
    registry->tickerFor (timesPerSecond).add (this);
    runningHz = timesPerSecond;
}

void SharedTimer::stopTimer() noexcept
{
    if (runningHz <= 0)
        return;
    registry->remove (this, runningHz);
    runningHz = 0;
}
} // namespace orvane::gui
