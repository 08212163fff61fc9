/*
 * Draws one favourite-slot button of the preset bar and routes its input. Painting reads the
 * slot's occupied state from the bar's session, and the bar's store mode and pulse phase, so the
 * bar must repaint the button when any of these change. A popup-menu click, or Delete, Backspace
 * or Shift+F10, opens the bar's slot menu. Every other click and key goes to the ordinary button
 * handling.
 */
#include "gui/presetbar/SlotButton.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"
#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
using namespace barlook;

SlotButton::SlotButton (PresetBar& owner, int slotNumber)
    : juce::Button (juce::String (slotNumber)), bar (owner), slot (slotNumber)
{
    setComponentID ("slot" + juce::String (slotNumber));
}

void SlotButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The view is fetched on each paint, so the button holds no copy of the slot's state that
    // could go stale.
    const auto view = bar.session.getFavouriteSlot (slot);

    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    auto fill = juce::Colour (view.occupied ? 0xFF33383F : 0xFF23252A);
    if (highlighted || down)
        fill = fill.brighter (0.1f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);

    const auto edge = getLocalBounds().toFloat().reduced (2.5f);
    if (bar.storeMode)
    {
        // The store-mode outline alpha swings between 0.35 and 0.9 (0.625 ± 0.275) once per unit
        // of pulsePhase; for example, phase 0.25 gives 0.9 and phase 0.75 gives 0.35.
        const auto alpha = 0.625 + 0.275 * std::sin (juce::MathConstants<double>::twoPi * bar.pulsePhase);
        g.setColour (kAmber.withAlpha (static_cast<float> (alpha)));
        g.drawRoundedRectangle (edge, 3.0f, 2.0f);
    }
    else
    {
        g.setColour (kOutlineColour);
        g.drawRoundedRectangle (edge, 3.0f, 1.0f);
    }

    auto fontHeight = r (0.55 * getHeight());
    // Any computed height under 10 becomes 9, so the numeral never drops below 9 on short buttons.
    if (fontHeight < 10)
        fontHeight = 9;
    g.setColour (juce::Colour (view.occupied ? 0xFFD8DBE0 : 0xFF7A7D82));
    g.setFont (uiFont (static_cast<float> (fontHeight)));
    g.drawFittedText (juce::String (slot), getLocalBounds(), juce::Justification::centred, 1);
    FocusRing::drawIfFocused (g, *this);
}

void SlotButton::mouseDown (const juce::MouseEvent& e)
{
    // The popup click is handled here and not passed on, so the button never registers a press and
    // its click action does not fire.
    if (e.mods.isPopupMenu())
    {
        bar.showSlotMenu (slot);
        return;
    }
    juce::Button::mouseDown (e);
}

void SlotButton::mouseUp (const juce::MouseEvent& e)
{
    // A popup release is dropped to match the swallowed mouseDown.
    if (e.mods.isPopupMenu())
        return;
    juce::Button::mouseUp (e);
}

bool SlotButton::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey
        || key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        bar.showSlotMenu (slot);
        return true;
    }
    return juce::Button::keyPressed (key);
}
} // namespace orvane::gui
