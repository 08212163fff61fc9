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
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return orvane::render::RenderCommand::run (arguments, stdout, stderr);
}
