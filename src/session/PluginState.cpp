/*
 * Turns the plug-in's state tree into the host's binary block and back, and converts two session
 * attributes to and from their saved text. writeBlock wraps the tree's XML in the framework's
 * binary format. readBlock refuses blocks that are too short, carry the wrong header or declare no
 * text. It then parses only the bytes actually present and rebuilds a tree. Before returning, it
 * trims repeated session children and sanitises values. The seed is saved as hexadecimal text, and
 * "Render at" is saved as its menu label.
 */
#include "PluginState.h"

#include "support/BoundedXml.h"
#include "ParameterLayout.h"
#include "presets/PresetTrees.h"

namespace orvane::pluginstate
{
namespace
{
    constexpr std::uint32_t kMagic = 0x21324356; // "VC2!"
    constexpr int kHeaderBytes = 8;

    // Keeps the last child of the given type and removes the others.
    void keepLastChildOfType (juce::ValueTree& tree, const juce::Identifier& type)
    {
        bool seenLast = false;
        // The loop walks backwards, so the first match it meets is the last child; removing index
        // i never shifts the lower indices still to visit. With children Favourites, Param,
        // Favourites, index 2 is kept and index 0 is removed.
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            if (! tree.getChild (i).hasType (type))
                continue;
            if (seenLast)
                tree.removeChild (i, nullptr);
            seenLast = true;
        }
    }
} // namespace

void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree readBlock (const void* data, int sizeInBytes, juce::String* whyRefused)
{
    const auto refuse = [whyRefused] (const juce::String& why) {
        if (whyRefused != nullptr)
            *whyRefused = why;
        return juce::ValueTree();
    };
    // A block needs the eight header bytes plus at least one byte of text; std::max reports a
    // negative size as 0 bytes.
    if (data == nullptr || sizeInBytes < kHeaderBytes + 1)
        return refuse ("the block is too short to be a state (" + juce::String (std::max (0, sizeInBytes)) + " bytes)");

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return refuse ("the block is not a state of this plug-in (its header is not one)");

    // Read as signed, so a declared length with its top bit set comes out negative and is refused
    // below.
    const auto length = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return refuse ("the block declares no text");

    // The text ends at the first zero byte, as the framework's reader sees it.
    const int available = std::min (sizeInBytes - kHeaderBytes, static_cast<int> (length));
    // The parse is capped at the smaller of the declared length and the bytes present: a 20-byte
    // block declaring 100 gives 12. Any reason for a failed parse comes from this call, which gets
    // whyRefused.
    const auto xml = BoundedXml::parse (bytes + kHeaderBytes, static_cast<size_t> (available), kStateType, whyRefused);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return refuse ("its XML does not make a state tree");

    // Dedup runs before sanitising, so only the surviving children are checked.
    keepLastChildOfType (tree, "OrvanePreviousValues");
    keepLastChildOfType (tree, "Favourites");
    keepLastChildOfType (tree, "CompareSlots");
    presets::sanitiseValues (tree);
    return tree;
}

juce::String seedToText (std::uint64_t seed)
{
    // The cast keeps all 64 bits, and seedFromText casts getHexValue64's result back the same way.
    return juce::String::toHexString (static_cast<juce::int64> (seed));
}

std::uint64_t seedFromText (const juce::String& text)
{
    return static_cast<std::uint64_t> (text.getHexValue64());
}

const std::vector<std::pair<int, juce::String>>& renderAtChoices()
{
    // Oversampling index 1 has no choice of its own.
    static const std::vector<std::pair<int, juce::String>> choices { { 0, "Playback" }, { 2, "4x" }, { 3, "8x" }, { 4, "16x" } };
    return choices;
}

juce::String renderAtToText (int oversamplingIndex)
{
    for (const auto& [index, text] : renderAtChoices())
        if (index == oversamplingIndex)
            return text;
    // Unknown indices fall back to "Playback", so renderAtToText(1) gives "Playback" and
    // renderAtFromText then returns 0, not 1.
    return renderAtChoices().front().second;
}

std::optional<int> renderAtFromText (const juce::String& text)
{
    for (const auto& [index, name] : renderAtChoices())
        if (name == text)
            return index;
    return std::nullopt;
}
} // namespace orvane::pluginstate
