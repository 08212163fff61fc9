#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
// The resources folder that ships beside the plug-in module: Contents/Resources of a
// bundle, otherwise a "Resources" folder beside the module, otherwise, for a program
// installed into <prefix>/bin, <prefix>/share/orvane7, otherwise the module's folder.
juce::File pluginResourcesFolder();

// Resolves the resources folder for a given module file; pluginResourcesFolder uses
// the module the host loaded.
juce::File resourcesFolderForModule (const juce::File& module);

// <user application data>/Orvane 7. On Linux the application data folder follows
// XDG_CONFIG_HOME.
juce::File userDataFolder();

// The first of <resources>/configs and <user data>/configs that exists, or none.
juce::File findConfigsFolder (const juce::File& resourcesFolder, const juce::File& userDataFolder);
juce::File findConfigsFolder();
} // namespace orvane
