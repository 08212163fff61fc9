/*
 * Loads skin layouts by name for one editor. When a shared SkinCache was given, every request goes
 * to it. Otherwise the loader uses its own map, which is filled from the skins folder the first
 * time a name is asked for.
 */
#include "gui/skin/SkinLoader.h"

namespace orvane::gui
{
bool SkinLoader::isValidSkinName (const juce::String& name)
{
    return name == "nevy" || name == "amok";
}

bool SkinLoader::load (const juce::String& skinName, SkinLayout& into)
{
    // Building into a local means `into` is assigned only on success.
    SkinLayout fresh;
    bool ok = false;

    if (cache != nullptr)
    {
        ok = cache->getLayout (skinName, fresh);
    }
    else if (const auto it = ownSkins.find (skinName); it != ownSkins.end())
    {
        fresh = it->second;
        ok = true;
    }
    else if (const auto skins = findSkinsFolder(); skins.isDirectory() && skins.getChildFile (skinName).isDirectory())
    {
        if (loadSkinLayout (fresh, skins.getChildFile (skinName)) && fresh.loaded)
        {
            // Only a successfully loaded layout is remembered, so a failed skin is retried from
            // disk on the next call.
            ownSkins.emplace (skinName, fresh);
            ok = true;
        }
    }

    if (! ok || ! fresh.loaded)
        return false;

    into = std::move (fresh);
    return true;
}

void SkinLoader::loadFromFolderRegardless (const juce::String& skinName, SkinLayout& into)
{
    // Ignores the load result. When the folder is missing, `into` is left untouched; otherwise
    // loadSkinLayout resets it even if the load then fails.
    if (const auto skins = findSkinsFolder(); skins.getChildFile (skinName).isDirectory())
        loadSkinLayout (into, skins.getChildFile (skinName));
}
} // namespace orvane::gui
