/*
 * Describes every published parameter as a Row, in host order, and derives the normalised default
 * a host would report for each one. normalisedDefault passes switch defaults through unchanged and
 * scales the other rows linearly between lo and hi. Float rows running from 1 to 12 also get a
 * power skew, unless the caller asks for the linear view an LV2 host has.
 */
#pragma once

#include <cmath>

// The published parameter table in host order, shared by the unit tests and the
// host tests (which must not link the plug-in's own code).
namespace orvane::test
{
// One parameter, with its range and default in plain units.
struct Row
{
    // Matched against the processor's parameter IDs.
    const char* id;
    const char* name;
    // Both 'm' and 's' run 0..1 in steps of 1.
    char type; // f float, c choice, s switch, m meta switch
    // For a choice row, lo is 0 and hi is the last index, so hi + 1 equals the count of labels
    // (0..3 gives four).
    float lo, hi, step;
    // Plain units; for a choice row it is an index into labels.
    float defaultValue;
    // Empty for rows that are not choices.
    const char* labels; // choices, "|" separated
};

// The published parameter table, in host order.
inline const Row kTable[] = {
    { "input-gain", "Input Gain", 'f', -12, 12, 0.1f, 0, "" },
    { "input-circuit-selector", "Circuit", 'c', 0, 2, 1, 0, "SLL|Nevy|Amok" },
    { "input-truerail", "TrueRail", 'c', 0, 2, 1, 2, "A|B|C" },
    { "input-enable", "Input On", 'm', 0, 1, 1, 1, "" },
    { "inputtransformer-model", "Input TX Model", 'c', 0, 3, 1, 2, "M1166|C9049|K1166|L1544" },
    { "inputtransformer-drive", "Input TX Drive", 'f', 0, 200, 1, 110, "" },
    { "inputtransformer-enable", "Input TX On", 'm', 0, 1, 1, 1, "" },
    { "filter-highcut", "Filter Highcut", 'f', 16000, 22000, 1, 22000, "" },
    { "filter-lowcut", "Filter Lowcut", 'f', 15, 200, 1, 15, "" },
    { "filter-sharp", "Filter Sharp", 's', 0, 1, 1, 0, "" },
    { "filter-model", "Filter Model", 'c', 0, 3, 1, 0, "Pultey|Maney|SllAmok|Nevy" },
    { "filter-pretx", "Filter Pre TX", 's', 0, 1, 1, 0, "" },
    { "filter-enable", "Filter On", 'm', 0, 1, 1, 1, "" },
    { "subcomp-threshold", "Sub Threshold", 'f', -18, 6, 0.1f, -7.5f, "" },
    { "subcomp-xover", "Sub Xover", 'f', 40, 250, 1, 80, "" },
    { "subcomp-attack", "Sub Attack", 'f', 1, 500, 1, 50, "" },
    { "subcomp-release", "Sub Release", 'f', 1, 1000, 1, 20, "" },
    { "subcomp-makeup", "Sub Makeup", 'f', -12, 12, 0.1f, 1.2f, "" },
    { "subcomp-parallel", "Sub Parallel", 'f', 0, 100, 1, 90, "" },
    { "subcomp-ratio", "Sub Ratio", 'f', 1, 12, 0.1f, 3, "" },
    { "subcomp-soft", "Sub Soft", 's', 0, 1, 1, 1, "" },
    { "subcomp-model", "Sub Model", 'c', 0, 3, 1, 0, "SLL|Nevy|Amok|Maney" },
    { "subcomp-postcomp", "Sub Post Comp", 's', 0, 1, 1, 0, "" },
    { "subcomp-enable", "Sub On", 'm', 0, 1, 1, 1, "" },
    { "hfcomp-threshold", "HF Threshold", 'f', -18, 6, 0.1f, -7.5f, "" },
    { "hfcomp-xover", "HF Xover", 'f', 6000, 20000, 1, 6000, "" },
    { "hfcomp-attack", "HF Attack", 'f', 1, 500, 1, 5, "" },
    { "hfcomp-release", "HF Release", 'f', 1, 1000, 1, 50, "" },
    { "hfcomp-makeup", "HF Makeup", 'f', -12, 12, 0.1f, 0.5f, "" },
    { "hfcomp-parallel", "HF Parallel", 'f', 0, 100, 1, 90, "" },
    { "hfcomp-ratio", "HF Ratio", 'f', 1, 12, 0.1f, 4, "" },
    { "hfcomp-soft", "HF Soft", 's', 0, 1, 1, 1, "" },
    { "hfcomp-model", "HF Model", 'c', 0, 3, 1, 3, "Nevy|Amok|Maney|SLL" },
    { "hfcomp-postcomp", "HF Post Comp", 's', 0, 1, 1, 0, "" },
    { "hfcomp-enable", "HF On", 'm', 0, 1, 1, 1, "" },
    { "hfsoftclip-threshold", "HFSC Threshold", 'f', -18, 6, 0.1f, -1.5f, "" },
    { "hfsoftclip-xover", "HFSC Xover", 'f', 6000, 22000, 1, 6000, "" },
    { "hfsoftclip-makeup", "HFSC Makeup", 'f', -12, 12, 0.1f, 0.2f, "" },
    { "hfsoftclip-parallel", "HFSC Parallel", 'f', 0, 100, 1, 80, "" },
    { "hfsoftclip-model", "HFSC Model", 'c', 0, 1, 1, 1, "Tube|DPX" },
    { "hfsoftclip-soft", "HFSC Soft", 's', 0, 1, 1, 1, "" },
    { "hfsoftclip-postcomp", "HFSC Post Comp", 's', 0, 1, 1, 0, "" },
    { "hfsoftclip-enable", "HFSC On", 'm', 0, 1, 1, 1, "" },
    { "compressor-threshold", "Comp Threshold", 'f', -18, 6, 0.1f, -8.5f, "" },
    { "compressor-xover", "Comp Xover", 'f', 20, 400, 1, 120, "" },
    { "compressor-attack", "Comp Attack", 'f', 1, 500, 1, 80, "" },
    { "compressor-release", "Comp Release", 'f', 1, 1000, 1, 30, "" },
    { "compressor-makeup", "Comp Makeup", 'f', -12, 12, 0.1f, 0.4f, "" },
    { "compressor-parallel", "Comp Parallel", 'f', 0, 100, 1, 90, "" },
    { "compressor-ratio", "Comp Ratio", 'f', 1, 12, 0.1f, 4, "" },
    { "compressor-soft", "Comp Soft", 's', 0, 1, 1, 0, "" },
    { "compressor-model", "Comp Model", 'c', 0, 3, 1, 1, "Maney|SLL|Nevy|Amok" },
    { "compressor-enable", "Comp On", 'm', 0, 1, 1, 1, "" },
    { "eq-hi-freq", "EQ Hi Freq", 'f', 4000, 18000, 1, 5000, "" },
    { "eq-hi-gain", "EQ Hi Gain", 'f', -12, 12, 0.1f, 0.7f, "" },
    { "eq-mid-freq", "EQ Mid High Freq", 'f', 200, 12000, 1, 3150, "" },
    { "eq-mid-gain", "EQ Mid High Gain", 'f', -12, 12, 0.1f, -0.2f, "" },
    { "eq-midlow-freq", "EQ Mid Low Freq", 'f', 200, 12000, 1, 630, "" },
    { "eq-midlow-gain", "EQ Mid Low Gain", 'f', -12, 12, 0.1f, 0, "" },
    { "eq-low-freq", "EQ Low Freq", 'f', 20, 400, 1, 100, "" },
    { "eq-low-gain", "EQ Low Gain", 'f', -12, 12, 0.1f, 0.3f, "" },
    { "eq-sharp", "EQ Sharp", 's', 0, 1, 1, 0, "" },
    { "eq-model", "EQ Model", 'c', 0, 3, 1, 0, "Maney|SllAmok|Nevy|Pultey" },
    { "eq-precomp", "EQ Pre Comp", 's', 0, 1, 1, 0, "" },
    { "eq-enable", "EQ On", 'm', 0, 1, 1, 1, "" },
    { "width-width", "Width", 'f', -100, 100, 1, 10, "" },
    { "width-space", "Space", 'f', -100, 100, 1, 10, "" },
    { "width-monosum", "Mono Sum", 'f', 20, 200, 1, 75, "" },
    { "width-enable", "Width On", 'm', 0, 1, 1, 1, "" },
    { "outputtransformer-model", "Output TX Model", 'c', 0, 3, 1, 3, "M1166|C9049|K1166|L1544" },
    { "outputtransformer-drive", "Output TX Drive", 'f', 0, 200, 1, 120, "" },
    { "outputtransformer-enable", "Output TX On", 'm', 0, 1, 1, 1, "" },
    { "output-termination", "Output Termination", 'c', 0, 2, 1, 0, "600|150|OPEN" },
    { "output-gain", "Output Gain", 'f', -12, 12, 0.1f, 0, "" },
    { "output-autogain", "AutoGain", 's', 0, 1, 1, 0, "" },
    { "output-oversampling", "Oversampling", 'c', 0, 3, 1, 0, "2x|4x|8x|16x" },
    { "output-parallel-mix", "Output Parallel Mix", 'f', 0, 100, 1, 100, "" },
    { "output-noise-enabled", "Noise On", 's', 0, 1, 1, 1, "" },
    { "output-mains-60hz", "Mains 60Hz", 's', 0, 1, 1, 0, "" },
    { "output-age", "Device Age", 'c', 0, 3, 1, 1, "1|2|3|4" },
    { "subcomp-link", "Sub Link", 's', 0, 1, 1, 1, "" },
    { "hfcomp-link", "HF Link", 's', 0, 1, 1, 1, "" },
    { "hfsoftclip-link", "HFSC Link", 's', 0, 1, 1, 1, "" },
    { "compressor-link", "Comp Link", 's', 0, 1, 1, 1, "" },
    { "compressor-amok-limiter", "Amok Limiter", 's', 0, 1, 1, 1, "" },
};

// Normalised default of a row, as a host sees it. LV2 ports carry plain linear ranges,
// so an LV2 host normalises without the ratio skew.
inline float normalisedDefault (const Row& row, bool withSkew = true)
{
    // A switch default is already 0 or 1, the same as its normalised value; "input-enable" gives
    // 1.
    if (row.type == 'm' || row.type == 's')
        return row.defaultValue;
    // For example, "input-truerail" (0..2, default 2) gives 1.0, and "filter-lowcut" (15..200,
    // default 15) gives 0.
    const float proportion = (row.defaultValue - row.lo) / (row.hi - row.lo);
    // Selects rows by their range, not by id; in this table that matches exactly the three ratio
    // rows: sub, HF and comp.
    const bool isRatio = row.lo == 1.0f && row.hi == 12.0f && row.type == 'f';
    // For example, "compressor-ratio" with default 4 gives a proportion of 3/11 ≈ 0.273; with the
    // skew, 0.273^0.4633 ≈ 0.548, while an LV2 host sees 0.273.
    return isRatio && withSkew ? std::pow (proportion, 0.46331263f) : proportion;
}
} // namespace orvane::test
