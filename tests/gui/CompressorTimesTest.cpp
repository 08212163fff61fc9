/*
 * Checks actingCompressorTime, which maps a compressor time knob to the time the selected circuit
 * model actually uses, and actingTimeDependencies, which names the parameters that mapping reads.
 * Each table row selects a stage's model by its choice name and compares the acting time for one
 * knob value: SLL and Nevy cap an 80 ms attack at 30, and Maney lifts 2 ms to 6. The HF compressor
 * is checked separately because its soft-knee switch also scales the attack.
 */
#include "gui/controls/CompressorTimes.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::gui;

TEST (CompressorTimes, SelectedCircuitLimitsTheTimes)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    orvane::gui::testing::ParameterHost host;

    struct Case
    {
        const char* model;    // parameter and choice name
        const char* id;
        double knob;
        double acting;
    };
    const Case cases[] = {
        { "SLL", "compressor-attack", 80.0, 30.0 },   // the default: 94 % of the knob does nothing
        { "Nevy", "compressor-attack", 80.0, 30.0 },
        { "Amok", "compressor-attack", 80.0, 80.0 },
        { "Amok", "compressor-attack", 300.0, 100.0 },
        { "Maney", "compressor-attack", 2.0, 6.0 },
        { "Maney", "compressor-attack", 300.0, 200.0 },
        { "SLL", "compressor-release", 30.0, 50.0 },
        { "Maney", "compressor-release", 100.0, 200.0 },
        { "Maney", "compressor-release", 1000.0, 1000.0 },
        { "SLL", "subcomp-release", 20.0, 50.0 },
        { "SLL", "subcomp-attack", 50.0, 30.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " " + c.id + " " + juce::String (c.knob));
        // The stage is the id up to its first hyphen, so "subcomp-release" selects the
        // "subcomp-model" parameter.
        const auto stage = juce::String (c.id).upToFirstOccurrenceOf ("-", false, false);
        auto* model = dynamic_cast<juce::AudioParameterChoice*> (host.state.getParameter (stage + "-model"));
        ASSERT_NE (model, nullptr);
        // The model is set by its index in the parameter's own choice list, so each case can name
        // it by its choice text.
        host.setPlain (stage + "-model", static_cast<float> (model->choices.indexOf (c.model)));
        const auto acting = actingCompressorTime (host.state, c.id, c.knob);
        ASSERT_TRUE (acting.has_value());
        EXPECT_DOUBLE_EQ (*acting, c.acting);
    }

    // The HF compressor's attack runs three times slower with the soft knee, 0.15 x with the hard one.
    host.setPlain ("hfcomp-model", 3.0f); // SLL
    host.setPlain ("hfcomp-soft", 1.0f);
    EXPECT_DOUBLE_EQ (*actingCompressorTime (host.state, "hfcomp-attack", 5.0), 15.0);
    host.setPlain ("hfcomp-soft", 0.0f);
    EXPECT_DOUBLE_EQ (*actingCompressorTime (host.state, "hfcomp-attack", 5.0), 0.75);
    EXPECT_EQ (actingTimeDependencies ("hfcomp-attack"), juce::StringArray ({ "hfcomp-model", "hfcomp-soft" }));

    // A parameter that is not a compressor time gets no acting value and has no dependencies, so
    // callers may ask about any id.
    EXPECT_FALSE (actingCompressorTime (host.state, "compressor-threshold", 0.0).has_value());
    EXPECT_TRUE (actingTimeDependencies ("eq-hi-gain").isEmpty());
}
