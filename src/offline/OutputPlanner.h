#pragma once

#include "RenderOptions.h"

#include <vector>

namespace orvane::render
{
// Works out where every input goes and checks every path a render will write (audio,
// pictures, state files, the JSON report) before anything is rendered: a wrong name, a
// file that exists, a folder that cannot be written or an output that is one of the
// inputs is found before the first sample is processed, and nothing is written.
class OutputPlanner
{
public:
    // The plans, or an empty list and the first problem in `error`. A missing output
    // folder for several inputs is created only once every check has passed.
    static std::vector<RenderPlan> plan (const RenderOptions& options, juce::String& error);

    // The working directory's view of a path from the command line.
    static juce::File resolve (const juce::String& path);

private:
    static juce::String checkWritable (const juce::File& file, const juce::String& what, bool overwrite);
};
} // namespace orvane::render
