/*
 * Resizes an image to an exact size. When shrinking, it halves the image by 2 x 2 averaging for as
 * long as both sides stay at least twice the target, then makes one high-quality stretch for the
 * rest. Enlarging goes straight to the stretch. For example, 1000 x 800 to 200 x 150 halves to 500
 * x 400, then to 250 x 200, and the stretch brings that to 200 x 150.
 */
#include "gui/skin/ImageResampler.h"

namespace orvane::gui
{
namespace
{
// Averages 2 x 2 blocks (premultiplied ARGB, so transparent edges stay clean).
juce::Image halve (const juce::Image& source)
{
    // An odd side drops its last column or row: a width of 5 gives 2 and reads columns 0 to 3. A
    // 1-pixel side stays 1, and the clamps to maxX or maxY then read its single pixel twice.
    const auto w = juce::jmax (1, source.getWidth() / 2);
    const auto h = juce::jmax (1, source.getHeight() / 2);
    juce::Image result (juce::Image::ARGB, w, h, false);

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto maxX = source.getWidth() - 1;
    const auto maxY = source.getHeight() - 1;

    for (int y = 0; y < h; ++y)
    {
        const auto y0 = juce::jmin (2 * y, maxY);
        const auto y1 = juce::jmin (2 * y + 1, maxY);
        for (int x = 0; x < w; ++x)
        {
            const auto x0 = juce::jmin (2 * x, maxX);
            const auto x1 = juce::jmin (2 * x + 1, maxX);
            const juce::PixelARGB* p[4] = {
                reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x0, y0)),
                reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x1, y0)),
                reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x0, y1)),
                reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x1, y1)),
            };
            int a = 0, r = 0, g = 0, b = 0;
            for (const auto* px : p)
            {
                a += px->getAlpha();
                r += px->getRed();
                g += px->getGreen();
                b += px->getBlue();
            }
            auto* dest = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Adding 2 before dividing by 4 rounds to nearest: a channel sum of 6 gives 2, and a
            // sum of 5 gives 1.
            dest->setARGB (static_cast<juce::uint8> ((a + 2) / 4), static_cast<juce::uint8> ((r + 2) / 4),
                           static_cast<juce::uint8> ((g + 2) / 4), static_cast<juce::uint8> ((b + 2) / 4));
        }
    }
    return result;
}
} // namespace

juce::Image resampleImage (const juce::Image& source, int width, int height)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    if (! source.isValid())
        return {};

    // The conversion makes sure halve reads pixels as PixelARGB whatever the source format was.
    auto current = source.convertedToFormat (juce::Image::ARGB);
    while (current.getWidth() >= 2 * width && current.getHeight() >= 2 * height)
        current = halve (current);

    // If halving alone reaches the target, as with 800 x 600 to 200 x 150, no stretch is done.
    if (current.getWidth() == width && current.getHeight() == height)
        return current;

    juce::Image result (juce::Image::ARGB, width, height, true);
    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (current, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)),
                 juce::RectanglePlacement::stretchToFit);
    return result;
}
} // namespace orvane::gui
