#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvane
{
// Parses XML that comes from outside (host state blocks, preset files) with limits no
// real document of ours comes near: larger texts, deeper nesting, text that is not
// UTF-8, a document type definition (whose entities the parser would expand without
// bound) or a document cut off before its root closes are refused before or instead
// of parsing. Every refusal is an empty result.
class BoundedXml
{
public:
    static constexpr int kMaximumTextBytes = 8 * 1024 * 1024;
    static constexpr int kMaximumDepth = 32;

    // The text ends at its first zero byte or after `length` bytes. A refusal says why
    // in `whyRefused` when one is given, in words for the debug log.
    static std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length, const juce::String& rootTag,
                                                    juce::String* whyRefused = nullptr);
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const juce::String& rootTag,
                                                        juce::String* whyRefused = nullptr);

    // Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF, no sequence
    // cut short): JUCE's own check lets some through, and its readers then run past the
    // end of the text.
    static bool isValidUtf8 (const char* text, size_t length);

    // Deepest element nesting of an XML text, counted cheaply without parsing; it may
    // over-count inside comments or character data, never under-count.
    static int elementDepth (const char* text, size_t length);
};
} // namespace orvane
