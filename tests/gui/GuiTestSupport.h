#pragma once

#include "core/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace orvane::gui::testing
{
// A bare processor carrying a parameter tree, so controls can be built without the
// whole signal chain.
class ParameterHost : public juce::AudioProcessor
{
public:
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout = createParameterLayout())
        : juce::AudioProcessor (BusesProperties()), state (*this, nullptr, kStateType, std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState state;

    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "test"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Builds a mouse event as the component would receive it.
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                       juce::ModifierKeys modifiers = {}, int clicks = 1,
                                       juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, false);
}

// Real input, delivered through the window's peer as the operating system delivers it,
// so that JUCE's own focus, click counting and modal handling take part.

// A press and release of the left button (or, with the right button among the
// modifiers, of that one) at a point of the component.
inline void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers = {})
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;
    // The pointer itself goes there too: JUCE asks the window system where it is.
    const auto global = target.localPointToGlobal (local);
    juce::Desktop::setMousePosition (global);
    const auto position = peer->globalToLocal (global.toFloat());
    // The window system reports the keyboard modifiers with each event; JUCE keeps them here.
    const auto keys = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    const auto now = juce::Time::currentTimeMillis();
    const auto pressed = modifiers.isRightButtonDown() ? modifiers : modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, pressed,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers.withoutMouseButtons(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 1);
    juce::ModifierKeys::currentModifiers = keys;
}

// A press at `from`, a move with the button held to `to`, and the release there.
inline void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys modifiers = {})
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;
    const auto keys = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    const auto pressed = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    auto now = juce::Time::currentTimeMillis();
    const auto at = [&] (juce::Point<int> local, juce::ModifierKeys mods)
    {
        const auto global = target.localPointToGlobal (local);
        juce::Desktop::setMousePosition (global);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (global.toFloat()), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now++);
    };
    at (from, pressed);
    at ((from + to) / 2, pressed);
    at (to, pressed);
    at (to, modifiers);
    juce::ModifierKeys::currentModifiers = keys;
}

inline void clickCentre (juce::Component& target, juce::ModifierKeys modifiers = {})
{
    click (target, target.getLocalBounds().getCentre(), modifiers);
}

// One wheel notch (deltaY 0.25 up, negative down) over a point of the component.
inline void wheel (juce::Component& target, juce::Point<int> local, float deltaY)
{
    auto* peer = target.getPeer();
    jassert (peer != nullptr);
    if (peer == nullptr)
        return;
    const auto global = target.localPointToGlobal (local);
    juce::Desktop::setMousePosition (global);
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (global.toFloat()),
                            juce::Time::currentTimeMillis(), details);
}

// A key press as the window holding `anyComponentInWindow` receives it: it goes to the
// component with the keyboard focus (or the modal window).
inline void pressKey (juce::Component& anyComponentInWindow, const juce::KeyPress& key)
{
    auto* peer = anyComponentInWindow.getPeer();
    jassert (peer != nullptr);
    if (peer != nullptr)
        peer->handleKeyPress (key);
}

// Typed text, one key press a character.
inline void typeText (juce::Component& anyComponentInWindow, const juce::String& text)
{
    for (auto character : text)
        pressKey (anyComponentInWindow, juce::KeyPress (static_cast<int> (character), {}, character));
}

// In-memory previous and committed value maps, as the processor keeps them.
struct ValueMaps
{
    std::map<juce::String, float> previous, committed;

    float getPrevious (const juce::String& id) const
    {
        const auto it = previous.find (id);
        return it != previous.end() ? it->second : 0.0f;
    }

    float getCommitted (const juce::String& id) const
    {
        const auto it = committed.find (id);
        return it != committed.end() ? it->second : 0.0f;
    }
};

// The skins the build generates (both layouts and the controls file).
inline juce::File generatedSkinsRoot()
{
#ifdef ORVANE_GENERATED_SKINS_DIR
    return juce::File (ORVANE_GENERATED_SKINS_DIR);
#else
    return {};
#endif
}
} // namespace orvane::gui::testing
