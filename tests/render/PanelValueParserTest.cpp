/*
 * Checks parsePanelValue against the processor's real parameters, one table row per text. Accepted
 * rows must give the exact plain value, and refused rows must give an error containing the
 * expected reason. The rows cover unit suffixes and scaling (k, kHz, ms, s, %), ratios, choice and
 * switch labels in other letter case, and refusals for range, unit, unknown labels, non-numbers,
 * empty text and nan.
 */
#include "PanelValueParser.h"

#include "plugin/Orvane7Processor.h"

#include <gtest/gtest.h>

namespace orvane::render
{
// The forms the panel's read-out shows are read back into plain values; wrong units,
// unknown labels and values outside the range are refused with a reason.
TEST (PanelValueParser, ReadsThePanelsFormsAndRefusesTheRest)
{
    struct Case
    {
        const char* id;
        const char* text;
        bool ok;
        float value;        // when ok
        const char* reason; // part of the error when not ok
    };
    // Choices parse to their index: "nevy" gives 2, and "16x" gives 3, the fourth of the 2x..16x
    // choices. Switches give 0 or 1.
    const Case cases[] = {
        { "eq-hi-freq", "18k", true, 18000.0f, "" },
        { "eq-hi-freq", "18 kHz", true, 18000.0f, "" },
        { "eq-hi-freq", "12500 Hz", true, 12500.0f, "" },
        { "eq-hi-freq", "12.5kHz", true, 12500.0f, "" },
        { "filter-highcut", "18", true, 18000.0f, "" }, // as the editor reads a bare number on a kHz control
        { "output-gain", "-3 dB", true, -3.0f, "" },
        { "output-gain", "-3", true, -3.0f, "" },
        { "compressor-ratio", "4:1", true, 4.0f, "" },
        { "compressor-attack", "250ms", true, 250.0f, "" },
        { "compressor-release", "0.5 s", true, 500.0f, "" },
        { "subcomp-parallel", "75 %", true, 75.0f, "" },
        { "compressor-model", "nevy", true, 2.0f, "" },
        { "output-oversampling", "16x", true, 3.0f, "" },
        { "eq-enable", "off", true, 0.0f, "" },
        { "output-autogain", "On", true, 1.0f, "" },
        { "output-gain", "12.5 dB", false, 0.0f, "out of range" },
        { "eq-hi-freq", "30k", false, 0.0f, "out of range" },
        { "compressor-ratio", "0.5:1", false, 0.0f, "out of range" },
        { "output-gain", "-3 Hz", false, 0.0f, "wrong unit" },
        { "compressor-attack", "5 dB", false, 0.0f, "wrong unit" },
        { "compressor-model", "Fairchild", false, 0.0f, "not a choice" },
        { "eq-enable", "maybe", false, 0.0f, "not a switch position" },
        { "output-gain", "loud", false, 0.0f, "not a number" },
        { "output-gain", "", false, 0.0f, "no value" },
        { "output-gain", "nan", false, 0.0f, "not a number" },
    };

    // A processor supplies the parameters, so the ranges, units and labels tested are the
    // plug-in's own.
    Orvane7Processor processor;
    for (const auto& c : cases)
    {
        auto* parameter = processor.getValueTreeState().getParameter (c.id);
        // An unknown id stops the test here instead of dereferencing null below.
        ASSERT_NE (parameter, nullptr) << c.id;
        const auto parsed = parsePanelValue (*parameter, c.text);
        EXPECT_EQ (parsed.ok, c.ok) << c.id << " = \"" << c.text << "\": " << parsed.error;
        if (c.ok)
            EXPECT_FLOAT_EQ (parsed.value, c.value) << c.id << " = \"" << c.text << "\"";
        else
            EXPECT_TRUE (parsed.error.contains (c.reason)) << c.id << " = \"" << c.text << "\": " << parsed.error;
    }
}
} // namespace orvane::render
