#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// Darkens the panel behind an open overlay (the guide) and takes the clicks meant for it.
class DimVeil : public juce::Component
{
public:
    DimVeil();
    void paint (juce::Graphics&) override;
};
} // namespace orvane::gui
