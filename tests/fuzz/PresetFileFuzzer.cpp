// libFuzzer harness for preset files: files travel between users and machines, so any
// bytes in one must be read safely, refused without changing the settings, or loaded
// into a processor that still saves, restores and plays.
#include "FuzzProcessor.h"

#include "presets/PresetFiles.h"

#include <unistd.h>

#include <cstdint>

namespace
{
juce::File scratchFile()
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("orvane-preset-fuzz-" + juce::String (static_cast<int> (getpid())) + ".orv7preset");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using orvane::fuzz::FuzzProcessor;
    auto& f = FuzzProcessor::get();
    auto& p = f.processor();

    const auto file = scratchFile();
    if (! file.replaceWithData (data, size))
        return 0;

    const auto info = orvane::presets::readPresetInfo (file);
    juce::ignoreUnused (info);

    juce::MemoryBlock before;
    p.getStateInformation (before);

    p.requestPresetFade();
    const bool loaded = orvane::presets::loadPresetFile (file, p.getValueTreeState());
    p.serviceMessageThread();
    if (! loaded)
    {
        // A refused file changes nothing.
        juce::MemoryBlock after;
        p.getStateInformation (after);
        if (after != before)
            orvane::fuzz::fail();
        return 0;
    }

    f.expectFiniteParameters();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (saved.getSize() < 9)
        orvane::fuzz::fail();
    f.playOneBlock();
    f.reset();
    return 0;
}
