/*
 * Checks raw bytes against cheap limits before JUCE's XML parser sees them: size, the first zero
 * byte as the end, strict UTF-8, nesting depth, DOCTYPE or ENTITY declarations, instructions
 * inside the root and a trailing closing tag. Each failed check returns through refuse, which
 * fills the optional reason. Only text that passes every check is parsed, and the result must also
 * carry the expected root tag. parseFile adds existence, size and read checks, then passes the
 * bytes to parse.
 */
#include "BoundedXml.h"

namespace orvane
{
namespace
{
    // One pass over the bytes: only a "<!" can start a declaration.
    bool declaresDocumentType (const char* text, size_t length)
    {
        // Each byte is upper-cased and compared with an upper-case word; running past length
        // counts as a mismatch, so a "<!doc" cut off at the end declares nothing.
        const auto startsWithIgnoringCase = [&] (size_t at, const char* word) {
            for (size_t k = 0; word[k] != 0; ++k)
                if (at + k >= length || juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (static_cast<unsigned char> (text[at + k]))) != word[k])
                    return false;
            return true;
        };
        for (size_t i = 0; i + 1 < length; ++i)
            if (text[i] == '<' && text[i + 1] == '!' && (startsWithIgnoringCase (i + 2, "DOCTYPE") || startsWithIgnoringCase (i + 2, "ENTITY")))
                return true;
        return false;
    }

    // A processing instruction ("<?...?>") after the root element has begun. JUCE's
    // parser reads one followed by text inside an element without moving on, for ever;
    // the declaration and any instruction before the root are read as they should be.
    bool holdsInstructionInside (const char* text, size_t length)
    {
        bool insideRoot = false;
        for (size_t i = 0; i + 1 < length; ++i)
        {
            if (text[i] != '<')
                continue;
            if (text[i + 1] == '?')
            {
                if (insideRoot)
                    return true;
            }
            else if (text[i + 1] != '!')
            {
                // Any '<' followed by neither '?' nor '!' marks the root as begun, closing tags
                // included, so "<?xml?><a><?x?>" is refused at its second instruction.
                insideRoot = true;
            }
        }
        return false;
    }

    // The parser accepts a document cut off inside the root's opening tag as a root
    // without children; a complete document ends with the root's closing tag.
    bool endsLikeAnElement (const juce::String& text, const juce::String& rootTag)
    {
        const auto trimmed = text.trimEnd();
        // Trailing whitespace is ignored, and any self-closing end passes, so "<preset/>" ends
        // like an element.
        return trimmed.endsWith ("</" + rootTag + ">") || trimmed.endsWith ("/>");
    }

    std::unique_ptr<juce::XmlElement> refuse (juce::String* whyRefused, const juce::String& why)
    {
        if (whyRefused != nullptr)
            *whyRefused = why;
        return {};
    }
} // namespace

bool BoundedXml::isValidUtf8 (const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned lowest = 0;
        // Lead bytes 0xc0, 0xc1, 0xf5 and above, and continuation bytes in lead position, are
        // refused. lowest is the smallest value each length may carry, which refuses overlong
        // forms such as 0xe0 0x80 0x80.
        if (lead >= 0xc2 && lead <= 0xdf) { extra = 1; lowest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; lowest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; lowest = 0x10000; }
        else
            return false;
        // The lead needs extra bytes after it: with 2 bytes left from i and extra 2, 2 <= 2 means
        // the sequence is cut short.
        if (length - i <= static_cast<size_t> (extra))
            return false;
        // The lead keeps its low payload bits: the mask is 0x1f for two bytes, 0x0f for three and
        // 0x07 for four.
        unsigned value = lead & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + static_cast<size_t> (k)];
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3f);
        }
        // For example, 0xed 0xa0 0x80 decodes to 0xd800, a surrogate, and is refused.
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += static_cast<size_t> (extra) + 1;
    }
    return true;
}

int BoundedXml::elementDepth (const char* text, size_t length)
{
    // Depth never drops below 0, so stray closers cannot hide later nesting; "<a><b/></a>" reaches
    // 2.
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

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const char* text, size_t length, const juce::String& rootTag,
                                                     juce::String* whyRefused)
{
    if (text == nullptr)
        return refuse (whyRefused, "there is no text");
    // The size check uses length before the zero scan, so a long buffer is refused even if its
    // text ends early.
    if (length > static_cast<size_t> (kMaximumTextBytes))
        return refuse (whyRefused, "it is larger than " + juce::String (kMaximumTextBytes / (1024 * 1024)) + " MB");

    size_t textBytes = 0;
    while (textBytes < length && text[textBytes] != 0)
        ++textBytes;

    // A text that begins with a zero byte counts as empty.
    if (textBytes == 0)
        return refuse (whyRefused, "it is empty");
    if (! isValidUtf8 (text, textBytes))
        return refuse (whyRefused, "it is not UTF-8 text");
    if (elementDepth (text, textBytes) > kMaximumDepth)
        return refuse (whyRefused, "its elements nest deeper than " + juce::String (kMaximumDepth));

    // Both scans run on text already bounded in size and known to be UTF-8, and they run before
    // parseXML because that parser is where these documents do harm.
    if (declaresDocumentType (text, textBytes))
        return refuse (whyRefused, "it declares a document type");
    if (holdsInstructionInside (text, textBytes))
        return refuse (whyRefused, "it holds a processing instruction inside its elements");
    const auto xmlText = juce::String::fromUTF8 (text, static_cast<int> (textBytes));
    if (! endsLikeAnElement (xmlText, rootTag))
        return refuse (whyRefused, "it is cut off, or not an <" + rootTag + "> document");

    auto xml = juce::parseXML (xmlText);
    if (xml == nullptr)
        return refuse (whyRefused, "it is not well-formed XML");
    if (! xml->hasTagName (rootTag))
        return refuse (whyRefused, "its root is <" + xml->getTagName() + ">, not <" + rootTag + ">");
    return xml;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parseFile (const juce::File& file, const juce::String& rootTag,
                                                         juce::String* whyRefused)
{
    // The size is checked before anything is read, so a huge file costs nothing.
    if (! file.existsAsFile())
        return refuse (whyRefused, "the file does not exist");
    if (file.getSize() > kMaximumTextBytes)
        return refuse (whyRefused, "it is larger than " + juce::String (kMaximumTextBytes / (1024 * 1024)) + " MB");

    juce::MemoryBlock contents;
    if (! file.loadFileAsData (contents))
        return refuse (whyRefused, "the file cannot be read");
    // The whole block is passed, and parse still stops at its first zero byte.
    return parse (static_cast<const char*> (contents.getData()), contents.getSize(), rootTag, whyRefused);
}
} // namespace orvane
