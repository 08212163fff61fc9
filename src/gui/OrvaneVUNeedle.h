#pragma once

#include "gui/SkinLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::gui
{
// A VU needle: its picture, drawn at canvas resolution at the minimum angle, turns
// about a pivot offset from its element's centre, following the VU level with a
// 30 Hz first-order ballistic between -20 and +3 dB.
class OrvaneVUNeedle : public juce::Component, private juce::Timer
{
public:
    static constexpr int kMargin = 80; // canvas units around the element

    OrvaneVUNeedle (const SkinElement& element, std::function<float()> valueFunction, const juce::String& skinName);
    ~OrvaneVUNeedle() override;

    // One ballistic step towards the current value (what the 30 Hz timer does).
    void advance();

    float getShownLevel() const noexcept { return shownLevel; }
    float getMinAngle() const noexcept { return minAngle; }
    float getMaxAngle() const noexcept { return maxAngle; }
    float getPivotOffsetX() const noexcept { return pivotOffsetX; }
    float getPivotOffsetY() const noexcept { return pivotOffsetY; }
    // Needle angle in degrees for the shown level.
    float currentAngle() const noexcept;
    const SkinElement& getElement() const noexcept { return element; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    SkinElement element;
    std::function<float()> valueFunction;
    float shownLevel = -20.0f;
    float minAngle = 0.0f, maxAngle = 135.0f;
    float pivotOffsetX = 25.0f, pivotOffsetY = 7.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneVUNeedle)
};
} // namespace orvane::gui
