#include "support/BoundedXml.h"

#include <gtest/gtest.h>

#include <string>

using orvane::BoundedXml;

TEST (BoundedXml, OnlyStrictUtf8CountsAsText)
{
    // JUCE's own check lets some of the refused forms through, and its readers then run
    // past the end of the text.
    struct Row
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Row rows[] = {
        { "ASCII", "<ORVANE_STATE/>", true },
        { "two, three and four bytes", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\x9b", true },
        { "a lone continuation byte", "a\x80", false },
        { "a lead byte at the end", "a\xc3", false },
        { "a four-byte sequence cut short", "\xf0\x9f\x8e", false },
        { "an overlong slash", "\xc0\xaf", false },
        { "an overlong four-byte form", "\xf0\x83\xb8\x80", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "0xff", "\xff", false },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (BoundedXml::isValidUtf8 (row.bytes.data(), row.bytes.size()), row.valid) << row.what;
        juce::String why;
        const auto text = "<ORVANE_STATE name=\"" + row.bytes + "\"/>";
        EXPECT_EQ (BoundedXml::parse (text.data(), text.size(), "ORVANE_STATE", &why) != nullptr, row.valid) << row.what << ": " << why;
    }
}

// Inputs the fuzzers found that once crashed the reader or never returned; each must be
// refused or read, and quickly.
TEST (BoundedXml, InputsThatOnceHungOrCrashedAreRefused)
{
    struct Row
    {
        const char* what;
        std::string text;
    };
    const Row rows[] = {
        { "an instruction followed by text inside an element (the parser looped for ever)",
          "<?xml version=\"1.0\"?>\n<ORVANE_STATE>\n  <?xml version=\"1.0\"?> text\n</ORVANE_STATE>" },
        { "an instruction inside a nested element",
          "<ORVANE_STATE><PARAM id=\"a\"><?pi x?>1</PARAM></ORVANE_STATE>" },
    };
    for (const auto& row : rows)
    {
        juce::String why;
        EXPECT_EQ (BoundedXml::parse (row.text.data(), row.text.size(), "ORVANE_STATE", &why), nullptr) << row.what;
        EXPECT_TRUE (why.contains ("processing instruction")) << row.what << ": " << why;
    }

    // A declaration, an instruction before the root and comments inside it still read.
    const std::string fine = "<?xml version=\"1.0\"?><?style x?><ORVANE_STATE><!-- note --> <PARAM id=\"a\"/></ORVANE_STATE>";
    EXPECT_NE (BoundedXml::parse (fine.data(), fine.size(), "ORVANE_STATE", nullptr), nullptr);
}
