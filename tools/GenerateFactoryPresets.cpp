// Writes the built-in factory presets as preset files into a folder, so that the
// bundles can ship them in their resources.
//
//   GenerateFactoryPresets <output folder>
//
// Files are named "<row> <name>" so that the factory folder lists them in table
// order: the program list follows the listing order, and a program whose file has
// gone falls back to the built-in row with the same number.
//
// The "created" stamp comes from SOURCE_DATE_EPOCH when it is set, which keeps the
// files identical from build to build.

#include "session/ParameterLayout.h"
#include "session/ParameterOwner.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
// Just enough of a processor to own the parameter tree.
class ParameterOnlyProcessor final : public orvane::ParameterOwner
{
public:
    ParameterOnlyProcessor()
        : orvane::ParameterOwner ("Orvane 7"), state (*this, nullptr, orvane::kStateType, orvane::createParameterLayout())
    {
    }

    juce::AudioProcessorValueTreeState state;
};

juce::String creationStamp()
{
    const auto epoch = juce::SystemStats::getEnvironmentVariable ("SOURCE_DATE_EPOCH", {});
    if (epoch.containsOnly ("0123456789") && epoch.isNotEmpty())
        return juce::Time (epoch.getLargeIntValue() * 1000).toISO8601 (true);

    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: GenerateFactoryPresets <output folder>\n";
        return 2;
    }

    // The parameter tree runs a timer, which needs a message manager.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    ParameterOnlyProcessor processor;
    const auto created = creationStamp();
    const auto& table = orvane::presets::factoryPresets();

    for (int row = 0; row < static_cast<int> (table.size()); ++row)
    {
        const auto& name = table[static_cast<size_t> (row)].name;
        orvane::presets::applyFactoryPreset (processor.state, row);

        const auto fileName = juce::String (row + 1).paddedLeft ('0', 2) + " " + orvane::presets::sanitisePresetName (name);
        const auto file = folder.getChildFile (fileName + orvane::presets::kPresetExtension);
        if (! orvane::presets::writePresetFile (file, name, "Factory", processor.state, {}, created))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
