#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane::gui
{
// The typeface of the knob read-out and value entry: the first installed of
// "SF Pro Display", "Helvetica Neue" and "Inter", else the platform's sans-serif.
// Resolved once per process.
const juce::String& uiFontName();
} // namespace orvane::gui
