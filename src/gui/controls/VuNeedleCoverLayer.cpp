/*
 * Draws its skin picture stretched over its whole bounds, and takes no mouse clicks, so clicks
 * pass through to whatever lies beneath.
 */
#include "gui/controls/VuNeedleCoverLayer.h"

namespace orvane::gui
{
VuNeedleCoverLayer::VuNeedleCoverLayer (const SkinElement& e) : element (e)
{
    setInterceptsMouseClicks (false, false);
}

void VuNeedleCoverLayer::paint (juce::Graphics& g)
{
    if (element.image.isValid())
        g.drawImage (element.image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace orvane::gui
