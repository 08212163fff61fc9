/*
 * Handles the preset name field. It draws the current preset name, amber when modified, or the
 * file actions' status message in the failure colour. A single click, Return, Space or Down opens
 * the preset menu, and a double click or F2 starts the bar's inline rename. Everything it shows
 * lives in the owning bar. While the bar is renaming, the panel draws only its box and ignores
 * keys, leaving text and typing to the rename editor.
 */
#include "gui/presetbar/NamePanel.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"
#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
using namespace barlook;

NamePanel::NamePanel (PresetBar& owner) : bar (owner)
{
    setComponentID ("name");
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
    setHelpText ("Click or press Return for the preset menu; double-click or press F2 to rename");
}

bool NamePanel::keyPressed (const juce::KeyPress& key)
{
    if (bar.renaming)
        return false;
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey || key == juce::KeyPress::downKey)
    {
        // Clearing the status first means the name replaces any failure message.
        bar.fileActions.clearStatus();
        bar.showPresetPopup();
        return true;
    }
    if (key == juce::KeyPress::F2Key)
    {
        bar.beginInlineRename();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> NamePanel::createAccessibilityHandler()
{
    // Screen readers see a button whose press and show-menu actions both open the preset menu.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [this] { bar.showPresetPopup(); })
            .addAction (juce::AccessibilityActionType::showMenu, [this] { bar.showPresetPopup(); }));
}

void NamePanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    // The fill lightens while the mouse is over the panel or any child. The mouse enter and exit
    // handlers, plus repaint-on-mouse-activity, trigger the redraw.
    g.setColour (juce::Colour (isMouseOver (true) ? 0xFF35383E : 0xFF2A2D32));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    // The rename editor sits inside this box, so no text is drawn under it.
    if (bar.renaming)
        return;

    const auto failed = bar.fileActions.getStatusMessage().isNotEmpty();
    const auto modified = bar.session.isPresetModified();
    g.setColour (failed ? kFailureText : juce::Colour (modified ? 0xFFD8AA48 : 0xFFEDEFF2));
    g.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * bar.scale)))));
    g.drawFittedText (failed ? bar.fileActions.getStatusMessage() : bar.displayedPresetName(), getLocalBounds().reduced (8, 0),
                      juce::Justification::centredLeft, 1);
    FocusRing::drawIfFocused (g, *this);
}

void NamePanel::mouseDown (const juce::MouseEvent&)
{
    // Remember what this press finds before anything reacts to it: a press that ends
    // store mode, or that lands while the menu is open (and so closes it), must not
    // open the menu again on release.
    pressedInStoreMode = bar.storeMode;
    pressedWithMenuOpen = bar.isPresetPopupOpen();
}

void NamePanel::mouseUp (const juce::MouseEvent& e)
{
    // Only single clicks act here. The second press of a double click goes to mouseDoubleClick
    // instead.
    if (e.getNumberOfClicks() != 1 || bar.renaming)
        return;

    // A click while store mode is on, or one whose press found it on, only ends store mode. The
    // bar's window-wide listener may already have ended it on the press; pressedInStoreMode
    // catches that case.
    if (pressedInStoreMode || bar.storeMode)
    {
        bar.exitStoreMode();
        return;
    }

    // This press closed the open menu, so reopening it on release would undo that.
    if (pressedWithMenuOpen)
        return;

    bar.fileActions.clearStatus();
    bar.showPresetPopup();
}

void NamePanel::mouseDoubleClick (const juce::MouseEvent&)
{
    bar.beginInlineRename();
}
} // namespace orvane::gui
