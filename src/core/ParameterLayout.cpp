/*
 * Builds the plug-in's parameter set: each float, choice and switch gets an ID with version hint
 * 1, a display name, a stepped range and a default, and the ten stage on/off switches are also
 * flagged as meta parameters. Two ID lists come with it. enableSwitchIds names exactly the IDs
 * that addEnable registers. ParameterPointerCache::ids lists every ID in the order of the Index
 * enum, and fill turns that list into raw-value pointers once the value tree state owns the
 * parameters, so the audio thread reads by index and never searches by ID.
 */
#include "ParameterLayout.h"

namespace orvane
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // Every parameter carries the same version hint, 1, so all of them count as belonging to the
    // first version of the layout.
    juce::ParameterID pid (const char* id) { return { id, 1 }; }

    // The step snaps the value: input gain from -12 to 12 in steps of 0.1 has 241 positions. A
    // skew of 1 keeps the travel linear; the ratio parameters pass kRatioSkew instead.
    void addFloat (Layout& layout, const char* id, const char* name, float lo, float hi, float step, float def, float skew = 1.0f)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, juce::NormalisableRange<float> (lo, hi, step, skew), def));
    }

    // Labels are stored by index, so reordering them changes what a saved index means; def is an
    // index into labels.
    void addChoice (Layout& layout, const char* id, const char* name, juce::StringArray labels, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, labels, def));
    }

    // A plain two-state parameter, used for options inside a stage.
    void addSwitch (Layout& layout, const char* id, const char* name, bool def)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, def));
    }

    // Stage enable switches change other parameters through the master switch interlock.
    void addEnable (Layout& layout, const char* id, const char* name)
    {
        // Every stage starts switched on. The meta flag tells the host that moving the switch can
        // change other parameters.
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, true, juce::AudioParameterBoolAttributes().withMeta (true)));
    }
} // namespace

