/*
 * Moves a needle picture towards a level read from a callback. A 30 Hz timer calls advance, which
 * clamps the reading to -20..+3 dB and closes 35 % of the remaining gap on each tick. paint maps
 * the shown level linearly onto the angle range and rotates the picture about its offset pivot.
 * Skin settings replace the default angles and pivot only when a skin name is given.
 */
#include "gui/OrvaneVUNeedle.h"

#include "gui/VuSkinConfig.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
constexpr float kFloorDb = -20.0f;
constexpr float kCeilingDb = 3.0f;
constexpr float kBallistic = 0.35f;

float clampLevel (float level)
{
    // Non-finite readings rest the needle at the floor instead of entering shownLevel.
    return std::isfinite (level) ? juce::jlimit (kFloorDb, kCeilingDb, level) : kFloorDb;
}
} // namespace

OrvaneVUNeedle::OrvaneVUNeedle (const SkinElement& e, std::function<float()> function, const juce::String& skinName)
    : element (e), valueFunction (std::move (function))
{
    if (skinName.isNotEmpty())
    {
        const auto config = vuConfigForSkin (skinName);
        minAngle = config.minAngleDeg;
        maxAngle = config.maxAngleDeg;
        const auto isInput = element.shortName.startsWith ("input-");
        pivotOffsetX = isInput ? config.inputPivotOffsetX : config.outputPivotOffsetX;
        pivotOffsetY = isInput ? config.inputPivotOffsetY : config.outputPivotOffsetY;
    }
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

OrvaneVUNeedle::~OrvaneVUNeedle()
{
    stopTimer();
}

void OrvaneVUNeedle::advance()
{
    const auto target = valueFunction ? clampLevel (valueFunction()) : kFloorDb;
    // From -20 towards a 0 dB target, one tick gives -20 + 20 × 0.35 = -13.
    shownLevel += (target - shownLevel) * kBallistic;
}

void OrvaneVUNeedle::timerCallback()
{
    advance();
    repaint();
}

float OrvaneVUNeedle::currentAngle() const noexcept
{
    // With 0° to 135°, a level of -8.5 dB gives 135 × 11.5 / 23 = 67.5°.
    return minAngle + (maxAngle - minAngle) * (clampLevel (shownLevel) - kFloorDb) / (kCeilingDb - kFloorDb);
}

void OrvaneVUNeedle::paint (juce::Graphics& g)
{
    if (! element.image.isValid())
        return;

    const auto span = static_cast<float> (element.width + 2 * kMargin);
    // The component width covers the element plus kMargin on each side, so s converts canvas units
    // to pixels.
    const auto s = span > 0.0f ? static_cast<float> (getWidth()) / span : 1.0f;
    const auto m = static_cast<float> (kMargin) * s;
    const auto pivotX = (static_cast<float> (element.width) * 0.5f + pivotOffsetX) * s + m;
    const auto pivotY = (static_cast<float> (element.height) * 0.5f + pivotOffsetY) * s + m;

    const auto transform = juce::AffineTransform::scale (s)
                               .translated (m, m)
                               .rotated (juce::degreesToRadians (currentAngle()), pivotX, pivotY);
    g.drawImageTransformed (element.image, transform, false);
}
} // namespace orvane::gui
