/*
 * Tests how a JSON controls config overrides the process-wide knob table and the per-skin VU
 * needle table, and checks the built-in knob table's size, value formats and pointer angles. Knob
 * overrides change only the keys given and persist across later reads, while each read rebuilds
 * the VU table from its defaults. The fixture restores both tables after every test so that one
 * test's overrides cannot leak into the next.
 */
#include "gui/skin/ControlsConfig.h"
#include "gui/skin/KnobTable.h"
#include "gui/skin/VuSkinConfig.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

namespace
{
// The tables are process-wide: every test leaves them as built in.
class ControlsConfigFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Assigning the built-in table back undoes every knob override the test applied.
        knobTable() = defaultKnobTable();
        clearVuSkinConfigs();
    }
};
} // namespace

TEST_F (ControlsConfigFixture, KnobOverridesTouchOnlyTheirColumnAndPersist)
{
    const auto before = *findKnobEntry ("input-gain");
    // The unknown knob and the non-object value for output-gain must be ignored; output-gain keeps
    // its -130 minimum, as checked below.
    applyControlsConfigText (R"({ "knobs": { "input-gain": { "minAngleDeg": -120 }, "no-such-knob": { "minAngleDeg": 5 },
                                             "output-gain": 7 } })");
    const auto after = *findKnobEntry ("input-gain");
    EXPECT_FLOAT_EQ (after.minAngleDeg, -120.0f);
    EXPECT_FLOAT_EQ (after.maxAngleDeg, before.maxAngleDeg);
    EXPECT_FLOAT_EQ (after.imageAngleDeg, before.imageAngleDeg);
    EXPECT_FLOAT_EQ (findKnobEntry ("output-gain")->minAngleDeg, -130.0f);

    // A later file without the key leaves the override in place.
    applyControlsConfigText (R"({ "knobs": { "output-gain": { "maxAngleDeg": 100 } } })");
    EXPECT_FLOAT_EQ (findKnobEntry ("input-gain")->minAngleDeg, -120.0f);
    EXPECT_FLOAT_EQ (findKnobEntry ("output-gain")->maxAngleDeg, 100.0f);

    // Non-numbers read as 0; text that is not a JSON object changes nothing.
    applyControlsConfigText (R"({ "knobs": { "input-gain": { "imageAngleDeg": "up" } } })");
    // The string "up" is not a number, so imageAngleDeg becomes 0 rather than keeping its old
    // value.
    EXPECT_FLOAT_EQ (findKnobEntry ("input-gain")->imageAngleDeg, 0.0f);
    // Neither an array nor unparsable text touches the table, so the -120 override from the first
    // read survives both.
    applyControlsConfigText ("[1, 2]");
    applyControlsConfigText ("{ broken");
    EXPECT_FLOAT_EQ (findKnobEntry ("input-gain")->minAngleDeg, -120.0f);
}

TEST_F (ControlsConfigFixture, NeedleGeometryPerSkinFallsBackToDefaults)
{
    // "odd" is not an object and is ignored; for amok only maxAngleDeg changes, and the keys it
    // does not give keep their defaults of 0, 25 and 7.
    applyControlsConfigText (R"({ "vu_per_skin": { "amok": { "maxAngleDeg": 120 }, "odd": 3 } })");
    const auto amok = vuConfigForSkin ("amok");
    EXPECT_FLOAT_EQ (amok.minAngleDeg, 0.0f);
    EXPECT_FLOAT_EQ (amok.maxAngleDeg, 120.0f);
    EXPECT_FLOAT_EQ (amok.inputPivotOffsetX, 25.0f);
    EXPECT_FLOAT_EQ (amok.inputPivotOffsetY, 7.0f);
    EXPECT_FLOAT_EQ (vuConfigForSkin ("nevy").maxAngleDeg, 135.0f);

    // Each read replaces the whole table; missing keys take the defaults, not earlier values.
    applyControlsConfigText (R"({ "vu_per_skin": { "amok": { "minAngleDeg": -10 } } })");
    // The earlier 120 is gone because the table is rebuilt from defaults, so only the new minimum
    // differs from them.
    EXPECT_FLOAT_EQ (vuConfigForSkin ("amok").maxAngleDeg, 135.0f);
    EXPECT_FLOAT_EQ (vuConfigForSkin ("amok").minAngleDeg, -10.0f);
    // An empty object drops every per-skin override.
    applyControlsConfigText ("{}");
    EXPECT_FLOAT_EQ (vuConfigForSkin ("amok").minAngleDeg, 0.0f);
}

TEST (KnobTable, HasTheFortyThreeKnobsWithTheirFormats)
{
    // 43 rows, each named after its own parameter id.
    EXPECT_EQ (defaultKnobTable().size(), 43u);
    for (const auto& row : defaultKnobTable())
        EXPECT_EQ (row.name, row.parameterId);

    struct Case
    {
        const char* id;
        double value;
        const char* text;
    };
    // 999.6 Hz rounds to "1000 Hz" but stays in Hz, since the switch to kHz happens only from 1000
    // itself; -0.04 dB rounds to "0.0 dB" with no minus sign.
    const Case cases[] = {
        { "subcomp-ratio", 4.0, "4.0:1" },       { "subcomp-threshold", -18.0, "-18.0 dB" },
        { "subcomp-attack", 25.0, "25 ms" },     { "eq-hi-freq", 999.6, "1000 Hz" },
        { "eq-hi-freq", 1000.0, "1.00 kHz" },    { "filter-highcut", 16000.0, "16.00 kHz" },
        { "width-monosum", 75.0, "75 Hz" },      { "output-parallel-mix", 42.4, "42 %" },
        { "input-gain", -0.04, "0.0 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (formatKnobValue (*findKnobEntry (c.id), c.value), c.text);
    }
}

TEST (KnobTable, PointerAngleIsPiecewiseLinearAroundMidTravel)
{
    // With limits of -155 and 135, each half of the travel maps linearly onto its own side of 0:
    // 0.25 gives half of -155, 0.5 gives 0, and values past 1 clamp to 135.
    const auto& row = *findKnobEntry ("filter-highcut"); // -155 .. 135
    EXPECT_FLOAT_EQ (knobPointerAngle (row, 0.0), -155.0f);
    EXPECT_FLOAT_EQ (knobPointerAngle (row, 0.25), -77.5f);
    EXPECT_FLOAT_EQ (knobPointerAngle (row, 0.5), 0.0f);
    EXPECT_FLOAT_EQ (knobPointerAngle (row, 1.0), 135.0f);
    EXPECT_FLOAT_EQ (knobPointerAngle (row, 7.0), 135.0f);
}
