#pragma once

#include "AudioFileSaver.h"
#include "RenderSettings.h"

#include <optional>

namespace orvane::render
{
// What the command line asked for.
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;
    std::optional<AudioFileSaver::Format> format;
    int bits = 24;
    RenderSettings settings;
    int sources = 0;
    std::optional<double> targetLufs, ceilingDbtp;
    juce::String jsonFile, pngFile, saveStateFile;
    bool overwrite = false, sanitise = false, quiet = false;
    bool listPrograms = false, listParameters = false, help = false, version = false;
};

// Where one input goes: its output in its format, and (when asked for) its picture and
// the state file of the settings it was rendered with.
struct RenderPlan
{
    juce::File input, output, picture, savedState;
    AudioFileSaver::Format format = AudioFileSaver::Format::wav;
};
} // namespace orvane::render
