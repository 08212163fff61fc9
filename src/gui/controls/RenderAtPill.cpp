/*
 * Shows and cycles the offline-render oversampling choice through two hooks. refresh reads the
 * index and updates the title, tooltip and picture only when it differs from the one shown. A
 * click moves to the next entry of the choices list, writes it through the setter and refreshes.
 */
#include "gui/controls/RenderAtPill.h"

#include "gui/controls/BarLook.h"
#include "gui/controls/FocusRing.h"
#include "session/PluginState.h"

namespace orvane::gui
{
using namespace barlook;

RenderAtPill::RenderAtPill (std::function<int()> get, std::function<void (int)> set)
    : juce::Button ("Render at"), getIndex (std::move (get)), setIndex (std::move (set))
{
    setComponentID ("render-at");
    setWantsKeyboardFocus (true);
    refresh();
}

void RenderAtPill::refresh()
{
    const int index = getIndex ? getIndex() : 0;
    // shownIndex starts at -1, so the first refresh, from the constructor, always sets the title.
    if (index == shownIndex)
        return;
    shownIndex = index;
    const auto text = pluginstate::renderAtToText (index);
    setTitleAndTooltip (*this, index == 0 ? juce::String ("Render at: playback factor (offline renders use the oversampling set for playback)")
                                          : "Render at: " + text + " (offline renders run at " + text + ", playback keeps its own factor)");
    repaint();
}

void RenderAtPill::clicked()
{
    const auto& choices = pluginstate::renderAtChoices();
    // An index not found in the list leads to the first entry; from the last entry the modulo
    // wraps round to the first.
    size_t next = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].first == shownIndex)
            next = (i + 1) % choices.size();
    if (setIndex)
        setIndex (choices[next].first);
    // Reads back through the getter rather than keeping the value sent, so the pill shows what the
    // setter actually stored.
    refresh();
}

void RenderAtPill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto text = "RENDER: " + pluginstate::renderAtToText (shownIndex).toUpperCase();
    // Index 0 uses the neutral look and any other factor the blue one.
    if (shownIndex == 0)
        drawPill (g, getLocalBounds().toFloat(), kPillOffColour, kOutlineColour, kDimText, text, highlighted || down);
    else
        drawPill (g, getLocalBounds().toFloat(), kBlue.withMultipliedAlpha (0.85f), kBlue, textOn (kBlue.withMultipliedAlpha (0.85f)), text,
                  highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}
} // namespace orvane::gui
