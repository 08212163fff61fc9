/*
 * Builds the bar from the state and hooks; setScale only stores the new scale.
 */
#include "gui/PresetBar.h"

namespace orvane::gui
{
PresetBar::PresetBar (juce::AudioProcessorValueTreeState& s, PresetBarHooks h) : state (s), hooks (std::move (h))
{
    juce::ignoreUnused (state);
}

void PresetBar::setScale (float newScale)
{
    scale = newScale;
}
} // namespace orvane::gui
