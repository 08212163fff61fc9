/*
 * Turns a needle picture to an angle derived from a level. Each 30 Hz tick pulls the shown level a
 * step towards the value function's reading and maps it linearly onto the skin's angle range. It
 * repaints only the union of the old and new needle areas, and only once the tip has moved far
 * enough. The component is laid out on a canvas that is the element plus kMargin on each side,
 * scaled to the component's width. Pivot, transform and bounds all use that one scale, so they
 * agree with what paint draws.
 */
#include "gui/controls/OrvaneVUNeedle.h"

#include "gui/skin/VuSkinConfig.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// The level range mapped onto the angle range; anything outside it is clamped.
constexpr float kFloorDb = -20.0f;
constexpr float kCeilingDb = 3.0f;
// Each tick closes 35 % of the gap to the target level: a jump from -20 to 0 dB shows -13, -8.45,
// then about -5.5 dB over three ticks.
constexpr float kBallistic = 0.35f;
// A smaller step at the tip does not show: the needle redraws once it has moved this far
// from where it was last drawn, so one at rest (or wobbling by less) draws nothing.
constexpr float kMinTipTravelPx = 0.25f;
// Room around the needle's pixels for the smoothing of the turned picture.
constexpr int kSoftEdgePx = 2;

float clampLevel (float level)
{
    // NaN or infinity reads as the floor, so a bad meter value rests the needle at its minimum
    // angle.
    return std::isfinite (level) ? juce::jlimit (kFloorDb, kCeilingDb, level) : kFloorDb;
}

// The smallest rectangle holding every pixel of the picture that is not fully transparent.
juce::Rectangle<float> nonTransparentArea (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Starts inverted so the first opaque pixel sets all four edges; if there is none, right stays
    // below left and the result is empty.
    int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < left)
        return {};
    // Right and bottom are inclusive, hence the +1: opaque pixels only in column 3 give a width of
    // 1.
    return juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1).toFloat();
}
} // namespace

OrvaneVUNeedle::OrvaneVUNeedle (const SkinElement& e, std::function<float()> function, const juce::String& skinName)
    : element (e), valueFunction (std::move (function))
{
    // Without a skin name the header's default angles and pivot offsets stay in place.
    if (skinName.isNotEmpty())
    {
        const auto config = vuConfigForSkin (skinName);
        minAngle = config.minAngleDeg;
        maxAngle = config.maxAngleDeg;
        const auto isInput = element.shortName.startsWith ("input-");
        pivotOffsetX = isInput ? config.inputPivotOffsetX : config.outputPivotOffsetX;
        pivotOffsetY = isInput ? config.inputPivotOffsetY : config.outputPivotOffsetY;
    }
    // Measured once here, since scanning every pixel on each tick would be costly.
    drawnArea = nonTransparentArea (element.image);
    // Matching the starting level means the first tick has nothing to redraw.
    paintedAngle = currentAngle();
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

OrvaneVUNeedle::~OrvaneVUNeedle()
{
    stopTimer();
}

juce::Rectangle<int> OrvaneVUNeedle::advance()
{
    const auto target = valueFunction ? clampLevel (valueFunction()) : kFloorDb;
    shownLevel += (target - shownLevel) * kBallistic;

    const auto angle = currentAngle();
    if (angle == paintedAngle)
        return {};
    // Turns the angle change into arc length at the farthest pixel. A change of 0.1° at a 100 px
    // radius is about 0.17 px, under the threshold, so nothing is drawn and paintedAngle keeps its
    // old value until the travel builds up.
    const auto tipTravel = std::abs (juce::degreesToRadians (angle - paintedAngle)) * tipRadius();
    if (tipTravel < kMinTipTravelPx)
        return {};
    // Both areas are needed: the old one erases the needle where it was, and the new one draws it
    // where it goes.
    const auto area = needleBounds (paintedAngle).getUnion (needleBounds (angle));
    paintedAngle = angle;
    repaint (area);
    return area;
}

void OrvaneVUNeedle::timerCallback()
{
    advance();
}

float OrvaneVUNeedle::currentAngle() const noexcept
{
    // At -8.5 dB with the default 0..135°, the needle stands at 135 × 11.5 / 23 = 67.5°.
    return minAngle + (maxAngle - minAngle) * (clampLevel (shownLevel) - kFloorDb) / (kCeilingDb - kFloorDb);
}

juce::Point<float> OrvaneVUNeedle::pivot() const
{
    const auto s = canvasScale();
    const auto m = static_cast<float> (kMargin) * s;
    // The offsets are in canvas units, so they scale with the element and shift by the margin.
    return { (static_cast<float> (element.width) * 0.5f + pivotOffsetX) * s + m,
             (static_cast<float> (element.height) * 0.5f + pivotOffsetY) * s + m };
}

float OrvaneVUNeedle::canvasScale() const
{
    const auto span = static_cast<float> (element.width + 2 * kMargin);
    // A zero span falls back to a scale of 1 rather than dividing by zero.
    return span > 0.0f ? static_cast<float> (getWidth()) / span : 1.0f;
}

juce::AffineTransform OrvaneVUNeedle::needleTransform (float angleDegrees) const
{
    const auto s = canvasScale();
    const auto m = static_cast<float> (kMargin) * s;
    const auto centre = pivot();
    // Scales first, then shifts by the margin, then rotates about the pivot, which is already in
    // component pixels.
    return juce::AffineTransform::scale (s).translated (m, m).rotated (juce::degreesToRadians (angleDegrees), centre.x, centre.y);
}

juce::Rectangle<int> OrvaneVUNeedle::needleBounds (float angleDegrees) const
{
    if (drawnArea.isEmpty())
        return {};
    return drawnArea.transformedBy (needleTransform (angleDegrees)).getSmallestIntegerContainer().expanded (kSoftEdgePx);
}

float OrvaneVUNeedle::tipRadius() const
{
    const auto centre = pivot();
    // Rotation about the pivot keeps distances, so measuring at the minimum angle gives the radius
    // for any angle.
    const auto placed = needleTransform (minAngle);
    auto radius = 0.0f;
    for (auto corner : { drawnArea.getTopLeft(), drawnArea.getTopRight(), drawnArea.getBottomLeft(), drawnArea.getBottomRight() })
        radius = juce::jmax (radius, corner.transformedBy (placed).getDistanceFrom (centre));
    return radius;
}

void OrvaneVUNeedle::paint (juce::Graphics& g)
{
    if (! element.image.isValid())
        return;
    // Draws at paintedAngle, not currentAngle, so the picture matches the areas advance asked to
    // repaint.
    g.drawImageTransformed (element.image, needleTransform (paintedAngle), false);
}
} // namespace orvane::gui
