#include "presets/PresetFolders.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#if JUCE_LINUX
 #include <dlfcn.h>
 #include <link.h>
#endif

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

    // Where a package puts what the programs in <prefix>/bin share: <prefix>/share/orvane7.
    constexpr const char* kSharedDataFolder = "orvane7";

    // The file this code was loaded from: the plug-in module inside a host, the program
    // itself otherwise. For a program, JUCE's currentApplicationFile is the name it was
    // started by, which for a program found on the PATH ("orvane7-render") is no path at
    // all and would be looked up in the working folder; the kernel knows the real file.
    juce::File runningModuleFile()
    {
#if JUCE_LINUX
        Dl_info info {};
        link_map* map = nullptr;
        const bool inMainProgram = dladdr1 (reinterpret_cast<void*> (&runningModuleFile), &info,
                                            reinterpret_cast<void**> (&map), RTLD_DL_LINKMAP) != 0
                                   && map != nullptr && map->l_name != nullptr && map->l_name[0] == 0;
        if (inMainProgram)
            return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
#endif
        return juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    }
} // namespace

juce::File resourcesFolderForModule (const juce::File& module)
{
    if (module.isDirectory())
        return module.getChildFile ("Contents").getChildFile ("Resources");

    const auto moduleFolder = module.getParentDirectory();
    const auto grandparent = moduleFolder.getParentDirectory();

    if (grandparent.getFileName() == "Contents")
        return grandparent.getChildFile ("Resources");

    const auto besideModule = moduleFolder.getChildFile ("Resources");
    if (besideModule.isDirectory())
        return besideModule;

    if (moduleFolder.getFileName() == "bin")
        if (const auto shared = moduleFolder.getSiblingFile ("share").getChildFile (kSharedDataFolder); shared.isDirectory())
            return shared;

    return moduleFolder;
}

juce::File pluginResourcesFolder()
{
    // Inside a plug-in this is the loaded module itself, not the host's executable.
    return resourcesFolderForModule (runningModuleFile());
}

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
