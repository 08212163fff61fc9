/*
 * Caches parsed skin layouts by name behind a mutex, and hands out one shared cache per process
 * through a weak-pointer registry. getLayout copies from the map on a hit; on a miss it loads from
 * the skins folder and stores only successful loads. acquireSharedSkinCache returns the live cache
 * if any holder still has one, and otherwise creates a fresh, empty cache.
 */
#include "gui/skin/SkinCache.h"

#include <atomic>
#include <thread>

namespace orvane::gui
{
SkinCache::SkinCache (const juce::File& skinsFolderOverride) : folderOverride (skinsFolderOverride) {}

juce::File SkinCache::skinsFolder() const
{
    // A default-constructed File means no override, so the folder is looked up anew on each miss.
    return folderOverride != juce::File() ? folderOverride : findSkinsFolder();
}

bool SkinCache::getLayout (const juce::String& skinName, SkinLayout& out)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (const auto it = layouts.find (skinName); it != layouts.end())
    {
        out = it->second;
        return true;
    }

    const auto folder = skinsFolder();
    // An empty name or a missing folder fails without storing anything.
    if (! folder.isDirectory() || skinName.isEmpty())
        return false;
    const auto skinFolder = folder.getChildFile (skinName);
    if (! skinFolder.isDirectory())
        return false;

    SkinLayout fresh;
    if (! loadSkinLayout (fresh, skinFolder) || ! fresh.loaded)
        return false;

    // emplace returns the new map entry, and out receives a copy of it.
    out = layouts.emplace (skinName, std::move (fresh)).first->second;
    return true;
}

namespace
{
class RegistrySpinLock
{
public:
    void lock() noexcept
    {
        // The loop spins on the flag for its first attempts, then yields the thread on each try
        // from the twentieth on.
        for (int attempt = 0; flag.test_and_set (std::memory_order_acquire); ++attempt)
            if (attempt >= 20)
                std::this_thread::yield();
    }

    void unlock() noexcept { flag.clear (std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

RegistrySpinLock registryLock;
std::weak_ptr<SkinCache> registry;
} // namespace

std::shared_ptr<SkinCache> acquireSharedSkinCache()
{
    const std::lock_guard<RegistrySpinLock> guard (registryLock);
    // lock() gives null once the last shared_ptr is gone, so the next caller gets a new cache that
    // reloads skins from disk.
    if (auto existing = registry.lock())
        return existing;
    auto created = std::make_shared<SkinCache>();
    registry = created;
    return created;
}
} // namespace orvane::gui
