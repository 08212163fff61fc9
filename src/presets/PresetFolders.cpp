#include "presets/PresetFolders.h"

#include "support/ResourceFolders.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>


namespace orvane::presets
{
namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        const auto* utf8 = file.getFullPathName().toRawUTF8();
        return std::filesystem::path (std::u8string (reinterpret_cast<const char8_t*> (utf8)));
    }

    // The identity of a folder with every link and "." / ".." resolved, so that a
    // folder reached again through a link cycle is recognised. Empty when the folder
    // cannot be resolved.
    std::filesystem::path realFolder (const juce::File& folder)
    {
        std::error_code error;
        auto resolved = std::filesystem::canonical (toPath (folder), error);
        return error ? std::filesystem::path {} : resolved;
    }

    bool isPresetFileName (const juce::String& fileName)
    {
        return fileName.matchesWildcard (juce::String ("*") + kPresetExtension,
                                         ! juce::File::areFileNamesCaseSensitive());
    }

} // namespace

juce::File factoryPresetFolder()
{
    return pluginResourcesFolder().getChildFile ("presets").getChildFile ("factory");
}

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orvane 7")
        .getChildFile ("presets")
        .getChildFile ("user");
}

juce::Array<juce::File> listPresetFolder (const juce::File& folder)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // Links are followed, but each real folder is entered once: a link pointing back
    // up the tree would otherwise be walked until the path length gives out.
    std::set<std::filesystem::path> visited;
    std::vector<juce::File> pending { folder };

    while (! pending.empty())
    {
        const auto current = pending.back();
        pending.pop_back();

        const auto identity = realFolder (current);
        if (identity.empty() || ! visited.insert (identity).second)
            continue;

        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();

            if (entry.isDirectory())
                pending.push_back (file);
            else if (isPresetFileName (file.getFileName()))
                found.add (file);
        }
    }

    // Equal names (possible across sub-folders) fall back to the full path so that
    // the order does not depend on the order the file system lists entries in.
    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto byName = a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension());
        if (byName != 0)
            return byName < 0;
        return a.getFullPathName() < b.getFullPathName();
    });

    return found;
}

juce::Array<juce::File> listFactoryPresets()
{
    return listPresetFolder (factoryPresetFolder());
}

juce::Array<juce::File> listUserPresets()
{
    return listPresetFolder (userPresetFolder());
}
} // namespace orvane::presets
