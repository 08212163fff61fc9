#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace orvane
{
// The type of the state tree and of preset files.
inline constexpr const char* kStateType = "ORVANE_STATE";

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
    enum Index
    {
        inputGain, inputCircuit, inputTrueRail, inputEnable,
        inputTxModel, inputTxDrive, inputTxEnable,
        filterHighCut, filterLowCut, filterModel,
        subThreshold, subXover, subAttack, subRelease, subMakeup, subParallel, subModel, subLink,
        hfThreshold, hfXover, hfAttack, hfRelease, hfMakeup, hfParallel, hfModel, hfLink,
        scThreshold, scXover, scMakeup, scParallel, scModel, scLink,
        compThreshold, compXover, compAttack, compRelease, compMakeup, compParallel, compModel, compLink,
        eqHiFreq, eqHiGain, eqMidFreq, eqMidLowFreq, eqMidLowGain, eqMidGain, eqLowFreq, eqLowGain, eqModel,
        widthWidth, widthSpace, widthMonoSum,
        outputTxModel, outputTxDrive, outputTxEnable, outputTermination,
        outputGain, outputAutoGain, outputOversampling, outputParallelMix, outputNoise, outputMains60, outputAge,
        subRatio, hfRatio, compRatio, compAmokLimiter,
        filterSharp, filterPreTx, filterEnable, subSoft, subPostComp, subEnable,
        hfSoft, hfPostComp, hfEnable, scSoft, scPostComp, scEnable,
        compSoft, compEnable, eqSharp, eqPreComp, eqEnable, widthEnable,
        count
    };

    static const std::array<const char*, count>& ids();

    void fill (juce::AudioProcessorValueTreeState& state);

    // Plain value, or the fallback when the parameter is missing.
    float get (Index index, float fallback) const noexcept
    {
        const auto* p = pointers[static_cast<size_t> (index)];
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }

    std::array<std::atomic<float>*, count> pointers {};
};
} // namespace orvane
