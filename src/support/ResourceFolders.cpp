// Support: what every layer may use and which knows nothing of the product's sound
// or its host: where the shipped resources live, the debug log, bounded XML reading.
#include "support/ResourceFolders.h"

#if JUCE_LINUX
 #include <dlfcn.h>
 #include <link.h>
#endif

namespace orvane
{
namespace
{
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

juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Orvane 7");
}

juce::File findConfigsFolder (const juce::File& resourcesFolder, const juce::File& userData)
{
    for (const auto& parent : { resourcesFolder, userData })
        if (parent != juce::File())
            if (const auto candidate = parent.getChildFile ("configs"); candidate.isDirectory())
                return candidate;
    return {};
}

juce::File findConfigsFolder()
{
    return findConfigsFolder (pluginResourcesFolder(), userDataFolder());
}
} // namespace orvane
