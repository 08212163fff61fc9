#pragma once

#include "gui/skin/SkinLayout.h"

#include <map>
#include <memory>
#include <mutex>

namespace orvane::gui
{
// Loaded skins shared by every plug-in instance of the process. Images are decoded
// once per skin; the layouts handed out share their pixel data.
class SkinCache
{
public:
    SkinCache() = default;

    // Creates the cache with a fixed skins folder instead of looking one up on each miss.
    explicit SkinCache (const juce::File& skinsFolderOverride);

    // On true, out holds a copy of the named skin's layout. A miss reads the skin from
    // disk under the lock; failures are not remembered, so the next call tries again.
    bool getLayout (const juce::String& skinName, SkinLayout& out);

private:
    juce::File skinsFolder() const;

    std::mutex lock;
    std::map<juce::String, SkinLayout> layouts;
    juce::File folderOverride;
};

// The process-wide cache: alive while any holder keeps a reference, rebuilt from disk
// once every holder has let go.
std::shared_ptr<SkinCache> acquireSharedSkinCache();
} // namespace orvane::gui
