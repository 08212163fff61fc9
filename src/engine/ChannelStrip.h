#pragma once

#include "StripSettings.h"

#include "circuits/ChannelCrosstalk.h"
#include "circuits/EQSection.h"
#include "circuits/FilterSection.h"
#include "circuits/HFCompressor.h"
#include "circuits/HFSoftClipper.h"
#include "circuits/InputStage.h"
#include "circuits/MainCompressor.h"
#include "circuits/OutputSection.h"
#include "circuits/PowerSupplyModel.h"
#include "circuits/SubCompressor.h"
#include "circuits/ThermalDrift.h"
#include "circuits/TransformerModel.h"
#include "circuits/UnitVariation.h"
#include "circuits/WidthStage.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace orvane
{
// The fixed chain of modelled circuits for one channel pair, with what they share: the
// power supply, the crosstalk between channels, the unit's tolerances and its heat. It
// runs on the oversampled stream; the engine around it decides when settings and
// re-voicings are taken.
class ChannelStrip
{
public:
    // Peaks at the inputs of the stages, in this order.
    enum StageLevel { inputTxLevel, filterLevel, subLevel, hfLevel, softClipLevel, mainLevel, eqLevel, widthLevel, outputTxLevel, numStageLevels };
    // The stages that report gain reduction, in this order.
    enum GainReductionStage { subStage, hfStage, softClipStage, mainStage, numReducingStages };

    // The input stage's own oversampling index at a main oversampling index: 2x below
    // 8x; at 8x and 16x the chain's rate (352.8 kHz and above) already leaves its
    // devices the room, and they run at it.
    static int inputStageInternalIndex (int oversamplingIndex) { return circuits::InputStage::internalIndexFor (oversamplingIndex); }

    ChannelStrip();

    // Prepares every stage for the host rate at oversampling index k (factor 2^k) and
    // voices the unit for the settings. controlPeriod is in host samples.
    void prepare (double hostRate, int maximumBlockLength, int oversamplingIndex, int controlPeriod, const StripSettings& settings);
    // Prepares the stages again for another oversampling factor, from silence.
    void setOversampling (int oversamplingIndex);
    void reset();

    // The first half of taking settings: the parallel mix's target and the mains
    // frequency. Returns the mix factor c the mixed settings are scaled by.
    double beginSettings (const StripSettings& settings);
    // The second half: every stage's own settings.
    void applyStageSettings (const StripSettings& settings, double mixFactor);
    // The settings a moving parallel mix scales, for the first pass (the input
    // transformer) and for all the others.
    void applyInputMixedSettings (const StripSettings& settings, double mixFactor);
    void applyMixedSettings (const StripSettings& settings, double mixFactor);

    // Re-voicings that touch several stages at once.
    void applyCircuit (int circuit);
    // The TrueRail class and the device age as the settings have them, for the unit's
    // present seed.
    void applyTolerance (const StripSettings& settings);
    void setUnitSeed (std::uint64_t seed) { unit.setSeed (seed); }
    void setUnitTrueRail (int rail) { unit.setTrueRail (rail); }
    std::uint64_t unitSeed() const noexcept { return unit.seed(); }
    int appliedCircuit() const noexcept { return circuit; }
    int appliedTrueRail() const noexcept { return trueRail; }
    int appliedAge() const noexcept { return age; }

    // At the start of a control period: the input transformer takes the supply rails as
    // they stand, since it runs ahead of the supply over each piece.
    void beginControlPeriod() { inputTransformer.takeRails(); }
    // At the end of one the chain ran through: the heat follows the energy that went in.
    void endControlPeriod (int oversampledSamples, double meanPower);

    // Runs the chain over one oversampled piece in place. mixPerHostSample, when given,
    // holds the parallel mix factor per host sample of the piece.
    // The settings a moving mix scales are taken from settings at each host sample.
    template <typename T>
    void process (juce::dsp::AudioBlock<T>& block, int numChannels, int factorLog2, const StripSettings& settings,
                  const double* mixPerHostSample);

    // The peaks the last piece saw at each stage's input (linear), and each reducing
    // stage's gain reduction (dB, overall, left, right).
    const double* stageLevels() const noexcept { return levels; }
    void gainReductions (double (&reductions)[numReducingStages][3]) const;

    // The input stage's delay in its own samples, a whole number per host sample.
    int inputStageLatency() const { return inputStage.latency(); }

    const circuits::OutputSection& outputSection() const noexcept { return output; }
    circuits::OutputSection& outputSection() noexcept { return output; }

private:
    void applyUnit (int ageIndex);
    void applyAge (int ageIndex);
    void applyThermalAgeing();
    void prepareStages (double processingRate, int oversamplingIndex);

    circuits::UnitVariation unit;
    circuits::TransformerModel inputTransformer;
    circuits::InputStage inputStage;
    circuits::FilterSection filter;
    circuits::SubCompressor subCompressor;
    circuits::HFCompressor hfCompressor;
    circuits::HFSoftClipper softClipper;
    circuits::MainCompressor mainCompressor;
    circuits::EQSection equaliser;
    circuits::WidthStage width;
    circuits::TransformerModel outputTransformer;
    circuits::PowerSupplyModel supply;
    circuits::ChannelCrosstalk crosstalk;
    circuits::ThermalDrift thermalDrift;
    circuits::OutputSection output;

    double hostRate = 48000.0;
    int maximumBlockLength = 1;
    int controlPeriod = 32;

    // Applied values of the changes that re-voice several stages at once.
    int circuit = -1;
    int trueRail = -1;
    int age = -1;

    double levels[numStageLevels] {};
    // Per-sample values of the input transformer for the second pass of a piece.
    std::vector<double> scratchLoad, scratchLoadDifference, scratchMagLeft, scratchMagRight;
    // The chain runs in double precision whatever the host's sample type.
    std::vector<double> workLeft, workRight;
};
} // namespace orvane
