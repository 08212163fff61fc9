#pragma once

#include "gui/controls/SharedTimer.h"
#include "gui/skin/SkinLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::gui
{
// A VU needle: its picture, drawn at canvas resolution at the minimum angle, turns
// about a pivot offset from its element's centre, following the VU level with a
// 30 Hz first-order ballistic between -20 and +3 dB. It redraws only the strip the needle
// sweeps, and only once its tip has moved by a visible fraction of a pixel, so a still
// needle costs no painting.
class OrvaneVUNeedle : public juce::Component, private SharedTimer
{
public:
    static constexpr int kMargin = 80; // canvas units around the element

    OrvaneVUNeedle (const SkinElement& element, std::function<float()> valueFunction, const juce::String& skinName);
    ~OrvaneVUNeedle() override;

    // One ballistic step towards the current value (what the 30 Hz timer does). Returns
    // the area it asked to redraw: empty while the needle rests or has moved less than
    // shows.
    juce::Rectangle<int> advance();

    float getShownLevel() const noexcept { return shownLevel; }
    float getMinAngle() const noexcept { return minAngle; }
    float getMaxAngle() const noexcept { return maxAngle; }
    float getPivotOffsetX() const noexcept { return pivotOffsetX; }
    float getPivotOffsetY() const noexcept { return pivotOffsetY; }
    // Needle angle in degrees for the shown level.
    float currentAngle() const noexcept;
    // The angle last drawn (or asked to be drawn).
    float getPaintedAngle() const noexcept { return paintedAngle; }
    // Where the needle lies at an angle, in component pixels (with room for its soft edges).
    juce::Rectangle<int> needleBounds (float angleDegrees) const;
    const SkinElement& getElement() const noexcept { return element; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    float canvasScale() const;
    juce::Point<float> pivot() const;
    juce::AffineTransform needleTransform (float angleDegrees) const;
    // How far the needle's farthest drawn pixel lies from the pivot, in component pixels.
    float tipRadius() const;

    SkinElement element;
    std::function<float()> valueFunction;
    juce::Rectangle<float> drawnArea; // the picture's non-transparent part, in image pixels
    float shownLevel = -20.0f;
    float paintedAngle = 0.0f;
    float minAngle = 0.0f, maxAngle = 135.0f;
    float pivotOffsetX = 25.0f, pivotOffsetY = 7.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneVUNeedle)
};
} // namespace orvane::gui
