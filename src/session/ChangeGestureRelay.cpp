#include "ChangeGestureRelay.h"

namespace orvane
{
void ChangeGestureRelay::setReceiver (Receiver newReceiver)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    receiver = std::move (newReceiver);
}

void ChangeGestureRelay::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    forward (parameterIndex, true);
}

void ChangeGestureRelay::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    forward (parameterIndex, false);
}

void ChangeGestureRelay::forward (int parameterIndex, bool starting)
{
    // The receiver is only set and called on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (receiver)
    {
        // The receiver may replace itself while it runs.
        const auto current = receiver;
        current (parameterIndex, starting);
    }
}
} // namespace orvane
