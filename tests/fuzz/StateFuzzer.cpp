// libFuzzer harness for the state restore: any byte string a host (or a damaged
// project file) hands to setStateInformation must leave a working processor whose
// state saves and restores again, and never crash, hang or read out of bounds.
#include "core/Orvane7Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI runtime;
    orvane::Orvane7Processor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    Fixture() { processor.prepareToPlay (48000.0, 64); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// An empty corpus would leave the fuzzer guessing the "VC2!" header and the XML shape;
// start it from a real state block instead.
void seedCorpus (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWithChar ('-'))
            continue;
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (arg));
        if (! folder.isDirectory())
            continue;
        if (folder.getNumberOfChildFiles (juce::File::findFiles) == 0)
        {
            juce::MemoryBlock block;
            fixture().processor.getStateInformation (block);
            folder.getChildFile ("fresh-state").replaceWithData (block.getData(), block.getSize());
        }
        return;
    }
}

[[noreturn]] void fail() { __builtin_trap(); }
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    seedCorpus (*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& p = f.processor;
    const int length = static_cast<int> (std::min<std::size_t> (size, 1 << 24));

    p.setStateInformation (size > 0 ? data : nullptr, length);

    // Whatever was taken must be a state this plug-in saves and takes back.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (saved.getSize() < 9)
        fail();
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (auto* parameter : p.getParameters())
        if (! std::isfinite (parameter->getValue()))
            fail();

    // The audio thread takes up the requests the restore left.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < f.buffer.getNumSamples(); ++i)
            f.buffer.setSample (ch, i, 0.25f * std::sin (0.05f * static_cast<float> (i)));
    p.processBlock (f.buffer, f.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < f.buffer.getNumSamples(); ++i)
            if (! std::isfinite (f.buffer.getSample (ch, i)))
                fail();
    return 0;
}