// Parameters appear to the host in the order they are added here; that order need not match the
// Index enum.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout p;
    // Both transformers share these labels: the input transformer defaults to index 2 ("K1166"),
    // the output transformer to index 3 ("L1544").
    const juce::StringArray txModels { "M1166", "C9049", "K1166", "L1544" };

    addFloat (p, "input-gain", "Input Gain", -12.0f, 12.0f, 0.1f, 0.0f);
    addChoice (p, "input-circuit-selector", "Circuit", { "SLL", "Nevy", "Amok" }, 0);
    // Default index 2 is "C".
    addChoice (p, "input-truerail", "TrueRail", { "A", "B", "C" }, 2);
    addEnable (p, "input-enable", "Input On");
    addChoice (p, "inputtransformer-model", "Input TX Model", txModels, 2);
    addFloat (p, "inputtransformer-drive", "Input TX Drive", 0.0f, 200.0f, 1.0f, 110.0f);
    addEnable (p, "inputtransformer-enable", "Input TX On");

    // Both filter defaults sit at the open ends of their ranges: high cut at the 22000 maximum,
    // low cut at the 15 minimum.
    addFloat (p, "filter-highcut", "Filter Highcut", 16000.0f, 22000.0f, 1.0f, 22000.0f);
    addFloat (p, "filter-lowcut", "Filter Lowcut", 15.0f, 200.0f, 1.0f, 15.0f);
    addSwitch (p, "filter-sharp", "Filter Sharp", false);
    addChoice (p, "filter-model", "Filter Model", { "Pultey", "Maney", "SllAmok", "Nevy" }, 0);
    addSwitch (p, "filter-pretx", "Filter Pre TX", false);
    addEnable (p, "filter-enable", "Filter On");

    addFloat (p, "subcomp-threshold", "Sub Threshold", -18.0f, 6.0f, 0.1f, -7.5f);
    addFloat (p, "subcomp-xover", "Sub Xover", 40.0f, 250.0f, 1.0f, 80.0f);
    addFloat (p, "subcomp-attack", "Sub Attack", 1.0f, 500.0f, 1.0f, 50.0f);
    addFloat (p, "subcomp-release", "Sub Release", 1.0f, 1000.0f, 1.0f, 20.0f);
    addFloat (p, "subcomp-makeup", "Sub Makeup", -12.0f, 12.0f, 0.1f, 1.2f);
    addFloat (p, "subcomp-parallel", "Sub Parallel", 0.0f, 100.0f, 1.0f, 90.0f);
    // With kRatioSkew the middle of the travel lands on about 3.46: (3.46 - 1) / 11 is about
    // 0.224, and 0.224 raised to 0.4633 is about 0.5.
    addFloat (p, "subcomp-ratio", "Sub Ratio", 1.0f, 12.0f, 0.1f, 3.0f, kRatioSkew);
    addSwitch (p, "subcomp-soft", "Sub Soft", true);
    addChoice (p, "subcomp-model", "Sub Model", { "SLL", "Nevy", "Amok", "Maney" }, 0);
    addSwitch (p, "subcomp-postcomp", "Sub Post Comp", false);
    addEnable (p, "subcomp-enable", "Sub On");

    addFloat (p, "hfcomp-threshold", "HF Threshold", -18.0f, 6.0f, 0.1f, -7.5f);
    // The default equals the range minimum, 6000.
    addFloat (p, "hfcomp-xover", "HF Xover", 6000.0f, 20000.0f, 1.0f, 6000.0f);
    addFloat (p, "hfcomp-attack", "HF Attack", 1.0f, 500.0f, 1.0f, 5.0f);
    addFloat (p, "hfcomp-release", "HF Release", 1.0f, 1000.0f, 1.0f, 50.0f);
    addFloat (p, "hfcomp-makeup", "HF Makeup", -12.0f, 12.0f, 0.1f, 0.5f);
    addFloat (p, "hfcomp-parallel", "HF Parallel", 0.0f, 100.0f, 1.0f, 90.0f);
    addFloat (p, "hfcomp-ratio", "HF Ratio", 1.0f, 12.0f, 0.1f, 4.0f, kRatioSkew);
    addSwitch (p, "hfcomp-soft", "HF Soft", true);
    // Default index 3 is "SLL". The label order differs from the main compressor's, and
    // ChannelStrip turns this index into a model through its own table.
    addChoice (p, "hfcomp-model", "HF Model", { "Nevy", "Amok", "Maney", "SLL" }, 3);
    addSwitch (p, "hfcomp-postcomp", "HF Post Comp", false);
    addEnable (p, "hfcomp-enable", "HF On");

    addFloat (p, "hfsoftclip-threshold", "HFSC Threshold", -18.0f, 6.0f, 0.1f, -1.5f);
    addFloat (p, "hfsoftclip-xover", "HFSC Xover", 6000.0f, 22000.0f, 1.0f, 6000.0f);
    addFloat (p, "hfsoftclip-makeup", "HFSC Makeup", -12.0f, 12.0f, 0.1f, 0.2f);
    addFloat (p, "hfsoftclip-parallel", "HFSC Parallel", 0.0f, 100.0f, 1.0f, 80.0f);
    addChoice (p, "hfsoftclip-model", "HFSC Model", { "Tube", "DPX" }, 1);
    addSwitch (p, "hfsoftclip-soft", "HFSC Soft", true);
    addSwitch (p, "hfsoftclip-postcomp", "HFSC Post Comp", false);
    addEnable (p, "hfsoftclip-enable", "HFSC On");

    addFloat (p, "compressor-threshold", "Comp Threshold", -18.0f, 6.0f, 0.1f, -8.5f);
    addFloat (p, "compressor-xover", "Comp Xover", 20.0f, 400.0f, 1.0f, 120.0f);
    addFloat (p, "compressor-attack", "Comp Attack", 1.0f, 500.0f, 1.0f, 80.0f);
    addFloat (p, "compressor-release", "Comp Release", 1.0f, 1000.0f, 1.0f, 30.0f);
    addFloat (p, "compressor-makeup", "Comp Makeup", -12.0f, 12.0f, 0.1f, 0.4f);
    addFloat (p, "compressor-parallel", "Comp Parallel", 0.0f, 100.0f, 1.0f, 90.0f);
    addFloat (p, "compressor-ratio", "Comp Ratio", 1.0f, 12.0f, 0.1f, 4.0f, kRatioSkew);
    addSwitch (p, "compressor-soft", "Comp Soft", false);
    // Default index 1 is "SLL".
    addChoice (p, "compressor-model", "Comp Model", { "Maney", "SLL", "Nevy", "Amok" }, 1);
    addEnable (p, "compressor-enable", "Comp On");

    addFloat (p, "eq-hi-freq", "EQ Hi Freq", 4000.0f, 18000.0f, 1.0f, 5000.0f);
    addFloat (p, "eq-hi-gain", "EQ Hi Gain", -12.0f, 12.0f, 0.1f, 0.7f);
    addFloat (p, "eq-mid-freq", "EQ Mid High Freq", 200.0f, 12000.0f, 1.0f, 3150.0f);
    addFloat (p, "eq-mid-gain", "EQ Mid High Gain", -12.0f, 12.0f, 0.1f, -0.2f);
    // The mid-low band shares the mid-high band's 200 to 12000 range; only their defaults differ
    // (630 against 3150).
    addFloat (p, "eq-midlow-freq", "EQ Mid Low Freq", 200.0f, 12000.0f, 1.0f, 630.0f);
    addFloat (p, "eq-midlow-gain", "EQ Mid Low Gain", -12.0f, 12.0f, 0.1f, 0.0f);
    addFloat (p, "eq-low-freq", "EQ Low Freq", 20.0f, 400.0f, 1.0f, 100.0f);
    addFloat (p, "eq-low-gain", "EQ Low Gain", -12.0f, 12.0f, 0.1f, 0.3f);
    addSwitch (p, "eq-sharp", "EQ Sharp", false);
    addChoice (p, "eq-model", "EQ Model", { "Maney", "SllAmok", "Nevy", "Pultey" }, 0);
    addSwitch (p, "eq-precomp", "EQ Pre Comp", false);
    addEnable (p, "eq-enable", "EQ On");

    // Width and space are bipolar, from -100 to 100, and both default to 10.
    addFloat (p, "width-width", "Width", -100.0f, 100.0f, 1.0f, 10.0f);
    addFloat (p, "width-space", "Space", -100.0f, 100.0f, 1.0f, 10.0f);
    addFloat (p, "width-monosum", "Mono Sum", 20.0f, 200.0f, 1.0f, 75.0f);
    addEnable (p, "width-enable", "Width On");

    addChoice (p, "outputtransformer-model", "Output TX Model", txModels, 3);
    addFloat (p, "outputtransformer-drive", "Output TX Drive", 0.0f, 200.0f, 1.0f, 120.0f);
    addEnable (p, "outputtransformer-enable", "Output TX On");
    addChoice (p, "output-termination", "Output Termination", { "600", "150", "OPEN" }, 0);
    addFloat (p, "output-gain", "Output Gain", -12.0f, 12.0f, 0.1f, 0.0f);
    addSwitch (p, "output-autogain", "AutoGain", false);
    addChoice (p, "output-oversampling", "Oversampling", { "2x", "4x", "8x", "16x" }, 0);
    // The default of 100 is the top of the range.
    addFloat (p, "output-parallel-mix", "Output Parallel Mix", 0.0f, 100.0f, 1.0f, 100.0f);
    addSwitch (p, "output-noise-enabled", "Noise On", true);
    addSwitch (p, "output-mains-60hz", "Mains 60Hz", false);
    // Default index 1 is "2". ChannelStrip uses row 1 as the neutral age row before any age has
    // been applied.
    addChoice (p, "output-age", "Device Age", { "1", "2", "3", "4" }, 1);

    // The link switches and the limiter switch come last in host order, apart from their stages.
    addSwitch (p, "subcomp-link", "Sub Link", true);
    addSwitch (p, "hfcomp-link", "HF Link", true);
    addSwitch (p, "hfsoftclip-link", "HFSC Link", true);
    addSwitch (p, "compressor-link", "Comp Link", true);
    addSwitch (p, "compressor-amok-limiter", "Amok Limiter", true);
    return p;
}

