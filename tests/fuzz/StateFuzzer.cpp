// libFuzzer harness for the state restore: any byte string a host (or a damaged
// project file) hands to setStateInformation must leave a working processor whose
// state saves and restores again, and never crash, hang or read out of bounds.
#include "FuzzProcessor.h"

#include <cstdint>

// Writes the fresh state a processor saves as the first seed when the folder given is
// empty: "./run fuzz" keeps it under tests/fuzz/corpus.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
    {
        const juce::String arg ((*argv)[i]);
        if (arg.startsWithChar ('-'))
            continue;
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) == 0)
        {
            const auto block = orvane::fuzz::FuzzProcessor::get().initialState();
            folder.getChildFile ("fresh-state").replaceWithData (block.getData(), block.getSize());
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using orvane::fuzz::FuzzProcessor;
    auto& f = FuzzProcessor::get();
    auto& p = f.processor();
    const int length = static_cast<int> (std::min<std::size_t> (size, 1 << 24));

    p.setStateInformation (size > 0 ? data : nullptr, length);

    // Whatever was taken must be a state this plug-in saves and takes back.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (saved.getSize() < 9)
        orvane::fuzz::fail();
    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    f.expectFiniteParameters();

    // The audio thread takes up the requests the restore left.
    f.playOneBlock();
    return 0;
}
