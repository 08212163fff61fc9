// orvane_hosted_render: runs audio through the built VST3 bundle as a host does, so that a
// test binary that cannot host plug-ins itself can put the hosted plug-in beside the
// engine. The settings arrive as a state block of the plug-in (what the plug-in's own
// getStateInformation writes), restored before the plug-in is prepared.
//
//   orvane_hosted_render BUNDLE STATE INPUT OUTPUT CHANNELS RATE BLOCK
//
// INPUT holds the samples as interleaved 32-bit floats, OUTPUT receives as many
// interleaved 64-bit floats, lined up with the input (the reported latency removed).
// The plug-in runs in double precision, as the engine does.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <vector>

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "orvane_hosted_render: %s\n", message.toRawUTF8());
    return 1;
}

// The host's form of a VST3 state: the component's block as base-64 text.
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

int run (const juce::StringArray& args)
{
    if (args.size() != 7)
        return fail ("usage: BUNDLE STATE INPUT OUTPUT CHANNELS RATE BLOCK");
    const juce::File input (args[2]), output (args[3]);
    const int channels = args[4].getIntValue();
    const double rate = args[5].getDoubleValue();
    const int blockSize = args[6].getIntValue();

    juce::MemoryBlock pluginState, samples;
    if (! juce::File (args[1]).loadFileAsData (pluginState) || ! input.loadFileAsData (samples))
        return fail ("cannot read the state or the input");
    const int length = static_cast<int> (samples.getSize() / sizeof (float)) / channels;
    const auto* in = static_cast<const float*> (samples.getData());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, args[0]);
    if (types.isEmpty())
        return fail ("no plug-in in " + args[0]);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load the plug-in: " + error);

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin->setBusesLayout (layout))
        return fail ("the plug-in refuses " + juce::String (channels) + " channels");
    if (! plugin->supportsDoublePrecisionProcessing())
        return fail ("the plug-in does not process in double precision");
    plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);

    const auto hostState = hostStateFor (pluginState);
    plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    plugin->prepareToPlay (rate, blockSize);
    // The latency the plug-in reports reaches the host through its message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const int latency = plugin->getLatencySamples();

    std::vector<double> out (static_cast<size_t> (length * channels), 0.0);
    juce::AudioBuffer<double> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int position = 0; position < length + latency; position += blockSize)
    {
        const int n = std::min (blockSize, length + latency - position);
        juce::AudioBuffer<double> piece (block.getArrayOfWritePointers(), channels, 0, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                piece.setSample (ch, i, position + i < length ? static_cast<double> (in[(position + i) * channels + ch]) : 0.0);
        plugin->processBlock (piece, midi);
        for (int i = 0; i < n; ++i)
            if (const int at = position + i - latency; at >= 0 && at < length)
                for (int ch = 0; ch < channels; ++ch)
                    out[static_cast<size_t> (at * channels + ch)] = piece.getSample (ch, i);
    }
    plugin->releaseResources();

    if (! output.replaceWithData (out.data(), out.size() * sizeof (double)))
        return fail ("cannot write " + output.getFullPathName());
    std::printf ("latency %d\n", latency);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
