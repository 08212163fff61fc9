/*
 * Works out the attack or release time a compressor actually uses from a knob's millisecond
 * setting. timeKnobFor maps each of six time parameter IDs to its stage prefix and its own limits.
 * The stage's "-model" choice parameter then selects one of four circuits, whose static attack and
 * release limits come from circuitTimeRange. actingTimeDependencies reports the same model and
 * knee parameters that actingCompressorTime reads. A caller can therefore watch those parameters
 * for changes.
 */
#include "gui/controls/CompressorTimes.h"

#include "circuits/AmokCompressorEngine.h"
#include "circuits/BandCompressor.h"
#include "circuits/HFCompressor.h"
#include "circuits/MainCompressor.h"
#include "circuits/ManeyCompressorEngine.h"
#include "circuits/NevyCompressorEngine.h"
#include "circuits/SllCompressorEngine.h"
#include "circuits/SubCompressor.h"

namespace orvane::gui
{
namespace
{
// Copies the engine type's four static limits, in attack-min, attack-max, release-min, release-max
// order.
template <typename Engine>
constexpr CircuitTimeRange rangeOf()
{
    return { Engine::kMinAttackMs, Engine::kMaxAttackMs, Engine::kMinReleaseMs, Engine::kMaxReleaseMs };
}

// What one time parameter ID stands for.
struct TimeKnob
{
    const char* stage;    // parameter prefix
    bool attack;
    double minMs, maxMs;  // the compressor's own limits of the setting
    bool followsKnee;     // attack scaled by the knee switch before the circuit sees it
};

std::optional<TimeKnob> timeKnobFor (const juce::String& id)
{
    using circuits::BandCompressor;
    using circuits::MainCompressor;
    // Release knobs of the band compressors never follow the knee. Attack knobs follow it only
    // when the stage's config says so.
    const auto band = [] (const char* stage, bool attack, const BandCompressor::Config& config) {
        return attack ? TimeKnob { stage, true, BandCompressor::kAttackMin, BandCompressor::kAttackMax, config.attackFollowsKnee }
                      : TimeKnob { stage, false, BandCompressor::kReleaseMin, BandCompressor::kReleaseMax, false };
    };
    // Only these six exact IDs are known; any other ID yields nothing.
    if (id == "subcomp-attack") return band ("subcomp", true, circuits::SubCompressor::kConfig);
    if (id == "subcomp-release") return band ("subcomp", false, circuits::SubCompressor::kConfig);
    if (id == "hfcomp-attack") return band ("hfcomp", true, circuits::HFCompressor::kConfig);
    if (id == "hfcomp-release") return band ("hfcomp", false, circuits::HFCompressor::kConfig);
    // The main compressor's times never follow the knee.
    if (id == "compressor-attack") return TimeKnob { "compressor", true, MainCompressor::kAttackMin, MainCompressor::kAttackMax, false };
    if (id == "compressor-release") return TimeKnob { "compressor", false, MainCompressor::kReleaseMin, MainCompressor::kReleaseMax, false };
    return std::nullopt;
}
} // namespace

std::optional<CircuitTimeRange> circuitTimeRange (const juce::String& name)
{
    // The name must match exactly; any other choice name yields nothing.
    if (name == "SLL") return rangeOf<circuits::SllCompressorEngine>();
    if (name == "Nevy") return rangeOf<circuits::NevyCompressorEngine>();
    if (name == "Amok") return rangeOf<circuits::AmokCompressorEngine>();
    if (name == "Maney") return rangeOf<circuits::ManeyCompressorEngine>();
    return std::nullopt;
}

std::optional<double> actingCompressorTime (const juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                            double knobMs)
{
    const auto knob = timeKnobFor (id);
    if (! knob)
        return std::nullopt;
    // The model parameter's ID is the stage prefix plus "-model", for example "subcomp-model". A
    // missing one, or one that is not a choice, yields nothing.
    const auto* model = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (juce::String (knob->stage) + "-model"));
    if (model == nullptr)
        return std::nullopt;
    const auto circuit = circuitTimeRange (model->getCurrentChoiceName());
    if (! circuit)
        return std::nullopt;

    // First step: clamp the setting to the compressor's own limits for this knob.
    auto ms = juce::jlimit (knob->minMs, knob->maxMs, knobMs);
    if (knob->followsKnee)
    {
        // When the "-soft" switch is missing, or at 0.5 or above, the soft attack scale is used.
        // Otherwise the hard scale applies.
        const auto* soft = state.getRawParameterValue (juce::String (knob->stage) + "-soft");
        const auto scale = (soft == nullptr || soft->load() >= 0.5f) ? circuits::BandCompressor::kSoftAttackScale
                                                                     : circuits::BandCompressor::kHardAttackScale;
        // The scaled attack is clamped again, to kAttackMin up to kMappedAttackMax.
        ms = juce::jlimit (circuits::BandCompressor::kAttackMin, circuits::BandCompressor::kMappedAttackMax, ms * scale);
    }
    // Last step: clamp to the selected circuit's attack or release range. The result can therefore
    // be narrower than the knob's own range.
    return knob->attack ? juce::jlimit (circuit->minAttackMs, circuit->maxAttackMs, ms)
                        : juce::jlimit (circuit->minReleaseMs, circuit->maxReleaseMs, ms);
}

// Mirrors the lookups in actingCompressorTime. The model ID is always listed, and the "-soft" ID
// only for a knob whose followsKnee is set.
juce::StringArray actingTimeDependencies (const juce::String& id)
{
    const auto knob = timeKnobFor (id);
    if (! knob)
        return {};
    juce::StringArray ids { juce::String (knob->stage) + "-model" };
    if (knob->followsKnee)
        ids.add (juce::String (knob->stage) + "-soft");
    return ids;
}
} // namespace orvane::gui
