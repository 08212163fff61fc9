/*
 * Draws one user-preset row inside a popup menu: a tick column, the preset name, and a delete
 * cross at the right edge. Every size scales with the factor given at construction. getDeleteArea
 * alone decides where the cross sits, so painting, hover tracking and release handling all agree
 * on it. A release over the cross asks the bar to confirm a delete at the cross's screen area, and
 * a release anywhere else triggers the menu item.
 */
#include "gui/presetbar/UserPresetItem.h"

#include "gui/controls/BarLook.h"
#include "gui/presetbar/PresetBar.h"

namespace orvane::gui
{
using namespace barlook;

UserPresetItem::UserPresetItem (PresetBar& owner, const juce::String& name, const juce::File& f, float s)
    : juce::PopupMenu::CustomComponent (false), bar (&owner), presetName (name), file (f), scale (s)
{
}

void UserPresetItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Both sides are kept at least 1, whatever the scale.
    idealWidth = juce::jmax (r (260.0 * scale), 1);
    idealHeight = juce::jmax (r (24.0 * scale), 1);
}

juce::Rectangle<int> UserPresetItem::getDeleteArea() const
{
    // These steps remove the same margin and tick column that paint removes. Each removal is
    // capped at the width left, so on a very narrow row the delete area shrinks toward zero width
    // instead of going negative.
    const auto margin = juce::jmax (r (10.0 * scale), 1);
    auto row = getLocalBounds();
    row.removeFromLeft (juce::jmin (margin, row.getWidth()));
    row.removeFromLeft (juce::jmin (juce::jmax (r (14.0 * scale), 1), row.getWidth()));
    return row.removeFromRight (juce::jmin (juce::jmax (r (22.0 * scale), 1), row.getWidth()));
}

void UserPresetItem::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    if (isItemHighlighted())
    {
        g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (getLocalBounds());
    }
    const auto textColour = lf.findColour (isItemHighlighted() ? juce::PopupMenu::highlightedTextColourId
                                                               : juce::PopupMenu::textColourId);

    const auto margin = juce::jmax (r (10.0 * scale), 1);
    auto row = getLocalBounds();
    row.removeFromLeft (juce::jmin (margin, row.getWidth()));
    const auto tick = row.removeFromLeft (juce::jmin (juce::jmax (r (14.0 * scale), 1), row.getWidth()));
    const auto deleteArea = getDeleteArea();
    // The name's area ends where the cross begins, so long names are fitted or cut before the
    // cross.
    row.setRight (deleteArea.getX());

    g.setColour (textColour);
    // The check mark is drawn only when the menu has attached an item to this row and marked it
    // ticked.
    if (const auto* menuItem = getItem(); menuItem != nullptr && menuItem->isTicked)
    {
        const auto x = static_cast<float> (tick.getX());
        const auto cy = static_cast<float> (tick.getCentreY());
        juce::Path check;
        check.startNewSubPath (x + 2.0f, cy);
        check.lineTo (x + 6.0f, cy + 4.0f);
        check.lineTo (x + 12.0f, cy - 4.0f);
        g.strokePath (check, juce::PathStrokeType (juce::jmax (1.6f * scale, 1.0f)));
    }

    g.setFont (uiFont (static_cast<float> (juce::jmax (r (13.0 * scale), 10))));
    g.drawFittedText (presetName, row.withTrimmedRight (2), juce::Justification::centredLeft, 1);

    // The cross, in a square centred in the delete area.
    auto inset = juce::jmax (r (3.0 * scale), 1);
    // The inset is at least 2 pixels, so the cross keeps some margin inside its square even at
    // small scales.
    if (inset < 3)
        inset = juce::jmax (inset, 2);
    const auto side = juce::jmin (deleteArea.getWidth(), deleteArea.getHeight());
    const auto cross = deleteArea.withSizeKeepingCentre (side, side).reduced (inset).toFloat();
    g.setColour (juce::Colour (pointerOverDelete ? 0xFFD8DBE0 : 0xFF8A8C90));
    const auto thickness = juce::jmax (1.4f * scale, 1.0f);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, thickness);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, thickness);
}

void UserPresetItem::mouseMove (const juce::MouseEvent& e)
{
    const auto over = getDeleteArea().contains (e.getPosition());
    // A repaint happens only when the hover state flips, not on every move.
    if (over != pointerOverDelete)
    {
        pointerOverDelete = over;
        repaint();
    }
}

void UserPresetItem::mouseExit (const juce::MouseEvent&)
{
    if (pointerOverDelete)
    {
        pointerOverDelete = false;
        repaint();
    }
}

void UserPresetItem::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the row, after dragging off it, does nothing.
    if (getLocalBounds().contains (e.getPosition()))
        releasedAt (e.getPosition());
}

void UserPresetItem::releasedAt (juce::Point<int> position)
{
    const auto deleteArea = getDeleteArea();
    if (deleteArea.contains (position))
    {
        // The bar is held through a SafePointer, so if it has been deleted while the menu is open,
        // the confirmation is skipped.
        if (bar != nullptr)
            bar->showDeleteConfirmation (file, localAreaToGlobal (deleteArea));
        return;
    }
    // Any release outside the cross picks the preset as an ordinary menu item.
    triggerMenuItem();
}
} // namespace orvane::gui
