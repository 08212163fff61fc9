/*
 * Builds the host-facing parameter list and two id tables. Every parameter gets version hint 1 and
 * its default from StripSettings, so the host and the engine start from the same settings.
 * enableSwitchIds lists the master switch first and then the nine stage switches, the order
 * MasterSwitchInterlock relies on. ParameterPointerCache pairs each StripSettings table row with
 * the state's atomic value, filled once by fill and then copied into a StripSettings by read
 * without taking locks.
 */
#include "ParameterLayout.h"

namespace orvane
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // Every parameter uses version hint 1.
    juce::ParameterID pid (const char* id) { return { id, 1 }; }

    // Defaults come from the strip's own table of settings, so the engine and the host
    // agree on what a fresh instance sounds like.
    float def (const char* id) { return StripSettings::defaultFor (id); }

    // The step snaps values to a grid, for example -12..12 with step 0.1 gives 241 values. A skew
    // of 1 is linear, and only the ratio parameters pass kRatioSkew.
    void addFloat (Layout& layout, const char* id, const char* name, float lo, float hi, float step, float skew = 1.0f)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, juce::NormalisableRange<float> (lo, hi, step, skew), def (id)));
    }

    void addChoice (Layout& layout, const char* id, const char* name, juce::StringArray labels)
    {
        // The default is the label index, truncated to int: a table default of 2.0 selects the
        // third label. The state stores the index, not the text, so reordering labels changes what
        // saved states and automation select.
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, labels, static_cast<int> (def (id))));
    }

    void addSwitch (Layout& layout, const char* id, const char* name)
    {
        // Only a table default above 0.5 starts the switch on.
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, def (id) > 0.5f));
    }

    // Stage enable switches change other parameters through the master switch interlock.
    void addEnable (Layout& layout, const char* id, const char* name)
    {
        // withMeta (true) tells hosts that this parameter changes other parameters, as the
        // interlock does when an enable switch flips.
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, def (id) > 0.5f, juce::AudioParameterBoolAttributes().withMeta (true)));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout p;
    // Shared by the input and output transformer model choices, so both offer the same models at
    // the same indexes.
    const juce::StringArray txModels { "M1166", "C9049", "K1166", "L1544" };

    addFloat (p, "input-gain", "Input Gain", -12.0f, 12.0f, 0.1f);
    addChoice (p, "input-circuit-selector", "Circuit", { "SLL", "Nevy", "Amok" });
    addChoice (p, "input-truerail", "TrueRail", { "A", "B", "C" });
    // The master switch, which is entry 0 of enableSwitchIds.
    addEnable (p, "input-enable", "Input On");
    addChoice (p, "inputtransformer-model", "Input TX Model", txModels);
    addFloat (p, "inputtransformer-drive", "Input TX Drive", 0.0f, 200.0f, 1.0f);
    addEnable (p, "inputtransformer-enable", "Input TX On");

    addFloat (p, "filter-highcut", "Filter Highcut", 16000.0f, 22000.0f, 1.0f);
    addFloat (p, "filter-lowcut", "Filter Lowcut", 15.0f, 200.0f, 1.0f);
    addSwitch (p, "filter-sharp", "Filter Sharp");
    addChoice (p, "filter-model", "Filter Model", { "Pultey", "Maney", "SllAmok", "Nevy" });
    addSwitch (p, "filter-pretx", "Filter Pre TX");
    addEnable (p, "filter-enable", "Filter On");

    addFloat (p, "subcomp-threshold", "Sub Threshold", -18.0f, 6.0f, 0.1f);
    addFloat (p, "subcomp-xover", "Sub Xover", 40.0f, 250.0f, 1.0f);
    addFloat (p, "subcomp-attack", "Sub Attack", 1.0f, 500.0f, 1.0f);
    addFloat (p, "subcomp-release", "Sub Release", 1.0f, 1000.0f, 1.0f);
    addFloat (p, "subcomp-makeup", "Sub Makeup", -12.0f, 12.0f, 0.1f);
    addFloat (p, "subcomp-parallel", "Sub Parallel", 0.0f, 100.0f, 1.0f);
    addFloat (p, "subcomp-ratio", "Sub Ratio", 1.0f, 12.0f, 0.1f, kRatioSkew);
    addSwitch (p, "subcomp-soft", "Sub Soft");
    addChoice (p, "subcomp-model", "Sub Model", { "SLL", "Nevy", "Amok", "Maney" });
    addSwitch (p, "subcomp-postcomp", "Sub Post Comp");
    addEnable (p, "subcomp-enable", "Sub On");

    addFloat (p, "hfcomp-threshold", "HF Threshold", -18.0f, 6.0f, 0.1f);
    addFloat (p, "hfcomp-xover", "HF Xover", 6000.0f, 20000.0f, 1.0f);
    addFloat (p, "hfcomp-attack", "HF Attack", 1.0f, 500.0f, 1.0f);
    addFloat (p, "hfcomp-release", "HF Release", 1.0f, 1000.0f, 1.0f);
    addFloat (p, "hfcomp-makeup", "HF Makeup", -12.0f, 12.0f, 0.1f);
    addFloat (p, "hfcomp-parallel", "HF Parallel", 0.0f, 100.0f, 1.0f);
    addFloat (p, "hfcomp-ratio", "HF Ratio", 1.0f, 12.0f, 0.1f, kRatioSkew);
    addSwitch (p, "hfcomp-soft", "HF Soft");
    addChoice (p, "hfcomp-model", "HF Model", { "Nevy", "Amok", "Maney", "SLL" });
    addSwitch (p, "hfcomp-postcomp", "HF Post Comp");
    addEnable (p, "hfcomp-enable", "HF On");

    addFloat (p, "hfsoftclip-threshold", "HFSC Threshold", -18.0f, 6.0f, 0.1f);
    addFloat (p, "hfsoftclip-xover", "HFSC Xover", 6000.0f, 22000.0f, 1.0f);
    addFloat (p, "hfsoftclip-makeup", "HFSC Makeup", -12.0f, 12.0f, 0.1f);
    addFloat (p, "hfsoftclip-parallel", "HFSC Parallel", 0.0f, 100.0f, 1.0f);
    addChoice (p, "hfsoftclip-model", "HFSC Model", { "Tube", "DPX" });
    addSwitch (p, "hfsoftclip-soft", "HFSC Soft");
    addSwitch (p, "hfsoftclip-postcomp", "HFSC Post Comp");
    addEnable (p, "hfsoftclip-enable", "HFSC On");

    addFloat (p, "compressor-threshold", "Comp Threshold", -18.0f, 6.0f, 0.1f);
    addFloat (p, "compressor-xover", "Comp Xover", 20.0f, 400.0f, 1.0f);
    addFloat (p, "compressor-attack", "Comp Attack", 1.0f, 500.0f, 1.0f);
    addFloat (p, "compressor-release", "Comp Release", 1.0f, 1000.0f, 1.0f);
    addFloat (p, "compressor-makeup", "Comp Makeup", -12.0f, 12.0f, 0.1f);
    addFloat (p, "compressor-parallel", "Comp Parallel", 0.0f, 100.0f, 1.0f);
    addFloat (p, "compressor-ratio", "Comp Ratio", 1.0f, 12.0f, 0.1f, kRatioSkew);
    addSwitch (p, "compressor-soft", "Comp Soft");
    addChoice (p, "compressor-model", "Comp Model", { "Maney", "SLL", "Nevy", "Amok" });
    addEnable (p, "compressor-enable", "Comp On");

    addFloat (p, "eq-hi-freq", "EQ Hi Freq", 4000.0f, 18000.0f, 1.0f);
    addFloat (p, "eq-hi-gain", "EQ Hi Gain", -12.0f, 12.0f, 0.1f);
    addFloat (p, "eq-mid-freq", "EQ Mid High Freq", 200.0f, 12000.0f, 1.0f);
    addFloat (p, "eq-mid-gain", "EQ Mid High Gain", -12.0f, 12.0f, 0.1f);
    addFloat (p, "eq-midlow-freq", "EQ Mid Low Freq", 200.0f, 12000.0f, 1.0f);
    addFloat (p, "eq-midlow-gain", "EQ Mid Low Gain", -12.0f, 12.0f, 0.1f);
    addFloat (p, "eq-low-freq", "EQ Low Freq", 20.0f, 400.0f, 1.0f);
    addFloat (p, "eq-low-gain", "EQ Low Gain", -12.0f, 12.0f, 0.1f);
    addSwitch (p, "eq-sharp", "EQ Sharp");
    addChoice (p, "eq-model", "EQ Model", { "Maney", "SllAmok", "Nevy", "Pultey" });
    addSwitch (p, "eq-precomp", "EQ Pre Comp");
    addEnable (p, "eq-enable", "EQ On");

    addFloat (p, "width-width", "Width", -100.0f, 100.0f, 1.0f);
    addFloat (p, "width-space", "Space", -100.0f, 100.0f, 1.0f);
    addFloat (p, "width-monosum", "Mono Sum", 20.0f, 200.0f, 1.0f);
    addEnable (p, "width-enable", "Width On");

    addChoice (p, "outputtransformer-model", "Output TX Model", txModels);
    addFloat (p, "outputtransformer-drive", "Output TX Drive", 0.0f, 200.0f, 1.0f);
    addEnable (p, "outputtransformer-enable", "Output TX On");
    addChoice (p, "output-termination", "Output Termination", { "600", "150", "OPEN" });
    addFloat (p, "output-gain", "Output Gain", -12.0f, 12.0f, 0.1f);
    addSwitch (p, "output-autogain", "AutoGain");
    // Its id is kOversamplingId, the personal preference that presets neither store nor override.
    addChoice (p, "output-oversampling", "Oversampling", { "2x", "4x", "8x", "16x" });
    addFloat (p, "output-parallel-mix", "Output Parallel Mix", 0.0f, 100.0f, 1.0f);
    addSwitch (p, "output-noise-enabled", "Noise On");
    addSwitch (p, "output-mains-60hz", "Mains 60Hz");
    addChoice (p, "output-age", "Device Age", { "1", "2", "3", "4" });

    // Parameter indexes follow the order of the add calls. Parameters added after the last stage
    // keep every earlier parameter's index unchanged.
    addSwitch (p, "subcomp-link", "Sub Link");
    addSwitch (p, "hfcomp-link", "HF Link");
    addSwitch (p, "hfsoftclip-link", "HFSC Link");
    addSwitch (p, "compressor-link", "Comp Link");
    addSwitch (p, "compressor-amok-limiter", "Amok Limiter");
    return p;
}

