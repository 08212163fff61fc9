// orvane7-render: prints audio files through Orvane 7 offline, with a loudness report
// and pictures. Everything it does lives in RenderCommand so that tests can call it.
#include "InterruptFlag.h"
#include "RenderCommand.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // The processor and the picture drawing need JUCE's runtime; no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;
    // Ctrl-C lets the render stop between blocks and remove its temporary files.
    orvane::render::InterruptFlag::installSignalHandlers();
    using orvane::render::RenderCommand;
    juce::StringArray arguments;
    juce::String error;
    if (! RenderCommand::readArguments (argc, argv, arguments, error))
    {
        std::fprintf (stderr, "orvane7-render: %s\n", error.toRawUTF8());
        return RenderCommand::kUsageError;
    }
    return RenderCommand::run (arguments, stdout, stderr);
}
