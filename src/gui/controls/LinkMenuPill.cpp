/*
 * A button that folds four stereo-link switches into one pill labelled "LINK n/4". The count comes
 * from a callback its owner supplies. refresh updates the title and repaints only when that count
 * has changed. shownCount starts at -1, so the first refresh always writes the title.
 */
#include "gui/controls/LinkMenuPill.h"

#include "gui/controls/FocusRing.h"
#include "gui/controls/BarLook.h"

namespace orvane::gui
{
using namespace barlook;

LinkMenuPill::LinkMenuPill (std::function<int()> count) : juce::Button ("LINK"), countLinksOn (std::move (count))
{
    setComponentID ("linkMenu");
}

int LinkMenuPill::linksOn() const
{
    // With no callback the count is 0, which draws the off style.
    return countLinksOn != nullptr ? countLinksOn() : 0;
}

void LinkMenuPill::refresh()
{
    const auto on = linksOn();
    if (on == shownCount)
        return;
    shownCount = on;
    // The total of 4 is fixed in the text, whatever the callback returns.
    setTitleAndTooltip (*this, "Stereo links: " + juce::String (on) + " of 4 on");
    repaint();
}

void LinkMenuPill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = linksOn();
    const auto label = "LINK " + juce::String (on) + "/4";
    // No links on: dim off style. One or more: a blue pill with black or white text, whichever
    // textOn picks.
    if (on == 0)
        drawPill (g, getLocalBounds().toFloat(), kPillOffColour, kOutlineColour, kDimText, label, highlighted || down);
    else
        drawPill (g, getLocalBounds().toFloat(), kBlue.withMultipliedAlpha (0.85f), kBlue,
                  textOn (kBlue.withMultipliedAlpha (0.85f)), label, highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
