#include "PluginState.h"

#include "ParameterLayout.h"
#include "presets/PresetTrees.h"

namespace orvane::pluginstate
{
namespace
{
    constexpr std::uint32_t kMagic = 0x21324356; // "VC2!"
    constexpr int kHeaderBytes = 8;

    // The parser expands entities declared in a document type definition, recursively,
    // so a hostile block could make it recurse or grow without bound. States never
    // carry one.
    bool declaresDocumentType (const juce::String& text)
    {
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
    }

    // The parser accepts a document cut off inside the root's opening tag as a root
    // without children; a complete state ends with the root's closing tag.
    bool endsLikeAnElement (const juce::String& text)
    {
        const auto trimmed = text.trimEnd();
        return trimmed.endsWith ("</" + juce::String (kStateType) + ">") || trimmed.endsWith ("/>");
    }

    // Keeps the last child of the given type and removes the others.
    void keepLastChildOfType (juce::ValueTree& tree, const juce::Identifier& type)
    {
        bool seenLast = false;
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

int elementDepth (const char* text, size_t length)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<')
        {
            const char next = text[i + 1];
            if (next == '/')
                depth = std::max (0, depth - 1);
            else if (next != '?' && next != '!')
                deepest = std::max (deepest, ++depth);
        }
        else if (text[i] == '/' && text[i + 1] == '>')
        {
            depth = std::max (0, depth - 1);
        }
    }
    return deepest;
}

juce::ValueTree readBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < kHeaderBytes + 1)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};

    const auto length = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    const int available = std::min (sizeInBytes - kHeaderBytes, static_cast<int> (length));
    if (available > kMaximumTextBytes)
        return {};

    // The text ends at the first zero byte, as the framework's reader sees it.
    const char* text = bytes + kHeaderBytes;
    size_t textBytes = 0;
    while (textBytes < static_cast<size_t> (available) && text[textBytes] != 0)
        ++textBytes;

    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (textBytes)))
        return {};
    if (elementDepth (text, textBytes) > kMaximumDepth)
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, static_cast<int> (textBytes));
    if (declaresDocumentType (xmlText) || ! endsLikeAnElement (xmlText))
        return {};

    const auto xml = juce::parseXML (xmlText);
    if (xml == nullptr || ! xml->hasTagName (kStateType))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return {};

    keepLastChildOfType (tree, "OrvanePreviousValues");
    keepLastChildOfType (tree, "Favourites");
    keepLastChildOfType (tree, "CompareSlots");
    presets::sanitiseValues (tree);
    return tree;
}

juce::String seedToText (std::uint64_t seed)
{
    return juce::String::toHexString (static_cast<juce::int64> (seed));
}

std::uint64_t seedFromText (const juce::String& text)
{
    return static_cast<std::uint64_t> (text.getHexValue64());
}
} // namespace orvane::pluginstate
