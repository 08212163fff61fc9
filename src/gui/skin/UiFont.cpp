#include "gui/skin/UiFont.h"

namespace orvane::gui
{
namespace
{
juce::String resolveUiFontName()
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto* preferred : { "SF Pro Display", "Helvetica Neue", "Inter" })
        if (installed.contains (preferred))
            return preferred;

    // The default sans-serif name is a placeholder; ask the typeface it stands for.
    const juce::Font fallback (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    if (auto typeface = fallback.getTypefacePtr(); typeface != nullptr && typeface->getName().isNotEmpty())
        return typeface->getName();
    return juce::Font::getDefaultSansSerifFontName();
}
} // namespace

const juce::String& uiFontName()
{
    static const juce::String name = resolveUiFontName();
    return name;
}
} // namespace orvane::gui
