#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// The in-editor user guide. Placeholder until the guide is built: it only shows and hides.
class OrvaneGuidePopup : public juce::Component
{
public:
    OrvaneGuidePopup();

    // Shows the guide when hidden and hides it when shown; returns whether it is now visible.
    bool toggleVisibility();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneGuidePopup)
};
} // namespace orvane::gui
