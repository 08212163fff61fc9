#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane::gui
{
// Resizes a picture with area averaging when it shrinks (halving steps, then one
// bilinear pass), so fine engraving stays legible at small editor sizes. Returns an
// ARGB image of exactly width x height (at least 1 x 1).
juce::Image resampleImage (const juce::Image& source, int width, int height);
} // namespace orvane::gui
