#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace orvane::render
{
// The command line of orvane7-render: reads its arguments, renders every input into
// its output and prints the reports. run() is the whole program, so tests call it as a
// library function with the same arguments they give the built executable.
class RenderCommand
{
public:
    // Exit codes: success, a file or render that failed, a command line that is wrong.
    static constexpr int kSuccess = 0;
    static constexpr int kRenderFailed = 1;
    static constexpr int kUsageError = 2;

    // The arguments without the program name; progress and errors go to `err`, the
    // reports and lists to `out`.
    static int run (const juce::StringArray& arguments, std::FILE* out, std::FILE* err);

    static juce::String usage();

    // The program's arguments as text. An argument that is not UTF-8 (a name typed in
    // another encoding) is refused here: text the rest of the program reads must be
    // valid, or reading it runs past its end.
    static bool readArguments (int argc, const char* const* argv, juce::StringArray& arguments, juce::String& error);
};
} // namespace orvane::render
