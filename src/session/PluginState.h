#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace orvane
{
// The state block the host stores: XML in the framework's binary wrapper ("VC2!",
// a 32-bit little-endian text length, the text, a zero byte).
namespace pluginstate
{
    inline constexpr const char* kSeedAttribute = "orvaneInstanceSeed";
    inline constexpr const char* kSavedStagesAttribute = "interlockSavedStages";

    // Blocks come from hosts and files we do not control: they are parsed within the
    // limits of BoundedXml.

    void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination);

    // The state tree of a valid block of this plug-in, with duplicate session children
    // removed (the last one stays) and every non-finite "value" set to 0; an invalid
    // tree for anything else, with the reason in `whyRefused` when one is given.
    juce::ValueTree readBlock (const void* data, int sizeInBytes, juce::String* whyRefused = nullptr);

    // The seed's hexadecimal text as saved, and back; 0 when there are no digits.
    juce::String seedToText (std::uint64_t seed);
    std::uint64_t seedFromText (const juce::String& text);
} // namespace pluginstate
} // namespace orvane
