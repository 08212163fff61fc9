#pragma once

#include "session/ParameterLayout.h"
#include "session/ParameterOwner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace orvane::gui::testing
{
// A bare processor carrying a parameter tree, so controls can be built without the
// whole signal chain.
class ParameterHost : public ParameterOwner
{
public:
    explicit ParameterHost (juce::AudioProcessorValueTreeState::ParameterLayout layout = createParameterLayout())
        : ParameterOwner ("test"), state (*this, nullptr, kStateType, std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState state;

    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getProgramName (int) override { return "test"; }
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
class PeerPointer
{
public:
    // Holds the keyboard modifiers as the window system reports them with each event
    // (JUCE keeps them globally) until the gesture ends.
    PeerPointer (juce::Component& target, juce::ModifierKeys modifiers)
        : component (target), peer (target.getPeer()), keys (juce::ModifierKeys::currentModifiers)
    {
        jassert (peer != nullptr);
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
    }

    ~PeerPointer() { juce::ModifierKeys::currentModifiers = keys; }

    // The pointer at a point of the component with these buttons held (none: released).
    void at (juce::Point<int> local, juce::ModifierKeys buttons)
    {
        if (peer != nullptr)
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, moveTo (local),
                                    juce::ModifierKeys::currentModifiers.withFlags (buttons.withOnlyMouseButtons().getRawFlags()),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time++);
    }

    void wheel (juce::Point<int> local, const juce::MouseWheelDetails& details)
    {
        if (peer != nullptr)
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, moveTo (local), time++, details);
    }

private:
    // The pointer itself goes there too: JUCE asks the window system where it is.
    juce::Point<float> moveTo (juce::Point<int> local)
    {
        const auto global = component.localPointToGlobal (local);
        juce::Desktop::setMousePosition (global);
        return peer->globalToLocal (global.toFloat());
    }

    juce::Component& component;
    juce::ComponentPeer* peer;
    juce::ModifierKeys keys;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A press and release of the left button (or, with the right button among the
// modifiers, of that one) at a point of the component.
inline void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers = {})
{
    PeerPointer pointer (target, modifiers);
    pointer.at (local, modifiers.isRightButtonDown() ? juce::ModifierKeys::rightButtonModifier
                                                     : juce::ModifierKeys::leftButtonModifier);
    pointer.at (local, {});
}

inline void clickCentre (juce::Component& target, juce::ModifierKeys modifiers = {})
{
    click (target, target.getLocalBounds().getCentre(), modifiers);
}

// A press at `from`, a move with the button held to `to`, and the release there.
inline void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys modifiers = {})
{
    PeerPointer pointer (target, modifiers);
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    pointer.at (from, held);
    pointer.at ((from + to) / 2, held);
    pointer.at (to, held);
    pointer.at (to, {});
}

// One wheel notch (deltaY 0.25 up, negative down) over a point of the component.
inline void wheel (juce::Component& target, juce::Point<int> local, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    PeerPointer (target, {}).wheel (local, details);
}

template <typename Visit>
void forEachDescendant (juce::Component& root, Visit&& visit)
{
    visit (root);
    for (auto* child : root.getChildren())
        forEachDescendant (*child, visit);
}

// The components of one kind showing anywhere on the desktop (in open menus, say).
template <typename ComponentType>
std::vector<ComponentType*> showingOnDesktop()
{
    std::vector<ComponentType*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        forEachDescendant (*desktop.getComponent (i), [&found] (juce::Component& c)
        {
            if (auto* match = dynamic_cast<ComponentType*> (&c); match != nullptr && match->isShowing())
                found.push_back (match);
        });
    return found;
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
