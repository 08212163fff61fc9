#pragma once

#include <utility>
#include <vector>

// Settings the benchmarks and the chain profiling tool share, as parameter id and value
// in natural units (dB, Hz, %, choice index, 0/1 for switches).
namespace orvane::bench
{
using Settings = std::vector<std::pair<const char*, float>>;

// Every stage on and every engine at its costliest: the transistor circuit with its
// crossover term, the transformers driven hard, the steep filter, band compressors on
// unlinked per-channel detectors, the costliest soft-clip, compressor and EQ engines
// with every EQ band's cores driven, width and space at work, automatic gain on.
inline const Settings& heaviestSettings()
{
    static const Settings settings {
        { "input-circuit-selector", 0.0f },
        { "inputtransformer-model", 0.0f },
        { "inputtransformer-drive", 200.0f },
        { "filter-sharp", 1.0f },
        { "filter-highcut", 18000.0f },
        { "filter-lowcut", 40.0f },
        { "subcomp-model", 3.0f },
        { "subcomp-link", 0.0f },
        { "hfcomp-model", 2.0f },
        { "hfcomp-link", 0.0f },
        { "hfsoftclip-model", 0.0f },
        { "hfsoftclip-link", 0.0f },
        { "compressor-model", 0.0f },
        { "compressor-link", 0.0f },
        { "compressor-soft", 1.0f },
        { "eq-model", 3.0f },
        { "eq-hi-gain", 6.0f },
        { "eq-mid-gain", -4.0f },
        { "eq-midlow-gain", 3.0f },
        { "eq-low-gain", 6.0f },
        { "eq-sharp", 1.0f },
        { "width-width", 60.0f },
        { "width-space", 60.0f },
        { "outputtransformer-model", 0.0f },
        { "outputtransformer-drive", 200.0f },
        { "output-autogain", 1.0f },
    };
    return settings;
}
} // namespace orvane::bench