// A function-local static is built once, on first use, and the same array is returned after that.
// It holds the same ten IDs that addEnable registers above.
const std::array<const char*, 10>& enableSwitchIds()
{
    static const std::array<const char*, 10> ids {
        "input-enable", "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable",
        "hfsoftclip-enable", "compressor-enable", "eq-enable", "width-enable", "outputtransformer-enable"
    };
    return ids;
}

// The entries must follow the Index enum one for one, and the table's order differs from the
// layout's: here "eq-mid-gain" comes after "eq-midlow-gain". If two entries are swapped, get
// silently reads the wrong parameter.
const std::array<const char*, ParameterPointerCache::count>& ParameterPointerCache::ids()
{
    static const std::array<const char*, count> table {
        "input-gain", "input-circuit-selector", "input-truerail", "input-enable",
        "inputtransformer-model", "inputtransformer-drive", "inputtransformer-enable",
        "filter-highcut", "filter-lowcut", "filter-model",
        "subcomp-threshold", "subcomp-xover", "subcomp-attack", "subcomp-release", "subcomp-makeup",
        "subcomp-parallel", "subcomp-model", "subcomp-link",
        "hfcomp-threshold", "hfcomp-xover", "hfcomp-attack", "hfcomp-release", "hfcomp-makeup",
        "hfcomp-parallel", "hfcomp-model", "hfcomp-link",
        "hfsoftclip-threshold", "hfsoftclip-xover", "hfsoftclip-makeup", "hfsoftclip-parallel",
        "hfsoftclip-model", "hfsoftclip-link",
        "compressor-threshold", "compressor-xover", "compressor-attack", "compressor-release",
        "compressor-makeup", "compressor-parallel", "compressor-model", "compressor-link",
        "eq-hi-freq", "eq-hi-gain", "eq-mid-freq", "eq-midlow-freq", "eq-midlow-gain", "eq-mid-gain",
        "eq-low-freq", "eq-low-gain", "eq-model",
        "width-width", "width-space", "width-monosum",
        "outputtransformer-model", "outputtransformer-drive", "outputtransformer-enable", "output-termination",
        "output-gain", "output-autogain", "output-oversampling", "output-parallel-mix",
        "output-noise-enabled", "output-mains-60hz", "output-age",
        "subcomp-ratio", "hfcomp-ratio", "compressor-ratio", "compressor-amok-limiter",
        "filter-sharp", "filter-pretx", "filter-enable", "subcomp-soft", "subcomp-postcomp", "subcomp-enable",
        "hfcomp-soft", "hfcomp-postcomp", "hfcomp-enable", "hfsoftclip-soft", "hfsoftclip-postcomp", "hfsoftclip-enable",
        "compressor-soft", "compressor-enable", "eq-sharp", "eq-precomp", "eq-enable", "width-enable"
    };
    return table;
}

// Call this after the state holds its parameters. getRawParameterValue gives nullptr for an
// unknown ID, and get then returns its fallback. The pointers stay valid only while the state that
// owns them does.
void ParameterPointerCache::fill (juce::AudioProcessorValueTreeState& state)
{
    // pointers.size() equals count, the length of the ID table, so each index gets exactly one
    // lookup.
    for (size_t i = 0; i < pointers.size(); ++i)
        pointers[i] = state.getRawParameterValue (ids()[i]);
}
} // namespace orvane
