#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvane
{
// Hears the processor's change gestures (a control's begin/end around the values it
// sets) and passes those made on the message thread to one receiver, the editor's
// undo history. It listens for the processor's whole life, so an editor opening or
// closing only swaps the receiver and takes no lock the audio thread may hold. Calls
// from any other thread (host automation) are ignored without touching the receiver.
class ChangeGestureRelay : public juce::AudioProcessorListener
{
public:
    using Receiver = std::function<void (int parameterIndex, bool starting)>;

    // Message thread only; an empty receiver stops the relay.
    void setReceiver (Receiver newReceiver);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

private:
    void forward (int parameterIndex, bool starting);

    Receiver receiver;
};
} // namespace orvane