// The master comes first and the stages follow in signal order. MasterSwitchInterlock reads index
// 0 as the master and index s + 1 as stage s, and its saved-stages text follows the same order, so
// reordering would remap remembered stages.
const std::array<const char*, 10>& enableSwitchIds()
{
    static const std::array<const char*, 10> ids {
        "input-enable", "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable",
        "hfsoftclip-enable", "compressor-enable", "eq-enable", "width-enable", "outputtransformer-enable"
    };
    return ids;
}

const std::array<const char*, ParameterPointerCache::count>& ParameterPointerCache::ids()
{
    // Built once, on the first call, from the StripSettings table, so entry i here is the id of
    // StripSettings::Id i. read depends on that match when it casts i back to an Id.
    static const auto table = []
    {
        std::array<const char*, count> ids {};
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = StripSettings::table()[i].id;
        return ids;
    }();
    return table;
}

void ParameterPointerCache::fill (juce::AudioProcessorValueTreeState& state)
{
    // getRawParameterValue gives nullptr for an id the layout lacks. read skips those entries, so
    // that setting keeps whatever value it already had.
    for (size_t i = 0; i < pointers.size(); ++i)
        pointers[i] = state.getRawParameterValue (ids()[i]);
}
void ParameterPointerCache::read (StripSettings& settings) const noexcept
{
    // Each value is read atomically with a relaxed load, but the loads have no order among
    // themselves. A change made while read runs may show up for some settings and not yet for
    // others.
    for (size_t i = 0; i < pointers.size(); ++i)
        if (const auto* p = pointers[i])
            settings.set (static_cast<StripSettings::Id> (i), p->load (std::memory_order_relaxed));
}
} // namespace orvane
