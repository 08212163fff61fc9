#pragma once

#include "gui/skin/SkinCache.h"
#include "gui/skin/SkinLayout.h"

#include <map>

namespace orvane::gui
{
// Finds a skin's layout by name for one editor: from the process's shared cache when it
// has one, else from the skins folder, each skin read from disk once per loader.
class SkinLoader
{
public:
    explicit SkinLoader (SkinCache* sharedCache) : cache (sharedCache) {}

    static bool isValidSkinName (const juce::String& name);

    // On true, `into` holds the named skin's layout; on false it is left as it was.
    bool load (const juce::String& skinName, SkinLayout& into);

    // Reads the skin straight from the skins folder, whether or not it loads (the last
    // resort when no skin could be loaded).
    static void loadFromFolderRegardless (const juce::String& skinName, SkinLayout& into);

private:
    SkinCache* cache = nullptr;
    std::map<juce::String, SkinLayout> ownSkins; // stands in for the cache when there is none
};
} // namespace orvane::gui
