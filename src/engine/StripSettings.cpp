/*
 * Holds every strip setting as a plain float in an array indexed by the Id enum, with one static
 * table giving each setting's parameter ID and default. Lookups by ID scan that table,
 * construction and set fall back to its defaults, and the choice and oversampling helpers turn
 * stored floats into clamped integers by rounding.
 */
#include "StripSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane
{
const std::array<StripSettings::Entry, StripSettings::count>& StripSettings::table()
{
    // Position i must hold the setting whose Id enumerator is i. value, set, the constructor and
    // find all index this array by Id, so an entry added, removed or moved here has to change the
    // enum the same way, or later settings read another setting's default. The function-local
    // static is built once, on first call.
    static const std::array<Entry, count> entries { {
        { "input-gain", 0.0f }, { "input-circuit-selector", 0.0f }, { "input-truerail", 2.0f }, { "input-enable", 1.0f },
        { "inputtransformer-model", 2.0f }, { "inputtransformer-drive", 110.0f }, { "inputtransformer-enable", 1.0f },
        { "filter-highcut", 22000.0f }, { "filter-lowcut", 15.0f }, { "filter-model", 0.0f },
        { "subcomp-threshold", -7.5f }, { "subcomp-xover", 80.0f }, { "subcomp-attack", 50.0f }, { "subcomp-release", 20.0f },
        { "subcomp-makeup", 1.2f }, { "subcomp-parallel", 90.0f }, { "subcomp-model", 0.0f }, { "subcomp-link", 1.0f },
        { "hfcomp-threshold", -7.5f }, { "hfcomp-xover", 6000.0f }, { "hfcomp-attack", 5.0f }, { "hfcomp-release", 50.0f },
        { "hfcomp-makeup", 0.5f }, { "hfcomp-parallel", 90.0f }, { "hfcomp-model", 3.0f }, { "hfcomp-link", 1.0f },
        { "hfsoftclip-threshold", -1.5f }, { "hfsoftclip-xover", 6000.0f }, { "hfsoftclip-makeup", 0.2f },
        { "hfsoftclip-parallel", 80.0f }, { "hfsoftclip-model", 1.0f }, { "hfsoftclip-link", 1.0f },
        { "compressor-threshold", -8.5f }, { "compressor-xover", 120.0f }, { "compressor-attack", 80.0f },
        { "compressor-release", 30.0f }, { "compressor-makeup", 0.4f }, { "compressor-parallel", 90.0f },
        { "compressor-model", 1.0f }, { "compressor-link", 1.0f },
        { "eq-hi-freq", 5000.0f }, { "eq-hi-gain", 0.7f }, { "eq-mid-freq", 3150.0f }, { "eq-midlow-freq", 630.0f },
        { "eq-midlow-gain", 0.0f }, { "eq-mid-gain", -0.2f }, { "eq-low-freq", 100.0f }, { "eq-low-gain", 0.3f },
        { "eq-model", 0.0f },
        { "width-width", 10.0f }, { "width-space", 10.0f }, { "width-monosum", 75.0f },
        { "outputtransformer-model", 3.0f }, { "outputtransformer-drive", 120.0f }, { "outputtransformer-enable", 1.0f },
        { "output-termination", 0.0f },
        { "output-gain", 0.0f }, { "output-autogain", 0.0f }, { "output-oversampling", 0.0f },
        { "output-parallel-mix", 100.0f }, { "output-noise-enabled", 1.0f }, { "output-mains-60hz", 0.0f },
        { "output-age", 1.0f },
        { "subcomp-ratio", 3.0f }, { "hfcomp-ratio", 4.0f }, { "compressor-ratio", 4.0f }, { "compressor-amok-limiter", 1.0f },
        { "filter-sharp", 0.0f }, { "filter-pretx", 0.0f }, { "filter-enable", 1.0f },
        { "subcomp-soft", 1.0f }, { "subcomp-postcomp", 0.0f }, { "subcomp-enable", 1.0f },
        { "hfcomp-soft", 1.0f }, { "hfcomp-postcomp", 0.0f }, { "hfcomp-enable", 1.0f },
        { "hfsoftclip-soft", 1.0f }, { "hfsoftclip-postcomp", 0.0f }, { "hfsoftclip-enable", 1.0f },
        { "compressor-soft", 0.0f }, { "compressor-enable", 1.0f },
        { "eq-sharp", 0.0f }, { "eq-precomp", 0.0f }, { "eq-enable", 1.0f }, { "width-enable", 1.0f },
    } };
    return entries;
}

StripSettings::Id StripSettings::find (const char* parameterId)
{
    const auto& entries = table();
    // A linear scan with strcmp where the first match wins, so a repeated ID would leave the later
    // entry unreachable by name.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp (entries[i].id, parameterId) == 0)
            return static_cast<Id> (i);
    // count doubles as the not-found result, and callers must check for it before indexing.
    return count;
}

float StripSettings::defaultFor (const char* parameterId)
{
    const auto id = find (parameterId);
    return id == count ? 0.0f : table()[static_cast<std::size_t> (id)].defaultValue;
}

StripSettings::StripSettings()
{
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = table()[i].defaultValue;
}

int StripSettings::choice (Id id, int lo, int hi) const noexcept
{
    // lround rounds halves away from zero before the clamp: 1.5 gives 2, and 7.0 with hi 4 gives
    // 4.
    return std::clamp (static_cast<int> (std::lround (value (id))), lo, hi);
}

void StripSettings::set (Id id, float plainValue) noexcept
{
    const auto i = static_cast<std::size_t> (id);
    // Only non-finite values are replaced; a finite value outside the setting's range is stored as
    // given. id must be below count.
    values[i] = std::isfinite (plainValue) ? plainValue : table()[i].defaultValue;
}

int StripSettings::oversamplingIndexFor (float choice) noexcept
{
    // The choice is rounded and shifted up by one, so choice 0 gives index 1 (factor 2), choice 3
    // gives 4 (factor 16), and anything higher is clamped to 4. NaN or infinity counts as choice
    // 1, which gives index 2.
    return std::clamp (static_cast<int> (std::lround (std::isfinite (choice) ? choice : 1.0f)) + 1, 1, 4);
}

int StripSettings::oversamplingIndex() const noexcept
{
    return oversamplingIndexFor (value (outputOversampling));
}
} // namespace orvane
