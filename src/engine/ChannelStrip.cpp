/*
 * Runs one stereo or mono signal through the fixed chain of circuit stages at the oversampled
 * rate. prepare sets the host and processing rates, points every stage that uses them at the one
 * shared supply model and thermal drift, and sizes the scratch arrays; setOversampling later
 * re-prepares the stages for a new factor. beginSettings works out the parallel-mix factor c, and
 * applyStageSettings then pushes each setting, scaling the mixed ones by c, while applyCircuit,
 * applyTolerance, applyUnit and applyAge change several stages at once. process makes two passes
 * over a block, one per sample through the filter (when it comes first) and the input transformer,
 * then one per sample through the rest of the chain, with the input stage run on the whole block
 * in between; endControlPeriod advances the thermal state once per control period.
 */
#include "ChannelStrip.h"

#include "circuits/FastMath.h"

#include <algorithm>

namespace orvane
{
namespace
{
    using S = StripSettings;

    // Model order of each stage, indexed by the setting's choice index.
    constexpr int kHfCompModelMap[4] = { 1, 2, 3, 0 };   // "Nevy", "Amok", "Maney", "SLL"
    // Choice index 0 ("Maney") selects model 3.
    constexpr int kMainCompModelMap[4] = { 3, 0, 1, 2 }; // "Maney", "SLL", "Nevy", "Amok"
    // Choice index 1 ("SllAmok") selects model 3.
    constexpr int kEqModelMap[4] = { 1, 3, 2, 0 };       // "Maney", "SllAmok", "Nevy", "Pultey"
} // namespace

ChannelStrip::ChannelStrip() = default;

// fo is the processing rate, and index is the oversampling exponent, so one host sample spans 1 <<
// index samples of the chain.
void ChannelStrip::prepareStages (double fo, int index)
{
    const int substeps = circuits::TransformerModel::substepsFor (index);
    inputTransformer.prepare (fo, substeps);
    outputTransformer.prepare (fo, substeps);

    // The capacity covers a block 16 times the longest host block, the same multiple the scratch
    // arrays use.
    inputStage.prepare (fo, std::max (1, 16 * maximumBlockLength));
    // One host sample counted in oversampled samples: 4 at index 2.
    inputStage.setLatencyGranularity (1 << index);
    // The control period is counted in oversampled samples: 32 host samples at index 2 become 128.
    inputStage.setControlPeriod (controlPeriod << index);
    inputStage.setInternalOversampling (inputStageInternalIndex (index));
    // The input stage is cleared after being reconfigured, so no state from the old rate carries
    // over.
    inputStage.reset();

    filter.prepare (fo);
    subCompressor.prepare (fo);
    hfCompressor.prepare (fo);
    softClipper.prepare (fo);
    mainCompressor.prepare (fo);
    equaliser.prepare (fo);
    width.prepare (fo);
    supply.prepare (fo);
    crosstalk.prepare (fo);
    thermalDrift.prepare (fo);
}

// The order matters: roles before prepareStages, the unit's rail and age before the stages run,
// and the scratch arrays last, sized from the clamped block length.
void ChannelStrip::prepare (double newHostRate, int newMaximumBlockLength, int index, int newControlPeriod, const StripSettings& settings)
{
    hostRate = newHostRate;
    maximumBlockLength = std::max (1, newMaximumBlockLength);
    controlPeriod = newControlPeriod;
    // For example, 48000 Hz at index 2 gives 192000 Hz.
    const double fo = hostRate * static_cast<double> (1 << index);

    inputTransformer.setRole (0);
    outputTransformer.setRole (1);
    prepareStages (fo, index);

    // The choice is clamped to 0..2, so a stray value still selects a valid rail.
    const int rail = settings.choice (S::inputTrueRail, 0, 2);
    unit.setTrueRail (rail);
    inputStage.setTrueRail (rail);
    applyUnit (settings.choice (S::outputAge, 0, 3));

    // All these stages point at the same supply member, so they share its state; the pointer stays
    // valid as long as this strip exists.
    for (auto* stage : { &inputTransformer, &outputTransformer })
        stage->setSupply (&supply);
    inputStage.setSupply (&supply);
    subCompressor.setSupply (&supply);
    hfCompressor.setSupply (&supply);
    mainCompressor.setSupply (&supply);
    softClipper.setSupply (&supply);
    equaliser.setSupply (&supply);
    width.setSupply (&supply);
    inputStage.setThermalDrift (&thermalDrift);
    inputTransformer.setDeferredLoadReport (true);

    // The output section gets both the host rate and the processing rate, together with the
    // starting mix and output gain.
    output.prepare (hostRate, fo, settings.value (S::outputParallelMix), settings.value (S::outputGain));

    // process writes index i for every sample of an oversampled block, so m must never exceed 16
    // times maximumBlockLength.
    const auto scratchSize = static_cast<size_t> (maximumBlockLength) * 16;
    for (auto* v : { &scratchLoad, &scratchLoadDifference, &scratchMagLeft, &scratchMagRight, &workLeft, &workRight })
        v->assign (scratchSize, 0.0);
}

// The unit, age and circuit stay as they are. Apart from the input stage reset inside
// prepareStages, only the two transformers are reset here, after their substeps were recomputed.
void ChannelStrip::setOversampling (int index)
{
    const double fo = hostRate * static_cast<double> (1 << index);
    prepareStages (fo, index);
    inputTransformer.reset();
    outputTransformer.reset();
    output.setProcessingRate (fo);
}

// The thermal drift is left out, so its warm-up and heat survive a reset.
void ChannelStrip::reset()
{
    for (auto* t : { &inputTransformer, &outputTransformer })
        t->reset();
    inputStage.reset();
    filter.reset();
    subCompressor.reset();
    hfCompressor.reset();
    softClipper.reset();
    mainCompressor.reset();
    equaliser.reset();
    width.reset();
    supply.reset();
    crosstalk.reset();
}

//============================================================================== settings

double ChannelStrip::beginSettings (const StripSettings& s)
{
    // circuit stays at -1 until applyCircuit has run; until then the mix target is computed from
    // the selected circuit choice.
    const int selected = s.choice (S::inputCircuit, 0, 2);
    const double c = output.setMixTarget (s.value (S::outputParallelMix), circuit < 0 ? selected : circuit);
    supply.setMains60 (s.on (S::outputMains60));
    return c;
}

void ChannelStrip::applyStageSettings (const StripSettings& s, double c)
{
    // The model is set before the drive that applyInputMixedSettings scales by c.
    inputTransformer.setModel (s.choice (S::inputTxModel, 0, 3));
    applyInputMixedSettings (s, c);
    inputTransformer.setEnabled (s.on (S::inputTxEnable));

    inputStage.setEnabled (s.on (S::inputEnable));

    const bool noise = s.on (S::outputNoise);
    inputStage.setNoise (noise);
    subCompressor.setNoise (noise);
    hfCompressor.setNoise (noise);
    mainCompressor.setNoise (noise);
    width.setNoise (noise);

    subCompressor.setLink (s.on (S::subLink));
    hfCompressor.setLink (s.on (S::hfLink));
    softClipper.setLink (s.on (S::scLink));
    mainCompressor.setLink (s.on (S::compLink));
    mainCompressor.setLimiter (s.on (S::compAmokLimiter));

    // The input stage's drive is fixed at 100 and does not follow any setting.
    inputStage.setDrive (100.0);

    filter.setModel (s.choice (S::filterModel, 0, 3));
    filter.setHighCut (s.value (S::filterHighCut));
    filter.setLowCut (s.value (S::filterLowCut));
    filter.setSharp (s.on (S::filterSharp));
    filter.setPreTX (s.on (S::filterPreTx));
    filter.setEnabled (s.on (S::filterEnable));

    subCompressor.setModel (s.choice (S::subModel, 0, 3));
    subCompressor.setThreshold (s.value (S::subThreshold));
    subCompressor.setCrossover (s.value (S::subXover));
    subCompressor.setAttack (s.value (S::subAttack));
    subCompressor.setRelease (s.value (S::subRelease));
    subCompressor.setRatio (s.value (S::subRatio));
    subCompressor.setSoft (s.on (S::subSoft));
    subCompressor.setPostCompressor (s.on (S::subPostComp));
    subCompressor.setEnabled (s.on (S::subEnable));

    // The stored choice is translated through kHfCompModelMap; for example, choice 3 ("SLL")
    // becomes model 0.
    hfCompressor.setModel (kHfCompModelMap[s.choice (S::hfModel, 0, 3)]);
    hfCompressor.setThreshold (s.value (S::hfThreshold));
    hfCompressor.setCrossover (s.value (S::hfXover));
    hfCompressor.setAttack (s.value (S::hfAttack));
    hfCompressor.setRelease (s.value (S::hfRelease));
    hfCompressor.setRatio (s.value (S::hfRatio));
    hfCompressor.setSoft (s.on (S::hfSoft));
    hfCompressor.setPostCompressor (s.on (S::hfPostComp));
    hfCompressor.setEnabled (s.on (S::hfEnable));

    // This stage has only two models, so the choice is clamped to 0..1.
    softClipper.setModel (s.choice (S::scModel, 0, 1));
    softClipper.setThreshold (s.value (S::scThreshold));
    softClipper.setCrossover (s.value (S::scXover));
    softClipper.setSoft (s.on (S::scSoft));
    softClipper.setPostCompressor (s.on (S::scPostComp));
    softClipper.setEnabled (s.on (S::scEnable));

    mainCompressor.setModel (kMainCompModelMap[s.choice (S::compModel, 0, 3)]);
    mainCompressor.setThreshold (s.value (S::compThreshold));
    mainCompressor.setCrossover (s.value (S::compXover));
    mainCompressor.setAttack (s.value (S::compAttack));
    mainCompressor.setRelease (s.value (S::compRelease));
    mainCompressor.setRatio (s.value (S::compRatio));
    mainCompressor.setSoft (s.on (S::compSoft));
    mainCompressor.setEnabled (s.on (S::compEnable));

    equaliser.setModel (kEqModelMap[s.choice (S::eqModel, 0, 3)]);
    equaliser.setHighFrequency (s.value (S::eqHiFreq));
    equaliser.setMidFrequency (s.value (S::eqMidFreq));
    equaliser.setMidLowFrequency (s.value (S::eqMidLowFreq));
    equaliser.setLowFrequency (s.value (S::eqLowFreq));
    equaliser.setMidLowGain (s.value (S::eqMidLowGain));
    equaliser.setSharp (s.on (S::eqSharp));
    equaliser.setPreCompressor (s.on (S::eqPreComp));
    equaliser.setEnabled (s.on (S::eqEnable));

    width.setMonoSum (s.value (S::widthMonoSum));
    width.setEnabled (s.on (S::widthEnable));

    outputTransformer.setModel (s.choice (S::outputTxModel, 0, 3));
    outputTransformer.setEnabled (s.on (S::outputTxEnable));
    outputTransformer.setTermination (s.choice (S::outputTermination, 0, 2));

    const bool autoGain = s.on (S::outputAutoGain);
    filter.setAutoGain (autoGain);
    subCompressor.setAutoGain (autoGain);
    hfCompressor.setAutoGain (autoGain);
    mainCompressor.setAutoGain (autoGain);
    softClipper.setAutoGain (autoGain);
    equaliser.setAutoGain (autoGain);
    width.setAutoGain (autoGain);

    // These are the c-scaled values; process calls the same helper once per host sample while the
    // mix moves.
    applyMixedSettings (s, c);
    output.setOutputGain (s.value (S::outputGain));
}

// With a drive of 110 and c of 0.5 the transformer is driven at 55.
void ChannelStrip::applyInputMixedSettings (const StripSettings& s, double c)
{
    inputTransformer.setDrive (s.value (S::inputTxDrive) * c);
}

// Percentages become fractions and are then scaled: a parallel setting of 90 gives 0.9 at c = 1
// and 0.45 at c = 0.5.
void ChannelStrip::applyMixedSettings (const StripSettings& s, double c)
{
    subCompressor.setMakeup (s.value (S::subMakeup) * c);
    subCompressor.setParallel (s.value (S::subParallel) * 0.01 * c);
    hfCompressor.setMakeup (s.value (S::hfMakeup) * c);
    hfCompressor.setParallel (s.value (S::hfParallel) * 0.01 * c);
    softClipper.setMakeup (s.value (S::scMakeup) * c);
    softClipper.setParallel (s.value (S::scParallel) * 0.01 * c);
    mainCompressor.setMakeup (s.value (S::compMakeup) * c);
    mainCompressor.setParallel (s.value (S::compParallel) * 0.01 * c);
    equaliser.setHighGain (s.value (S::eqHiGain) * c);
    equaliser.setMidGain (s.value (S::eqMidGain) * c);
    equaliser.setLowGain (s.value (S::eqLowGain) * c);
    width.setWidth (s.value (S::widthWidth) * c);
    width.setSpace (s.value (S::widthSpace) * c);
    outputTransformer.setDrive (s.value (S::outputTxDrive) * c);
    // The output trim follows c, so it changes together with the scaled values above.
    output.setTrimForMix (c);
}

//============================================================================== re-voicing

void ChannelStrip::applyCircuit (int newCircuit)
{
    // circuit is assigned last; beginSettings reads it on the next settings push.
    supply.setCircuit (newCircuit);
    crosstalk.setCircuit (newCircuit);
    inputStage.setCircuit (newCircuit);
    inputTransformer.setInputCircuit (newCircuit);
    outputTransformer.setInputCircuit (newCircuit);
    circuit = newCircuit;
}

// The rail is set on the unit before applyUnit reads trueRail() back from it.
void ChannelStrip::applyTolerance (const StripSettings& settings)
{
    unit.setTrueRail (settings.choice (S::inputTrueRail, 0, 2));
    applyUnit (settings.choice (S::outputAge, 0, 3));
}

// Every stage gets the same seed. The amount is the unit's own amount scaled by column 0 of the
// age row.
void ChannelStrip::applyUnit (int ageIndex)
{
    const auto seed = unit.seed();
    const double amount = unit.amount() * circuits::UnitVariation::ageRow (ageIndex)[0];

    inputTransformer.setTolerance (seed, amount);
    outputTransformer.setTolerance (seed, amount);
    inputStage.setTolerance (seed, amount);
    subCompressor.setTolerance (seed, amount);
    hfCompressor.setTolerance (seed, amount);
    softClipper.setTolerance (seed, amount);
    mainCompressor.setTolerance (seed, amount);
    equaliser.setTolerance (seed, amount);
    width.setTolerance (seed, amount);
    supply.setSeed (seed);
    thermalDrift.setSeed (seed);
    inputStage.setTrueRail (unit.trueRail());

    // trueRail mirrors the unit's value after the seed has been applied, not the raw setting.
    trueRail = unit.trueRail();
    applyAge (ageIndex);
}

void ChannelStrip::applyAge (int ageIndex)
{
    // Out-of-range ages are clamped: -1 becomes row 0, and anything at or above kNumAges becomes
    // the last row.
    const int row = std::clamp (ageIndex, 0, circuits::UnitVariation::kNumAges - 1);
    const auto& e = circuits::UnitVariation::ageRow (row);

    supply.setRippleScale (e[2]);
    crosstalk.setAge (e[4]);
    inputStage.setAge (e[10], e[11], e[1], e[3], e[5]);
    subCompressor.setAge (e[3], e[12], e[13], e[14]);
    hfCompressor.setAge (e[3], e[12], e[13], e[14]);
    mainCompressor.setAge (e[3], e[12], e[13], e[14]);
    width.setNoiseGain (e[3]);

    // The stored age is the clamped row, which applyThermalAgeing reads next.
    age = row;
    applyThermalAgeing();
}

void ChannelStrip::applyThermalAgeing()
{
    // Before any age was applied the neutral row stands in.
    const int row = age >= 0 ? age : 1;
    // The ageing depends on the age row and on the drift's present warm-up and heat; the same four
    // values go to both channel cores of both transformers.
    const auto ageing = circuits::UnitVariation::coreAgeing (row, thermalDrift.warmUp(), thermalDrift.heat());

    for (auto* transformer : { &inputTransformer, &outputTransformer })
        for (int channel = 0; channel < 2; ++channel)
            transformer->core (channel).setAgeing (ageing[0], ageing[1], ageing[2], ageing[3]);
}

// Time advances before the period's mean power is fed in. The core ageing is then refreshed once
// per period, not per sample.
void ChannelStrip::endControlPeriod (int oversampledSamples, double meanPower)
{
    thermalDrift.advance (oversampledSamples);
    thermalDrift.feed (meanPower, oversampledSamples);
    applyThermalAgeing();
}

// Rows follow the reducing-stage enum, and columns hold overall, left and right, in that order.
void ChannelStrip::gainReductions (double (&r)[numReducingStages][3]) const
{
    const auto fill = [] (double* row, double overall, double left, double right) {
        row[0] = overall;
        row[1] = left;
        row[2] = right;
    };
    fill (r[subStage], subCompressor.gainReductionDb(), subCompressor.gainReductionLeftDb(), subCompressor.gainReductionRightDb());
    fill (r[hfStage], hfCompressor.gainReductionDb(), hfCompressor.gainReductionLeftDb(), hfCompressor.gainReductionRightDb());
    fill (r[softClipStage], softClipper.gainReductionDb(), softClipper.gainReductionLeftDb(), softClipper.gainReductionRightDb());
    fill (r[mainStage], mainCompressor.gainReductionDb(), mainCompressor.gainReductionLeftDb(), mainCompressor.gainReductionRightDb());
}

//============================================================================== the chain

template <typename T>
void ChannelStrip::process (juce::dsp::AudioBlock<T>& block, int numChannels, int factorLog2, const StripSettings& settings,
                            const double* mixPerHostSample)
{
    // The samples of the oversampled block that start a host sample.
    const int hostSampleMask = (1 << factorLog2) - 1;

    // m counts oversampled samples: a 64-sample host piece at factorLog2 2 gives 256.
    const int m = static_cast<int> (block.getNumSamples());
    T* left = block.getChannelPointer (0);
    // For mono, right is null: r mirrors l through the chain, and only left is written back.
    T* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    // levels is cleared on each call; record keeps the largest absolute value of either channel at
    // each stage's input.
    std::fill (std::begin (levels), std::end (levels), 0.0);
    const auto record = [this] (int stage, double l, double r) {
        levels[stage] = std::max (levels[stage], std::max (std::abs (l), std::abs (r)));
    };

    // First pass: filter (when placed before it) and the input transformer.
    const bool filterFirst = filter.isPreTX();
    // The first pass must finish before the input stage runs, since the input stage takes the
    // whole block at once.
    for (int i = 0; i < m; ++i)
    {
        // Mix updates land only on samples that start a host sample: at factorLog2 2 these are i =
        // 0, 4 and 8, which read mix entries 0, 1 and 2.
        if (mixPerHostSample != nullptr && (i & hostSampleMask) == 0)
            applyInputMixedSettings (settings, mixPerHostSample[i >> factorLog2]);
        double l = left[i];
        double r = right != nullptr ? static_cast<double> (right[i]) : l;
        if (filterFirst)
        {
            record (filterLevel, l, r);
            filter.processSample (l, r);
        }
        record (inputTxLevel, l, r);
        inputTransformer.processSample (l, r);
        const auto si = static_cast<size_t> (i);
        // The transformer's per-sample load and magnetisation are kept for the second pass, where
        // they feed the output section and the output transformer's field bias.
        scratchLoad[si] = inputTransformer.lastLoad();
        scratchLoadDifference[si] = inputTransformer.lastLoadDifference();
        scratchMagLeft[si] = inputTransformer.magnetisation (0);
        scratchMagRight[si] = inputTransformer.magnetisation (1);
        workLeft[si] = l;
        workRight[si] = r;
    }

    // The input stage processes the whole block in place; its per-sample loads are then read back
    // through loadAt and signedLoadAt.
    inputStage.processBlock (workLeft.data(), workRight.data(), m);

    for (int i = 0; i < m; ++i)
    {
        const auto si = static_cast<size_t> (i);
        if (mixPerHostSample != nullptr && (i & hostSampleMask) == 0)
            applyMixedSettings (settings, mixPerHostSample[i >> factorLog2]);
        double l = workLeft[si];
        double r = workRight[si];

        if (! filterFirst)
        {
            record (filterLevel, l, r);
            filter.processSample (l, r);
        }

        // The placement flags are read on every sample, so a change takes effect at the sample
        // where it happens.
        const bool subPost = subCompressor.isPostCompressor();
        const bool hfPost = hfCompressor.isPostCompressor();
        const bool clipPost = softClipper.isPostCompressor();
        if (! subPost)
        {
            record (subLevel, l, r);
            subCompressor.processSample (l, r);
        }
        if (! hfPost)
        {
            record (hfLevel, l, r);
            hfCompressor.processSample (l, r);
        }
        if (! clipPost)
        {
            record (softClipLevel, l, r);
            softClipper.processSample (l, r);
        }

        // The EQ either comes before or after the main compressor; the order in which their levels
        // are recorded swaps along with it.
        if (equaliser.isPreCompressor())
        {
            record (eqLevel, l, r);
            equaliser.processSample (l, r);
            record (mainLevel, l, r);
            mainCompressor.processSample (l, r);
        }
        else
        {
            record (mainLevel, l, r);
            mainCompressor.processSample (l, r);
            record (eqLevel, l, r);
            equaliser.processSample (l, r);
        }

        // Stages moved after the compressor run after the main compressor and EQ, in the order
        // sub, HF, soft clipper.
        if (subPost)
        {
            record (subLevel, l, r);
            subCompressor.processSample (l, r);
        }
        if (hfPost)
        {
            record (hfLevel, l, r);
            hfCompressor.processSample (l, r);
        }
        if (clipPost)
        {
            record (softClipLevel, l, r);
            softClipper.processSample (l, r);
        }

        record (widthLevel, l, r);
        width.processSample (l, r);

        record (outputTxLevel, l, r);
        // The output transformer's field bias follows the input transformer's magnetisation of the
        // same sample, scaled by 1e-4.
        outputTransformer.core (0).setFieldBias (1e-4 * scratchMagLeft[si]);
        outputTransformer.core (1).setFieldBias (1e-4 * scratchMagRight[si]);
        outputTransformer.processSample (l, r);

        // The load passed on is the sum of the input transformer's load and the input stage's load
        // at the same oversampled sample.
        output.processSample (l, r, supply, crosstalk,
                              scratchLoad[si] + inputStage.loadAt (i),
                              scratchLoadDifference[si] + inputStage.signedLoadAt (i));

        // The chain runs in double, and the result is narrowed back to the block's sample type
        // only here.
        left[i] = static_cast<T> (l);
        if (right != nullptr)
            right[i] = static_cast<T> (r);
    }
}

// Only float and double blocks are instantiated here, matching the host's two sample types; any
// other type would fail to link.
template void ChannelStrip::process<float> (juce::dsp::AudioBlock<float>&, int, int, const StripSettings&, const double*);
template void ChannelStrip::process<double> (juce::dsp::AudioBlock<double>&, int, int, const StripSettings&, const double*);
} // namespace orvane
