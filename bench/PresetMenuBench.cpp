#include "plugin/Orvane7Processor.h"
#include "gui/presetbar/PresetBar.h"
#include "presets/PresetCatalogue.h"
#include "presets/PresetFiles.h"

#include <benchmark/benchmark.h>

namespace
{
// A scratch user folder holding a thousand presets, removed afterwards.
struct ThousandPresets
{
    explicit ThousandPresets (juce::AudioProcessorValueTreeState& state)
    {
        folder.createDirectory();
        for (int i = 0; i < 1000; ++i)
            orvane::presets::saveUserPreset ("Preset " + juce::String (i).paddedLeft ('0', 4), {}, state, {}, folder);
    }

    ~ThousandPresets() { folder.deleteRecursively (false); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("orvane-bench-presets-" + juce::Uuid().toString());
};
} // namespace

// Opening the preset menu with a thousand user presets, as every opening after the
// first one in a session does: the folder is looked at, nothing is read again.
static void presetMenuWithAThousandPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvane::Orvane7Processor processor;
    ThousandPresets presets (processor.getValueTreeState());
    orvane::gui::PresetBar bar (processor.getValueTreeState(), processor.getSoundSwitcher(), processor.makePresetBarHooks());
    bar.setUserPresetFolder (presets.folder);
    bar.buildPresetMenu();

    for (auto _ : state)
    {
        auto menu = bar.buildPresetMenu();
        benchmark::DoNotOptimize (menu.getNumItems());
    }
    state.counters["presets"] = static_cast<double> (bar.getPresetList().size());
}
BENCHMARK (presetMenuWithAThousandPresets)->Unit (benchmark::kMillisecond);

// The first listing of the same folder, which reads every file's name: what every
// opening of the menu cost before the list was kept.
static void firstListingOfAThousandPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvane::Orvane7Processor processor;
    ThousandPresets presets (processor.getValueTreeState());

    for (auto _ : state)
    {
        orvane::presets::PresetCatalogue catalogue (presets.folder);
        benchmark::DoNotOptimize (catalogue.refresh().size());
    }
}
BENCHMARK (firstListingOfAThousandPresets)->Unit (benchmark::kMillisecond);

// For comparison, what each opening of the menu did before the list was kept: walk the
// folder and parse every file in full for its name.
static void listingByFullParseOfAThousandPresets (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvane::Orvane7Processor processor;
    ThousandPresets presets (processor.getValueTreeState());

    for (auto _ : state)
    {
        juce::StringArray names;
        for (const auto& file : orvane::presets::listPresetFolder (presets.folder))
            if (const auto xml = juce::parseXMLIfTagMatches (file, "OrvanePreset"))
                names.add (xml->getStringAttribute ("name"));
        benchmark::DoNotOptimize (names.size());
    }
}
BENCHMARK (listingByFullParseOfAThousandPresets)->Unit (benchmark::kMillisecond);
