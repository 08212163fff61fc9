#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
class PresetBar;

// Switches favourite store mode on and off.
class HeartButton : public juce::Button
{
public:
    explicit HeartButton (PresetBar& owner);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    PresetBar& bar;
};
} // namespace orvane::gui
