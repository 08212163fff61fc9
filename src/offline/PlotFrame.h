#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace orvane::render
{
// One panel of a picture: a title, a plot area with labelled axes, tick values and a
// grid, and helpers that draw series into it clipped to the area.
class PlotFrame
{
public:
    PlotFrame (juce::Graphics& graphics, juce::Rectangle<int> bounds, const juce::String& title);

    void setX (double low, double high, bool logarithmic, const juce::String& label);
    void setY (double low, double high, const juce::String& label);

    // Grid lines and tick labels at the given values.
    void drawAxes (const std::vector<double>& xTicks, const std::vector<double>& yTicks,
                   const std::function<juce::String (double)>& xText, const std::function<juce::String (double)>& yText);

    // values[i] at x = x0 + i * dx; non-finite values break the line.
    void drawLine (const std::vector<float>& values, double x0, double dx, juce::Colour colour, float thickness = 2.0f);
    // A line through explicit (x, y) points; non-finite y breaks it.
    void drawCurve (const std::vector<double>& xs, const std::vector<float>& ys, juce::Colour colour, float thickness = 2.0f);
    // The sample-by-sample extent of a signal: one vertical line per pixel column.
    void drawEnvelope (const std::vector<std::pair<float, float>>& columns, juce::Colour colour);

    void drawLegend (const std::vector<std::pair<juce::String, juce::Colour>>& entries);

    juce::Rectangle<float> plotArea() const { return area; }
    // The plot area a frame with these bounds has, known before anything is drawn.
    static juce::Rectangle<float> plotAreaFor (juce::Rectangle<int> bounds);
    float xToPixel (double x) const;
    float yToPixel (double y) const;

private:
    juce::Graphics& g;
    juce::Rectangle<float> area;
    double xLow = 0.0, xHigh = 1.0, yLow = 0.0, yHigh = 1.0;
    bool xLog = false;
};
} // namespace orvane::render
