/*
 * Draws one chart panel onto a juce::Graphics. The constructor draws the title and fixes the plot
 * area from constant margins. setX and setY store the ranges used to map data to pixels and draw
 * the axis labels. drawAxes fills the area white, so series and legend must be drawn after it or
 * they are covered; the mappings use the default 0..1 ranges until setX and setY are called.
 * Series drawing clips to the plot area inside a saved graphics state.
 */
#include "PlotFrame.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    const juce::Colour kText (0xff202020);
    const juce::Colour kGrid (0xffdddddd);
    const juce::Colour kAxis (0xff606060);
    constexpr float kTitleHeight = 28.0f;
    constexpr float kLeftMargin = 86.0f;
    constexpr float kRightMargin = 24.0f;
    constexpr float kBottomMargin = 52.0f;
} // namespace

// For 800x600 bounds the area starts at (86, 28) and is 690 by 520.
juce::Rectangle<float> PlotFrame::plotAreaFor (juce::Rectangle<int> bounds)
{
    auto b = bounds.toFloat();
    b.removeFromTop (kTitleHeight);
    b.removeFromLeft (kLeftMargin);
    b.removeFromRight (kRightMargin);
    b.removeFromBottom (kBottomMargin);
    return b;
}

PlotFrame::PlotFrame (juce::Graphics& graphics, juce::Rectangle<int> bounds, const juce::String& title)
    : g (graphics), area (plotAreaFor (bounds))
{
    g.setColour (kText);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    // The title's left edge is trimmed by the left margin so it lines up with the plot area.
    g.drawText (title, bounds.toFloat().removeFromTop (kTitleHeight).withTrimmedLeft (kLeftMargin), juce::Justification::centredLeft);
}

void PlotFrame::setX (double low, double high, bool logarithmic, const juce::String& label)
{
    xLow = low;
    // An empty or reversed range is widened to one unit, which keeps the mappings from dividing by
    // zero: setX (5, 5, ...) gives 5..6.
    xHigh = high > low ? high : low + 1.0;
    // The log scale is used only for a positive low end, because log (xLow) is taken.
    xLog = logarithmic && low > 0.0;
    g.setColour (kText);
    g.setFont (juce::Font (16.0f));
    // The label sits 26 px below the plot area, under the tick labels centred 13 px below it.
    g.drawText (label, area.withY (area.getBottom() + 26.0f).withHeight (22.0f), juce::Justification::centred);
}

void PlotFrame::setY (double low, double high, const juce::String& label)
{
    yLow = low;
    yHigh = high > low ? high : low + 1.0;
    g.setColour (kText);
    g.setFont (juce::Font (16.0f));
    // Written upwards along the left edge.
    const auto centre = juce::Point<float> (area.getX() - 68.0f, area.getCentreY());
    // Restores the unrotated transform when the function returns, so later drawing is upright.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.drawText (label, juce::Rectangle<float> (area.getHeight() + 60.0f, 22.0f).withCentre (centre), juce::Justification::centred);
}

float PlotFrame::xToPixel (double x) const
{
    // x is floored at 1e-12 so that log (0) is never taken; on 20..20000, x = 632.46 (their
    // geometric mean) maps to p = 0.5, the middle of the area.
    const double p = xLog ? (std::log (std::max (x, 1e-12)) - std::log (xLow)) / (std::log (xHigh) - std::log (xLow))
                          : (x - xLow) / (xHigh - xLow);
    return area.getX() + static_cast<float> (p) * area.getWidth();
}

float PlotFrame::yToPixel (double y) const
{
    const double p = (y - yLow) / (yHigh - yLow);
    // The y axis runs upwards: yLow maps to the bottom edge.
    return area.getBottom() - static_cast<float> (p) * area.getHeight();
}

