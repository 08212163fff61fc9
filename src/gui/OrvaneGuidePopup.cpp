/*
 * Starts hidden and stays above its siblings. Showing it also raises it and lays it out again.
 */
#include "gui/OrvaneGuidePopup.h"

namespace orvane::gui
{
OrvaneGuidePopup::OrvaneGuidePopup()
{
    setVisible (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
}

bool OrvaneGuidePopup::toggleVisibility()
{
    if (isVisible())
    {
        setVisible (false);
        return false;
    }
    setVisible (true);
    toFront (true);
    resized();
    return true;
}
} // namespace orvane::gui
