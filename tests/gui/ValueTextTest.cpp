/*
 * Checks how typed text becomes a value. parseValueText reads a string for a given unit and range,
 * and returns std::nullopt when the text isn't a number in that unit. parseParameterValueText runs
 * the same reading on a real parameter from the test ParameterHost, clamps the result to the range
 * and matches choice and switch names.
 */
#include "session/ParameterLayout.h"
#include "gui/controls/ValueText.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

TEST (ValueText, ReadsTheReadOutsOwnForms)
{
    struct Case
    {
        ValueUnit unit;
        const char* typed;
        double rangeStart, rangeEnd;
        std::optional<double> expected;
    };
    // With the 200 to 12000 range, "500" fits as Hz and stays 500. "5" fits only as 5 kHz, so it
    // becomes 5000. Decibel text accepts a comma decimal and a typographic minus. A wrong unit or
    // an exponent rejects the text.
    const Case cases[] = {
        // frequencies: Hz, k, kHz, and a bare number read in kHz when only that fits the range
        { ValueUnit::hertz, "18k", 16000, 22000, 18000.0 },
        { ValueUnit::hertz, "18 kHz", 16000, 22000, 18000.0 },
        { ValueUnit::hertz, "18.5KHZ", 16000, 22000, 18500.0 },
        { ValueUnit::hertz, "18", 16000, 22000, 18000.0 },
        { ValueUnit::hertz, "500", 200, 12000, 500.0 },
        { ValueUnit::hertz, "5", 200, 12000, 5000.0 },
        { ValueUnit::hertz, "100", 200, 12000, 100.0 }, // neither reading fits: Hz, the caller snaps it
        { ValueUnit::hertz, "80 Hz", 15, 200, 80.0 },
        { ValueUnit::hertz, "3 dB", 15, 200, std::nullopt },
        // levels, ratios, times, percentages
        { ValueUnit::decibels, "-3 dB", -12, 12, -3.0 },
        { ValueUnit::decibels, "-3dB", -12, 12, -3.0 },
        { ValueUnit::decibels, "+4,5", -12, 12, 4.5 },
        { ValueUnit::decibels, "\xe2\x88\x92" "6", -12, 12, -6.0 }, // typographic minus
        { ValueUnit::ratio, "4:1", 1, 12, 4.0 },
        { ValueUnit::ratio, "4.0:1", 1, 12, 4.0 },
        { ValueUnit::ratio, "2.5", 1, 12, 2.5 },
        { ValueUnit::milliseconds, "250ms", 1, 1000, 250.0 },
        { ValueUnit::milliseconds, "0.25 s", 1, 1000, 250.0 },
        { ValueUnit::percent, "40 %", 0, 100, 40.0 },
        // not values
        { ValueUnit::decibels, "abc", -12, 12, std::nullopt },
        { ValueUnit::decibels, "-.", -12, 12, std::nullopt },
        { ValueUnit::decibels, "", -12, 12, std::nullopt },
        { ValueUnit::decibels, "1e3", -12, 12, std::nullopt },
        { ValueUnit::decibels, "3 ms", -12, 12, std::nullopt },
        { ValueUnit::none, "2x", 0, 10, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.typed));
        const auto parsed = parseValueText (juce::String::fromUTF8 (c.typed), c.unit, c.rangeStart, c.rangeEnd);
        // ASSERT stops the case when presence differs, so the values are only dereferenced when
        // both exist.
        ASSERT_EQ (parsed.has_value(), c.expected.has_value());
        if (parsed)
            EXPECT_NEAR (*parsed, *c.expected, 1.0e-9);
    }
}

TEST (ValueText, ParameterValuesSnapToTheRangeAndNameChoicesAndSwitches)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;
    const auto parse = [&host] (const char* id, const char* text)
    {
        // The parameter pointer is dereferenced, so each ID used below must exist in the host's
        // state.
        return parseParameterValueText (*host.state.getParameter (id), text);
    };

    EXPECT_EQ (parse ("filter-highcut", "18k"), 18000.0f);
    // Values outside the range come back as the nearest limit: 30 kHz becomes 22000 and -40 dB
    // becomes -12.
    EXPECT_EQ (parse ("filter-highcut", "30 kHz"), 22000.0f); // out of range: the limit
    EXPECT_EQ (parse ("input-gain", "-40 dB"), -12.0f);
    EXPECT_EQ (parse ("compressor-ratio", "4:1"), 4.0f);
    EXPECT_EQ (parse ("compressor-release", "250ms"), 250.0f);
    // A choice name maps to its index, so "maney" gives 0 and "16x" gives 3.
    EXPECT_EQ (parse ("compressor-model", "maney"), 0.0f);
    EXPECT_EQ (parse ("output-oversampling", "16x"), 3.0f);
    EXPECT_EQ (parse ("output-age", "3"), 2.0f); // choices by name, not by index
    // Switches accept words or digits. Text that names no state and no choice, such as "maybe",
    // gives no value rather than a default.
    EXPECT_EQ (parse ("eq-sharp", "on"), 1.0f);
    EXPECT_EQ (parse ("eq-sharp", "0"), 0.0f);
    EXPECT_FALSE (parse ("eq-sharp", "maybe").has_value());
    EXPECT_FALSE (parse ("compressor-model", "Fairchild").has_value());
    EXPECT_FALSE (parse ("input-gain", "loud").has_value());
}
