/*
 * Fills itself with translucent black and takes clicks on itself, never passing them to children.
 */
#include "gui/editor/DimVeil.h"

namespace orvane::gui
{
DimVeil::DimVeil()
{
    setInterceptsMouseClicks (true, false);
}

void DimVeil::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xAA000000));
}
} // namespace orvane::gui
