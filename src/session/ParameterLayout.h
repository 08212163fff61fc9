#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/StripSettings.h"
#include "presets/PresetTrees.h"

#include <array>

namespace orvane
{
// Skew of the ratio parameters: puts sqrt(12), the geometric mean of 1..12, at the
// middle of the travel.
inline constexpr float kRatioSkew = 0.46331263f;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The ten stage switches that act on the master switch interlock.
const std::array<const char*, 10>& enableSwitchIds();

// Raw-value pointers of every parameter, in a fixed order: the audio thread reads them
// without looking an ID up.
struct ParameterPointerCache
{
    using Index = StripSettings::Id;
    static constexpr auto count = StripSettings::count;

    static const std::array<const char*, count>& ids();

    void fill (juce::AudioProcessorValueTreeState& state);

    // Every setting's present value; a missing parameter leaves what the settings held.
    void read (StripSettings& settings) const noexcept;

    std::array<std::atomic<float>*, count> pointers {};
};
} // namespace orvane