void PlotFrame::drawAxes (const std::vector<double>& xTicks, const std::vector<double>& yTicks,
                          const std::function<juce::String (double)>& xText, const std::function<juce::String (double)>& yText)
{
    g.setColour (juce::Colours::white);
    g.fillRect (area);
    g.setFont (juce::Font (14.0f));
    for (const double x : xTicks)
    {
        const float px = xToPixel (x);
        // Ticks outside the area (with half a pixel of tolerance) are skipped, so no grid line or
        // label lands in the margins.
        if (px < area.getX() - 0.5f || px > area.getRight() + 0.5f)
            continue;
        g.setColour (kGrid);
        g.drawVerticalLine (juce::roundToInt (px), area.getY(), area.getBottom());
        g.setColour (kText);
        g.drawText (xText (x), juce::Rectangle<float> (80.0f, 20.0f).withCentre ({ px, area.getBottom() + 13.0f }), juce::Justification::centred);
    }
    for (const double y : yTicks)
    {
        const float py = yToPixel (y);
        if (py < area.getY() - 0.5f || py > area.getBottom() + 0.5f)
            continue;
        g.setColour (kGrid);
        g.drawHorizontalLine (juce::roundToInt (py), area.getX(), area.getRight());
        g.setColour (kText);
        // The label is right-aligned in a 40 px box that ends 4 px left of the area.
        g.drawText (yText (y), juce::Rectangle<float> (area.getX() - 44.0f, py - 10.0f, 40.0f, 20.0f), juce::Justification::centredRight);
    }
    g.setColour (kAxis);
    g.drawRect (area, 1.0f);
}

void PlotFrame::drawLine (const std::vector<float>& values, double x0, double dx, juce::Colour colour, float thickness)
{
    std::vector<double> xs (values.size());
    // With x0 = 0 and dx = 0.5, the points fall at 0, 0.5, 1.0 and so on.
    for (size_t i = 0; i < values.size(); ++i)
        xs[i] = x0 + dx * static_cast<double> (i);
    drawCurve (xs, values, colour, thickness);
}

void PlotFrame::drawCurve (const std::vector<double>& xs, const std::vector<float>& ys, juce::Colour colour, float thickness)
{
    juce::Path path;
    bool drawing = false;
    // Stops at the shorter vector, so extra entries in either one are ignored.
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i)
    {
        // A gap ends the current subpath, and the next valid point starts a new one rather than
        // bridging the gap.
        if (! std::isfinite (ys[i]) || (xLog && xs[i] <= 0.0))
        {
            drawing = false;
            continue;
        }
        // y is clamped to one span beyond each end (range 0..10 allows -10..20), which keeps wild
        // values from giving huge path coordinates; the clip hides what lies beyond the area.
        const juce::Point<float> point (xToPixel (xs[i]), yToPixel (juce::jlimit (yLow - (yHigh - yLow), yHigh + (yHigh - yLow), static_cast<double> (ys[i]))));
        if (drawing)
            path.lineTo (point);
        else
            path.startNewSubPath (point);
        drawing = true;
    }
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PlotFrame::drawEnvelope (const std::vector<std::pair<float, float>>& columns, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (colour);
    // The max avoids division by zero for an empty list; each column is area width / count wide.
    const float width = area.getWidth() / static_cast<float> (std::max<size_t> (1, columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const float x = area.getX() + width * static_cast<float> (i);
        // first is the low value and second the high one; a reversed pair is drawn 1 px tall at
        // the high value.
        const float top = yToPixel (columns[i].second), bottom = yToPixel (columns[i].first);
        // At least 1 px each way, so a flat column or a very narrow one still shows.
        g.fillRect (juce::Rectangle<float> (x, top, std::max (1.0f, width), std::max (1.0f, bottom - top)));
    }
}

void PlotFrame::drawLegend (const std::vector<std::pair<juce::String, juce::Colour>>& entries)
{
    g.setFont (juce::Font (15.0f));
    float x = area.getRight() - 12.0f;
    // Entries are laid out from the right edge leftward, in reverse order, so they read in the
    // order given from left to right; boxes are text width + 30 wide with 4 px between them.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        const float textWidth = g.getCurrentFont().getStringWidthFloat (it->first);
        x -= textWidth + 34.0f;
        const juce::Rectangle<float> box (x, area.getY() + 8.0f, textWidth + 30.0f, 22.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.fillRect (box);
        g.setColour (it->second);
        g.fillRect (box.getX() + 4.0f, box.getCentreY() - 2.0f, 18.0f, 4.0f);
        g.setColour (kText);
        // The text starts 26 px into the box, just right of the 18 px swatch that begins at 4 px.
        g.drawText (it->first, box.withTrimmedLeft (26.0f), juce::Justification::centredLeft);
    }
}
} // namespace orvane::render
