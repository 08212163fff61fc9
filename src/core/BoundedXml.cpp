/*
 * Turns raw bytes or a file into an XML element only after a series of cheap checks: a byte-size
 * cap, a scan to the first zero byte, UTF-8 validity, a nesting-depth count on the raw text, no
 * DOCTYPE or ENTITY declaration, and an ending that closes the element. parseFile loads the file
 * into memory and passes the bytes to parse. parse returns null at the first check that fails, so
 * a caller gets either an element with the requested root tag or nothing.
 */
#include "BoundedXml.h"

namespace orvane
{
namespace
{
    bool declaresDocumentType (const juce::String& text)
    {
        // Any document-type or entity declaration, anywhere in the text and in any letter case,
        // makes parse refuse the document.
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
    }

    // The parser accepts a document cut off inside the root's opening tag as a root
    // without children; a complete document ends with the root's closing tag.
    bool endsLikeAnElement (const juce::String& text, const juce::String& rootTag)
    {
        const auto trimmed = text.trimEnd();
        return trimmed.endsWith ("</" + rootTag + ">") || trimmed.endsWith ("/>");
    }
} // namespace

int BoundedXml::elementDepth (const char* text, size_t length)
{
    int depth = 0, deepest = 0;
    // Counts raw characters and ignores quotes, comments and CDATA. A '<' followed by anything but
    // '/', '?' or '!' opens a level, and '</' or '/>' closes one. Depth never falls below zero.
    // For "<a><b/></a>" the depth goes 1, 2, 1, 0, so the result is 2.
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

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const char* text, size_t length, const juce::String& rootTag)
{
    if (text == nullptr || length > static_cast<size_t> (kMaximumTextBytes))
        return {};

    size_t textBytes = 0;
    // Stops at the first zero byte, so trailing zeros in a buffer are not parsed, and a buffer
    // that starts with zero is refused below.
    while (textBytes < length && text[textBytes] != 0)
        ++textBytes;

    if (textBytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (textBytes)))
        return {};
    if (elementDepth (text, textBytes) > kMaximumDepth)
        return {};

    const auto xmlText = juce::String::fromUTF8 (text, static_cast<int> (textBytes));
    if (declaresDocumentType (xmlText) || ! endsLikeAnElement (xmlText, rootTag))
        return {};

    auto xml = juce::parseXML (xmlText);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parseFile (const juce::File& file, const juce::String& rootTag)
{
    // The size is checked before anything is read, so a huge file costs nothing.
    if (! file.existsAsFile() || file.getSize() > kMaximumTextBytes)
        return {};

    juce::MemoryBlock contents;
    // The size is checked again on the loaded bytes, because the file can change between getSize
    // and the read.
    if (! file.loadFileAsData (contents) || contents.getSize() > static_cast<size_t> (kMaximumTextBytes))
        return {};
    return parse (static_cast<const char*> (contents.getData()), contents.getSize(), rootTag);
}
} // namespace orvane
