#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane
{
// The state block the host stores: XML in the framework's binary wrapper ("VC2!",
// a 32-bit little-endian text length, the text, a zero byte).
namespace pluginstate
{
    inline constexpr const char* kSeedAttribute = "orvaneInstanceSeed";
    inline constexpr const char* kSavedStagesAttribute = "interlockSavedStages";
    // The "Render at" preference: a personal choice kept with the session, never in a
    // preset file.
    inline constexpr const char* kRenderAtAttribute = "renderAt";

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

    // "Render at" as its menu says it ("Playback", "4x", "8x", "16x") for an oversampling
    // index (0 for the playback factor), and back; nullopt for a text this build does
    // not know (a later version's).
    juce::String renderAtToText (int oversamplingIndex);
    std::optional<int> renderAtFromText (const juce::String& text);
    // The menu's choices in order, with their oversampling indices.
    const std::vector<std::pair<int, juce::String>>& renderAtChoices();
} // namespace pluginstate
} // namespace orvane
