#pragma once

#include <array>
#include <cstddef>

namespace orvane
{
// Every setting of the strip as a plain value (the parameter's plain units: dB, Hz,
// ms, percent, a choice's index, 0 or 1 for a switch), in one fixed order. This is the
// one table of setting IDs and defaults: the host parameters are built from it, and
// the engine reads nothing else.
struct StripSettings
{
    enum Id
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

    struct Entry
    {
        const char* id;      // the parameter ID hosts and files know the setting by
        float defaultValue;  // plain value
    };

    static const std::array<Entry, count>& table();
    // The default of a setting by its parameter ID; 0 for an ID that is not a setting.
    static float defaultFor (const char* parameterId);
    // The index of a setting by its parameter ID, or count when it is none.
    static Id find (const char* parameterId);

    StripSettings();

    float value (Id id) const noexcept { return values[static_cast<std::size_t> (id)]; }
    bool on (Id id) const noexcept { return value (id) > 0.5f; }
    int choice (Id id, int lo, int hi) const noexcept;
    // A value that is not finite stands as the setting's default: the stages never see it.
    void set (Id id, float plainValue) noexcept;

    // Oversampling index k (factor 2^k, 1..4) of the oversampling choice.
    int oversamplingIndex() const noexcept;
    static int oversamplingIndexFor (float choice) noexcept;

    std::array<float, count> values {};
};
} // namespace orvane
