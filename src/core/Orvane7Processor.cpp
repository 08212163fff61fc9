/*
 * Runs the plug-in's audio chain and connects it to the host, the editor and the saved state. Each
 * host block is split into pieces that never cross a control period. A period's start applies
 * pending circuit, tolerance and oversampling changes and re-reads the parameters, and its end
 * feeds the thermal model. Each piece is upsampled, passed sample by sample through the stages,
 * downsampled, then run through the protective fades, the master crossfade, a start-up limiter and
 * the bypass fade. Meters reach the editor through atomics. A timer takes program changes, parked
 * switch changes and latency reports on the message thread.
 */
#include "Orvane7Processor.h"

#include "BuildOptions.h"
#include "DebugLog.h"
#include "PluginState.h"
#include "SuppressionWindow.h"

#include "circuits/FastMath.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetTrees.h"

#if ORVANE_WITH_GUI
 #include "gui/OrvaneEditor.h"
 #include "gui/SkinCache.h"
#endif

namespace orvane
{
using circuits::clampValue;
using PPC = ParameterPointerCache;

namespace
{
    // About 30 timer ticks a second.
    constexpr int kLatencyNotifierIntervalMs = 33;

    // The input stage's own oversampling runs at 2x whatever the chain's factor.
    constexpr int kInputStageInternalIndex = 1;

    // Protective fade lengths: out, then back in.
    constexpr double kResetFadeOutSeconds = 0.0015;
    constexpr double kResetFadeInSeconds = 0.3;
    constexpr double kPresetFadeOutSeconds = 0.0015;
    constexpr int kPresetFadeOutMaximumSamples = 8;
    constexpr double kPresetFadeInSeconds = 0.04;

    // Converts seconds to samples, rounded and never below one; 0.0015 s at 48 kHz gives 72.
    int samplesFor (double seconds, double rate) { return std::max (1, static_cast<int> (std::lround (seconds * rate))); }

    // Adds one to the oversampling choice and clamps the result to 1..4: choice 0 gives index 1
    // (2x), and choice 3 gives index 4 (16x). A non-finite choice counts as 1, which gives index
    // 2.
    int oversamplingIndexFor (float choice)
    {
        return clampValue (static_cast<int> (std::lround (std::isfinite (choice) ? choice : 1.0f)) + 1, 1, 4);
    }

    float peakToDb (double peak) { return static_cast<float> (circuits::peakDb (peak)); }

    // Model order of each stage, indexed by the parameter's choice index.
    constexpr int kHfCompModelMap[4] = { 1, 2, 3, 0 };   // "Nevy", "Amok", "Maney", "SLL"
    constexpr int kMainCompModelMap[4] = { 3, 0, 1, 2 }; // "Maney", "SLL", "Nevy", "Amok"
    constexpr int kEqModelMap[4] = { 1, 3, 2, 0 };       // "Maney", "SllAmok", "Nevy", "Pultey"
} // namespace

// Message-thread housekeeping: the interlock's parked switch changes, and the latency
// of settings that changed on another thread (host automation of the oversampling
// choice or the master switch).
class Orvane7Processor::LatencyNotifier : public juce::Timer
{
public:
    explicit LatencyNotifier (Orvane7Processor& p) : processor (p) {}

    // Runs on the message thread: a parked program change and parked switch changes are applied
    // first, then the latency is recomputed from the settings they leave.
    void timerCallback() override
    {
        processor.serviceMessageThread();
        processor.publishLatency();
    }

private:
    Orvane7Processor& processor;
};

void Orvane7Processor::Metering::reset()
{
    // -60 and -120 dB are the floors the meters rest at. A correlation of -2 lies outside -1..1
    // and is the value processPiece also uses for mono or near-silent output.
    inputVu = outputVu = -60.0f;
    inputPeakLeft = inputPeakRight = outputPeakLeft = outputPeakRight = -120.0f;
    correlation = -2.0f;
    for (auto& stage : gainReduction)
        for (auto& value : stage)
            value = 0.0f;
    for (auto& level : stageLevels)
        level = -120.0f;
}

Orvane7Processor::Orvane7Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, kStateType, createParameterLayout())
{
    metering.reset();
    // This seed is what getStateInformation saves until a restore replaces it.
    instanceSeed = unit.seed();
#if ORVANE_WITH_GUI
    skinCache = gui::acquireSharedSkinCache();
#endif
    // The cache is filled before publishLatency at the end of the constructor, because that call
    // reads parameters through rawValue and the cache.
    cache.fill (parameters);

    latencyNotifier = std::make_unique<LatencyNotifier> (*this);
    latencyNotifier->startTimer (kLatencyNotifierIntervalMs);

    debugLog().logStartup (
                     "Orvane7Processor constructed (instance=" + juce::String (static_cast<juce::uint64> (reinterpret_cast<std::uintptr_t> (this))) + ")");

    // The enable switches and the oversampling choice first, then everything else.
    for (auto* id : enableSwitchIds())
        parameters.addParameterListener (id, this);
    parameters.addParameterListener ("output-oversampling", this);
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
        {
            const auto& id = withId->paramID;
            // Every other parameter with an id gets the same listener. The ids registered above
            // are skipped so that none is added twice.
            if (id != "output-oversampling" && std::find_if (enableSwitchIds().begin(), enableSwitchIds().end(), [&] (const char* e) { return id == e; }) == enableSwitchIds().end())
                parameters.addParameterListener (id, this);
        }
    // The state tree's listener marks the preset modified on any "value" property change; see
    // valueTreePropertyChanged.
    parameters.state.addListener (this);
    addListener (&gestureRelay);

    session.snapshotPreviousValues();

    // A host may ask for the latency before it prepares the plug-in.
    publishLatency();
}

Orvane7Processor::~Orvane7Processor()
{
    // The timer is stopped and destroyed first, so no timer callback reaches the processor while
    // its listeners are being removed.
    latencyNotifier->stopTimer();
    latencyNotifier.reset();
    // Removes the listener from every parameter with an id, which also covers the switches and the
    // oversampling choice registered on their own.
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.removeParameterListener (withId->paramID, this);
    parameters.state.removeListener (this);
    removeListener (&gestureRelay);
}

juce::AudioProcessorEditor* Orvane7Processor::createEditor()
{
#if ORVANE_WITH_GUI
    // The hook bundles hold raw pointers to this processor's metering and session members, so they
    // are valid only while this processor lives.
    return new gui::OrvaneEditor (*this, parameters, makeMeteringTaps(), makeSkinHooks(), makePreviousValueHooks(),
                                  makePresetBarHooks(), sounds, skinCache.get());
#else
    return new juce::GenericAudioProcessorEditor (*this);
#endif
}

//============================================================================== editor hooks

MeteringTaps Orvane7Processor::makeMeteringTaps()
{
    const auto* m = &metering;
    // level(stage) and reduction(stage, which) build getters bound to one atomic slot. In the taps
    // below, which is 0 for the combined reading and 1 or 2 for left or right.
    const auto level = [m] (int stage) { return [m, stage] { return m->stageLevels[stage].load(); }; };
    const auto reduction = [m] (int stage, int which) { return [m, stage, which] { return m->gainReduction[stage][which].load(); }; };

    MeteringTaps taps;
    taps.inputVu = [m] { return m->inputVu.load(); };
    taps.outputVu = [m] { return m->outputVu.load(); };
    // Any channel other than 0 reads the right-hand peak.
    taps.inputPeak = [m] (int channel) { return channel == 0 ? m->inputPeakLeft.load() : m->inputPeakRight.load(); };
    taps.outputPeak = [m] (int channel) { return channel == 0 ? m->outputPeakLeft.load() : m->outputPeakRight.load(); };
    taps.correlation = [m] { return m->correlation.load(); };
    taps.subCompGainReduction = reduction (subStage, 0);
    taps.hfCompGainReduction = reduction (hfStage, 0);
    taps.softClipGainReduction = reduction (softClipStage, 0);
    taps.mainCompGainReduction = reduction (mainStage, 0);
    taps.subCompGainReductionLeft = reduction (subStage, 1);
    taps.subCompGainReductionRight = reduction (subStage, 2);
    taps.hfCompGainReductionLeft = reduction (hfStage, 1);
    taps.hfCompGainReductionRight = reduction (hfStage, 2);
    taps.softClipGainReductionLeft = reduction (softClipStage, 1);
    taps.softClipGainReductionRight = reduction (softClipStage, 2);
    taps.mainCompGainReductionLeft = reduction (mainStage, 1);
    taps.mainCompGainReductionRight = reduction (mainStage, 2);
    taps.isRunning = [m] { return m->running.load(); };
    taps.inputTransformerLevel = level (inputTxLevel);
    taps.filterLevel = level (filterLevel);
    taps.subCompLevel = level (subLevel);
    taps.hfCompLevel = level (hfLevel);
    taps.softClipLevel = level (softClipLevel);
    taps.mainCompLevel = level (mainLevel);
    taps.eqLevel = level (eqLevel);
    taps.widthLevel = level (widthLevel);
    taps.isStereo = [m] { return m->stereo.load(); };
    taps.outputTransformerLevel = level (outputTxLevel);
    return taps;
}

SkinHooks Orvane7Processor::makeSkinHooks()
{
    auto* s = &session;
    SkinHooks hooks;
    hooks.getSkin = [s] { return s->getSkin(); };
    hooks.setSkin = [s] (const juce::String& skin) { s->setSkin (skin); };
    hooks.getEditorWidth = [s] { return s->getEditorWidth(); };
    hooks.setEditorWidth = [s] (int newWidth) { s->setEditorWidth (newWidth); };
    hooks.getEditorWidthRevision = [s] { return s->getEditorWidthRevision(); };
    return hooks;
}

PreviousValueHooks Orvane7Processor::makePreviousValueHooks()
{
    auto* s = &session;
    PreviousValueHooks hooks;
    hooks.getPreviousValue = [s] (const juce::String& id) { return s->getPreviousValue (id); };
    hooks.setPreviousValue = [s] (const juce::String& id, float value) { s->setPreviousValue (id, value); };
    hooks.getCommittedValue = [s] (const juce::String& id) { return s->getCommittedValue (id); };
    hooks.setCommittedValue = [s] (const juce::String& id, float value) { s->setCommittedValue (id, value); };
    return hooks;
}

PresetBarHooks Orvane7Processor::makePresetBarHooks()
{
    PresetBarHooks hooks;
    // The preset bar receives change gestures through gestureRelay, which the constructor
    // registered as a listener of this processor.
    hooks.watchChangeGestures = [this] (ChangeGestureRelay::Receiver receiver) { gestureRelay.setReceiver (std::move (receiver)); };
    return hooks;
}

void Orvane7Processor::requestPresetFade()
{
    // The preset that is about to load supersedes a program change still parked.
    parkedProgram.store (-1);
    // presetFade.beginBlock runs at each control period start in beginControlPeriod, so the
    // requested fade begins on the audio thread at the next period.
    presetFade.request();
    // The load that follows sets the switches as the preset has them; the stages the
    // interlock remembers are forgotten only if the load goes through.
    interlock.muteUntilServiced();
}

void Orvane7Processor::serviceMessageThread()
{
    // exchange takes the parked index and clears it in one step, so each parked program is applied
    // once; -1 means none is parked.
    if (const int program = parkedProgram.exchange (-1); program >= 0)
        setCurrentProgram (program);
    interlock.service();
}

bool Orvane7Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // Only matching layouts are accepted, mono to mono or stereo to stereo. Disabled buses and
    // mixed widths are refused.
    if (in.isDisabled() || out.isDisabled() || in != out)
        return false;
    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

//============================================================================== parameters

float Orvane7Processor::rawValue (PPC::Index index, float fallback) const
{
    const float v = cache.get (index, fallback);
    // A host can send a non-finite value; the stages never see it.
    if (std::isfinite (v))
        return v;
    // A non-finite value is replaced by the parameter's default, converted from 0..1 to its real
    // range. fallback is returned only when no parameter has that id.
    if (auto* p = parameters.getParameter (PPC::ids()[static_cast<size_t> (index)]))
        return p->convertFrom0to1 (p->getDefaultValue());
    return fallback;
}

int Orvane7Processor::choiceIndex (PPC::Index index, int fallback, int lo, int hi) const
{
    // Rounds to the nearest integer, then clamps: with range 0..2, 2.6 rounds to 3 and becomes 2,
    // and -0.4 becomes 0.
    return clampValue (static_cast<int> (std::lround (rawValue (index, static_cast<float> (fallback)))), lo, hi);
}

void Orvane7Processor::pushParameters (bool preRoll)
{
    ++parameterPushCount;

    // A switch counts as on above 0.5. The fallback is 1 or 0 and is used by the cache lookup when
    // it has no value.
    const auto on = [this] (PPC::Index i, bool fallback) { return rawValue (i, fallback ? 1.0f : 0.0f) > 0.5f; };

    const int circuit = choiceIndex (PPC::inputCircuit, 0, 0, 2);
    // setMixTarget returns c, the factor later multiplied into every mix-scaled setting. Before
    // any circuit has been applied (appliedCircuit < 0), the chosen circuit is used instead.
    const double c = output.setMixTarget (rawValue (PPC::outputParallelMix, 100.0f), appliedCircuit < 0 ? circuit : appliedCircuit);

    supply.setMains60 (on (PPC::outputMains60, false));

    // A new input circuit, TrueRail class, device age or restored seed re-voices several
    // stages at once: made at a silent point, except while pre-rolling.
    followChainChanges (preRoll);

    inputTransformer.setModel (choiceIndex (PPC::inputTxModel, 2, 0, 3));
    pushInputMixedSettings (c);
    inputTransformer.setEnabled (on (PPC::inputTxEnable, true));

    inputStage.setEnabled (on (PPC::inputEnable, true));

    const bool noise = on (PPC::outputNoise, true);
    inputStage.setNoise (noise);
    subCompressor.setNoise (noise);
    hfCompressor.setNoise (noise);
    mainCompressor.setNoise (noise);
    width.setNoise (noise);

    subCompressor.setLink (on (PPC::subLink, true));
    hfCompressor.setLink (on (PPC::hfLink, true));
    softClipper.setLink (on (PPC::scLink, true));
    mainCompressor.setLink (on (PPC::compLink, true));
    mainCompressor.setLimiter (on (PPC::compAmokLimiter, true));

    // The input stage always gets a drive of 100; no parameter feeds it.
    inputStage.setDrive (100.0);

    filter.setModel (choiceIndex (PPC::filterModel, 0, 0, 3));
    filter.setHighCut (rawValue (PPC::filterHighCut, 22000.0f));
    filter.setLowCut (rawValue (PPC::filterLowCut, 15.0f));
    filter.setSharp (isOn (PPC::filterSharp));
    filter.setPreTX (isOn (PPC::filterPreTx));
    filter.setEnabled (isOn (PPC::filterEnable));

    subCompressor.setModel (choiceIndex (PPC::subModel, 0, 0, 3));
    subCompressor.setThreshold (rawValue (PPC::subThreshold, -7.5f));
    subCompressor.setCrossover (rawValue (PPC::subXover, 80.0f));
    subCompressor.setAttack (rawValue (PPC::subAttack, 50.0f));
    subCompressor.setRelease (rawValue (PPC::subRelease, 20.0f));
    subCompressor.setRatio (rawValue (PPC::subRatio, 3.0f));
    subCompressor.setSoft (isOn (PPC::subSoft));
    subCompressor.setPostCompressor (isOn (PPC::subPostComp));
    subCompressor.setEnabled (isOn (PPC::subEnable));

    // The choice goes through kHfCompModelMap, so the default choice 3 selects model 0.
    hfCompressor.setModel (kHfCompModelMap[choiceIndex (PPC::hfModel, 3, 0, 3)]);
    hfCompressor.setThreshold (rawValue (PPC::hfThreshold, -7.5f));
    hfCompressor.setCrossover (rawValue (PPC::hfXover, 6000.0f));
    hfCompressor.setAttack (rawValue (PPC::hfAttack, 5.0f));
    hfCompressor.setRelease (rawValue (PPC::hfRelease, 50.0f));
    hfCompressor.setRatio (rawValue (PPC::hfRatio, 4.0f));
    hfCompressor.setSoft (isOn (PPC::hfSoft));
    hfCompressor.setPostCompressor (isOn (PPC::hfPostComp));
    hfCompressor.setEnabled (isOn (PPC::hfEnable));

    // The soft clipper has two models, so its choice is clamped to 0..1.
    softClipper.setModel (choiceIndex (PPC::scModel, 1, 0, 1));
    softClipper.setThreshold (rawValue (PPC::scThreshold, -1.5f));
    softClipper.setCrossover (rawValue (PPC::scXover, 6000.0f));
    softClipper.setSoft (isOn (PPC::scSoft));
    softClipper.setPostCompressor (isOn (PPC::scPostComp));
    softClipper.setEnabled (isOn (PPC::scEnable));

    mainCompressor.setModel (kMainCompModelMap[choiceIndex (PPC::compModel, 1, 0, 3)]);
    mainCompressor.setThreshold (rawValue (PPC::compThreshold, -8.5f));
    mainCompressor.setCrossover (rawValue (PPC::compXover, 120.0f));
    mainCompressor.setAttack (rawValue (PPC::compAttack, 80.0f));
    mainCompressor.setRelease (rawValue (PPC::compRelease, 30.0f));
    mainCompressor.setRatio (rawValue (PPC::compRatio, 4.0f));
    mainCompressor.setSoft (isOn (PPC::compSoft));
    mainCompressor.setEnabled (isOn (PPC::compEnable));

    equaliser.setModel (kEqModelMap[choiceIndex (PPC::eqModel, 0, 0, 3)]);
    equaliser.setHighFrequency (rawValue (PPC::eqHiFreq, 5000.0f));
    equaliser.setMidFrequency (rawValue (PPC::eqMidFreq, 3150.0f));
    equaliser.setMidLowFrequency (rawValue (PPC::eqMidLowFreq, 630.0f));
    equaliser.setLowFrequency (rawValue (PPC::eqLowFreq, 100.0f));
    equaliser.setMidLowGain (rawValue (PPC::eqMidLowGain, 0.0f));
    equaliser.setSharp (isOn (PPC::eqSharp));
    equaliser.setPreCompressor (isOn (PPC::eqPreComp));
    equaliser.setEnabled (isOn (PPC::eqEnable));

    width.setMonoSum (rawValue (PPC::widthMonoSum, 75.0f));
    width.setEnabled (isOn (PPC::widthEnable));

    outputTransformer.setModel (choiceIndex (PPC::outputTxModel, 3, 0, 3));
    outputTransformer.setEnabled (on (PPC::outputTxEnable, true));
    outputTransformer.setTermination (choiceIndex (PPC::outputTermination, 0, 0, 2));

    const bool autoGain = on (PPC::outputAutoGain, false);
    filter.setAutoGain (autoGain);
    subCompressor.setAutoGain (autoGain);
    hfCompressor.setAutoGain (autoGain);
    mainCompressor.setAutoGain (autoGain);
    softClipper.setAutoGain (autoGain);
    equaliser.setAutoGain (autoGain);
    width.setAutoGain (autoGain);

    // runChain also calls pushMixedSettings once per host sample while the mix is moving; here it
    // sets the values for the current mix factor.
    pushMixedSettings (c);
    output.setOutputGain (rawValue (PPC::outputGain, 0.0f));
}

void Orvane7Processor::pushInputMixedSettings (double c)
{
    // Drive is scaled by the mix factor: with c = 0.5, a drive of 110 reaches the transformer as
    // 55.
    inputTransformer.setDrive (rawValue (PPC::inputTxDrive, 110.0f) * c);
}

void Orvane7Processor::pushMixedSettings (double c)
{
    subCompressor.setMakeup (rawValue (PPC::subMakeup, 1.2f) * c);
    // Parallel amounts are percentages, turned into fractions and then scaled: 90 with c = 1 gives
    // 0.9.
    subCompressor.setParallel (rawValue (PPC::subParallel, 90.0f) * 0.01 * c);
    hfCompressor.setMakeup (rawValue (PPC::hfMakeup, 0.5f) * c);
    hfCompressor.setParallel (rawValue (PPC::hfParallel, 90.0f) * 0.01 * c);
    softClipper.setMakeup (rawValue (PPC::scMakeup, 0.2f) * c);
    softClipper.setParallel (rawValue (PPC::scParallel, 80.0f) * 0.01 * c);
    mainCompressor.setMakeup (rawValue (PPC::compMakeup, 0.4f) * c);
    mainCompressor.setParallel (rawValue (PPC::compParallel, 90.0f) * 0.01 * c);
    equaliser.setHighGain (rawValue (PPC::eqHiGain, 0.7f) * c);
    equaliser.setMidGain (rawValue (PPC::eqMidGain, -0.2f) * c);
    equaliser.setLowGain (rawValue (PPC::eqLowGain, 0.3f) * c);
    width.setWidth (rawValue (PPC::widthWidth, 10.0f) * c);
    width.setSpace (rawValue (PPC::widthSpace, 10.0f) * c);
    outputTransformer.setDrive (rawValue (PPC::outputTxDrive, 120.0f) * c);
    output.setTrimForMix (c);
}

void Orvane7Processor::followChainChanges (bool immediately)
{
    const int circuit = choiceIndex (PPC::inputCircuit, 0, 0, 2);
    // A change is made at once during pre-roll, when the caller asks for it, or when no circuit
    // has been applied yet. Otherwise transitions takes it, and applyReadyChanges applies it once
    // transitions reports it ready.
    if (circuit != appliedCircuit)
    {
        if (immediately || appliedCircuit < 0)
            applyCircuit (circuit);
        else
            transitions.startCircuitChange();
    }

    const int trueRail = choiceIndex (PPC::inputTrueRail, 2, 0, 2);
    // The TrueRail class goes to the unit on every push, even while the tolerance change itself
    // waits; applyTolerance reads it again when applied.
    unit.setTrueRail (trueRail);
    const int age = choiceIndex (PPC::outputAge, 1, 0, 3);
    // A pending restored seed forces a tolerance change even when the TrueRail class and the age
    // are unchanged.
    if (trueRail != appliedTrueRail || age != appliedAge || seedRestorePending.load())
    {
        if (immediately || appliedTrueRail < 0)
            applyTolerance();
        else
            transitions.startToleranceChange();
    }
}

void Orvane7Processor::applyReadyChanges()
{
    // The circuit choice is read again at the moment of applying, so the latest choice wins if it
    // moved during the transition.
    if (transitions.takeReadyCircuitChange())
        applyCircuit (choiceIndex (PPC::inputCircuit, 0, 0, 2));
    if (transitions.takeReadyToleranceChange())
        applyTolerance();
}

void Orvane7Processor::applyTolerance()
{
    // exchange clears the flag as it reads it, so a restored seed is applied only once.
    if (seedRestorePending.exchange (false))
        unit.setSeed (restoredSeed.load());
    unit.setTrueRail (choiceIndex (PPC::inputTrueRail, 2, 0, 2));
    applyUnit();
    appliedTrueRail = unit.trueRail();
    appliedAge = choiceIndex (PPC::outputAge, 1, 0, 3);
}

void Orvane7Processor::applyCircuit (int circuit)
{
    supply.setCircuit (circuit);
    crosstalk.setCircuit (circuit);
    inputStage.setCircuit (circuit);
    inputTransformer.setInputCircuit (circuit);
    outputTransformer.setInputCircuit (circuit);
    appliedCircuit = circuit;
}

void Orvane7Processor::applyUnit()
{
    const int age = choiceIndex (PPC::outputAge, 1, 0, 3);
    const auto seed = unit.seed();
    // The amount is the unit's amount scaled by the first entry of the age row. Every stage gets
    // the same seed and amount.
    const double amount = unit.amount() * circuits::UnitVariation::ageRow (age)[0];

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

    appliedTrueRail = unit.trueRail();
    appliedAge = age;
    applyAge (age);
}

void Orvane7Processor::applyAge (int ageIndex)
{
    // An out-of-range age is clamped to the table's rows. The entries of the row are handed to the
    // stages by fixed position.
    const int row = juce::jlimit (0, circuits::UnitVariation::kNumAges - 1, ageIndex);
    const auto& e = circuits::UnitVariation::ageRow (row);

    supply.setRippleScale (e[2]);
    crosstalk.setAge (e[4]);
    inputStage.setAge (e[10], e[11], e[1], e[3], e[5]);
    subCompressor.setAge (e[3], e[12], e[13], e[14]);
    hfCompressor.setAge (e[3], e[12], e[13], e[14]);
    mainCompressor.setAge (e[3], e[12], e[13], e[14]);
    width.setNoiseGain (e[3]);

    appliedAge = row;
    applyThermalAgeing();
}

void Orvane7Processor::applyThermalAgeing()
{
    // Before any age was applied the neutral row stands in.
    const int row = appliedAge >= 0 ? appliedAge : 1;
    // The ageing combines the age row with the current warm-up and heat. endControlPeriod calls
    // this after each period in which the chain ran, so the transformer cores follow the heat.
    const auto ageing = circuits::UnitVariation::coreAgeing (row, thermalDrift.warmUp(), thermalDrift.heat());

    for (auto* transformer : { &inputTransformer, &outputTransformer })
        for (int channel = 0; channel < 2; ++channel)
            transformer->core (channel).setAgeing (ageing[0], ageing[1], ageing[2], ageing[3]);
}

void Orvane7Processor::applyOversamplingFactor (int index)
{
    // The index is log2 of the factor: index 2 at 44.1 kHz runs the stages at 176.4 kHz.
    const double fo = sampleRate * static_cast<double> (1 << index);
    const int substeps = circuits::TransformerModel::substepsFor (index);

    inputTransformer.prepare (fo, substeps);
    outputTransformer.prepare (fo, substeps);
    inputTransformer.reset();
    outputTransformer.reset();

    // The input stage keeps its internal oversampler, re-validated for the new rate.
    inputStage.prepare (fo, std::max (1, 16 * maximumBlockLength));
    inputStage.setLatencyGranularity (1 << index);
    // Counted in oversampled samples: kControlPeriod host samples times the factor.
    inputStage.setControlPeriod (kControlPeriod << index);
    inputStage.setInternalOversampling (kInputStageInternalIndex);
    inputStage.reset();

    filter.prepare (fo);
    subCompressor.prepare (fo);
    hfCompressor.prepare (fo);
    mainCompressor.prepare (fo);
    softClipper.prepare (fo);
    equaliser.prepare (fo);
    width.prepare (fo);

    supply.prepare (fo);
    crosstalk.prepare (fo);
    thermalDrift.prepare (fo);

    output.setProcessingRate (fo);
    currentOversampling = index;
}

int Orvane7Processor::latencyFor (int oversamplingIndex, bool masterOn)
{
    // Returns 0 when the master is off or the index is invalid. For index 2 (factor 4), the result
    // is the oversampler's latency plus the input stage's latency divided by 4 with integer
    // division, all in host samples.
    if (! masterOn || ! OversamplerBank::isValidIndex (oversamplingIndex))
        return 0;
    // The input stage pads its delay to a whole number of host samples.
    const int factor = 1 << oversamplingIndex;
    return OversamplerBank::latencyFor (oversamplingIndex) + circuits::InputStage::latencyFor (kInputStageInternalIndex, factor) / factor;
}

int Orvane7Processor::settingsLatency() const
{
    // Latency from the settings alone, used for reporting. It can differ from computeLatency while
    // an oversampling change is still pending.
    return latencyFor (oversamplingIndexFor (rawValue (PPC::outputOversampling, 1.0f)), isOn (PPC::inputEnable));
}

int Orvane7Processor::computeLatency() const
{
    if (! isOn (PPC::inputEnable))
        return 0;
    // Before prepare, or with no valid current factor, the figure comes from the settings formula
    // for the current index.
    if (! prepared || ! OversamplerBank::isValidIndex (currentOversampling))
        return latencyFor (currentOversampling, true);

    // The input stage's delay is a whole number of its own samples per host sample.
    const int factor = 1 << currentOversampling;
    // When prepared, the result is the oversampler's own latency, rounded, plus the input stage's
    // actual delay converted to host samples.
    return static_cast<int> (std::lround (oversamplers.latencySamples (currentOversampling))) + inputStage.latency() / factor;
}

void Orvane7Processor::publishLatency()
{
    const int latency = settingsLatency();
    // reportedLatency is the delay the bypass paths use. It is stored even when the host's figure
    // does not change.
    reportedLatency.store (latency);
    // The host is told only on a change, so each timer tick does not send the same figure again.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

//============================================================================== lifecycle

void Orvane7Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    debugLog().logStartup (
                     "prepareToPlay sampleRate=" + juce::String (newSampleRate, 1) + " samplesPerBlock=" + juce::String (samplesPerBlock)
                         + " inputs=" + juce::String (getTotalNumInputChannels()) + " outputs=" + juce::String (getTotalNumOutputChannels()));

    juce::ScopedNoDenormals noDenormals;
    // processAudio and processBypassed clear their output while prepared is false, so no block
    // runs stages that are part way through being set up.
    prepared = false;

    // Mono when there are fewer than two inputs; isBusesLayoutSupported allows only mono or
    // stereo.
    mono = getTotalNumInputChannels() < 2;
    // A non-positive rate from the host falls back to 48 kHz.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maximumBlockLength = std::max (1, samplesPerBlock);

    for (auto& meter : inputMeters)
        meter.prepare (sampleRate);
    for (auto& meter : outputMeters)
        meter.prepare (sampleRate);

    oversamplers.create (maximumBlockLength);

    // The same choice-to-index mapping as oversamplingIndexFor. rawValue has already replaced a
    // non-finite choice with the parameter's default.
    const int index = clampValue (static_cast<int> (std::lround (rawValue (PPC::outputOversampling, 0.0f))) + 1, 1, 4);
    currentOversampling = index;
    // The request equals the current index, so beginControlPeriod starts no oversampling change
    // until the choice moves or a restore asks for a re-prepare.
    requestedOversampling = index;
    const double fo = sampleRate * static_cast<double> (1 << index);
    const int substeps = circuits::TransformerModel::substepsFor (index);

    inputTransformer.setRole (0);
    outputTransformer.setRole (1);
    inputTransformer.prepare (fo, substeps);
    outputTransformer.prepare (fo, substeps);
    inputStage.prepare (fo, std::max (1, maximumBlockLength * 16));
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
    inputStage.setLatencyGranularity (1 << index);
    inputStage.setControlPeriod (kControlPeriod << index);
    inputStage.setInternalOversampling (kInputStageInternalIndex);
    inputStage.reset();

    const int trueRail = choiceIndex (PPC::inputTrueRail, 2, 0, 2);
    // A seed restored while the processor was prepared is taken now, before applyUnit hands it to
    // the stages.
    if (seedRestorePending.exchange (false))
        unit.setSeed (restoredSeed.load());
    unit.setTrueRail (trueRail);
    inputStage.setTrueRail (trueRail);
    applyUnit();
    appliedTrueRail = unit.trueRail();
    appliedAge = choiceIndex (PPC::outputAge, 1, 0, 3);

    // Every stage points at the one supply member of this processor, so the pointers stay valid as
    // long as the processor does.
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

    publishLatency();

    // The input gain ramps over 20 ms, which is 960 samples at 48 kHz. Its current value and
    // target both start at the parameter's gain.
    inputGain.setLength (static_cast<int> (std::floor (0.02 * sampleRate)));
    inputGain.setCurrentAndTarget (circuits::dbToGain (rawValue (PPC::inputGain, 0.0f)));
    output.prepare (sampleRate, fo, rawValue (PPC::outputParallelMix, 100.0f), rawValue (PPC::outputGain, 0.0f));

    dryRing.prepare (maximumBlockLength);
    transitions.prepare (sampleRate);
    reprepareRequested = false;
    masterFade.prepare (sampleRate);
    masterFade.reset (isOn (PPC::inputEnable));
    jumpFade.prepare (sampleRate);
    // The reset fade is 1.5 ms out and 300 ms in: 72 and 14400 samples at 48 kHz.
    resetFade.prepare (samplesFor (kResetFadeOutSeconds, sampleRate), samplesFor (kResetFadeInSeconds, sampleRate));
    // The preset fade-out is capped at 8 samples, because 1.5 ms at 48 kHz would be 72. The
    // fade-in is 40 ms, 1920 samples at 48 kHz.
    presetFade.prepare (std::min (samplesFor (kPresetFadeOutSeconds, sampleRate), kPresetFadeOutMaximumSamples),
                        samplesFor (kPresetFadeInSeconds, sampleRate));
    startupLimiter.prepare (sampleRate);
    bypassFade.prepare (sampleRate);
    // Each scratch vector holds one oversampled piece: the host block length times 16, the largest
    // factor.
    const auto scratchSize = static_cast<size_t> (maximumBlockLength) * 16;
    for (auto* v : { &scratchLoad, &scratchLoadDifference, &scratchMagLeft, &scratchMagRight, &workLeft, &workRight })
        v->assign (scratchSize, 0.0);
    mixTrack.assign (static_cast<size_t> (maximumBlockLength), 1.0);
    preRollBuffer.setSize (2, maximumBlockLength, false, true, false);

    controlPhase = 0;
    periodSumSquares = 0.0;
    // Matches the master fade's starting state, so a first piece that does not begin a period
    // still runs the chain correctly.
    chainRunsThisPeriod = masterFade.isApplied();

    // prepared must be true before the pre-roll, because processAudio would otherwise clear
    // instead of processing. The limiter is armed only afterwards, so the pre-roll never feeds its
    // input measurement.
    prepared = true;
    runPreRoll();
    startupLimiter.arm();
}

void Orvane7Processor::runPreRoll()
{
    juce::ScopedNoDenormals noDenormals;
    preRollRunning = true;

    // About a second, in whole control periods so that the stream that follows starts
    // one; the same whatever block size the host prepared.
    const int total = (static_cast<int> (std::lround (sampleRate)) + kControlPeriod - 1) / kControlPeriod * kControlPeriod;
    juce::MidiBuffer midi;
    for (int done = 0; done < total;)
    {
        const int n = std::min (maximumBlockLength, total - done);
        preRollBuffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = preRollBuffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                d[i] = ((done + i) & 1) == 0 ? -1e-15 : 1e-15;
        }
        // preRollRunning makes followHostPosition return early and beginControlPeriod skip the
        // reset and preset fades. pushParameters then applies chain changes at once instead of
        // through transitions.
        processAudio (preRollBuffer);
        done += n;
    }

    preRollRunning = false;
    // Any position jumpFade held is dropped, so the first real block's host position is not
    // compared with an earlier one.
    jumpFade.forgetPosition();
    metering.reset();
    // The meters start from rest, with the running and stereo flags matching what the pre-roll
    // left.
    metering.running = masterFade.isApplied();
    metering.stereo = ! mono;
}

void Orvane7Processor::releaseResources()
{
    // Until prepareToPlay runs again, every block clears its output.
    prepared = false;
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
    for (auto& meter : inputMeters)
        meter.reset();
    for (auto& meter : outputMeters)
        meter.reset();
    metering.reset();
    jumpFade.clear();
}

//============================================================================== audio

void Orvane7Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A non-empty normal block tells the bypass fade that the host bypass is off. Empty flush
    // blocks leave the fade's state alone.
    if (buffer.getNumSamples() > 0)
        bypassFade.beginBlock (false);
    processAudio (buffer);
}

void Orvane7Processor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumSamples() > 0)
        bypassFade.beginBlock (false);
    processAudio (buffer);
}

void Orvane7Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { processBypassed (buffer); }
void Orvane7Processor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { processBypassed (buffer); }

template <typename T>
void Orvane7Processor::processBypassed (juce::AudioBuffer<T>& buffer)
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return;
    if (! prepared)
    {
        buffer.clear();
        return;
    }

    // Until the crossfade has reached the input, the chain runs and is faded out.
    bypassFade.beginBlock (true);
    // Once the fade has fully reached bypass, the input is passed through delayed by the reported
    // latency, and the meters fall.
    if (bypassFade.chainRuns())
        processAudio (buffer);
    else
        passDelayedInput (buffer);
}

void Orvane7Processor::dropMetersToFloor (int numSamples)
{
    // Nothing is processed: the needles fall as they would with silence, the peaks and
    // the reductions show nothing.
    for (int i = 0; i < numSamples; ++i)
        for (auto* meters : { inputMeters, outputMeters })
        {
            // Both meter pairs are fed one zero per sample, so over the block they fall exactly as
            // they would over n silent samples.
            meters[0].processSample (0.0);
            meters[1].processSample (0.0);
        }
    metering.inputVu = static_cast<float> (std::max (inputMeters[0].getLevelDb(), inputMeters[1].getLevelDb()));
    metering.outputVu = static_cast<float> (std::max (outputMeters[0].getLevelDb(), outputMeters[1].getLevelDb()));
    metering.inputPeakLeft = metering.inputPeakRight = metering.outputPeakLeft = metering.outputPeakRight = -120.0f;
    metering.correlation = -2.0f;
    for (auto& stage : metering.gainReduction)
        for (auto& value : stage)
            value = 0.0f;
    for (auto& level : metering.stageLevels)
        level = -120.0f;
}

template <typename T>
void Orvane7Processor::passDelayedInput (juce::AudioBuffer<T>& buffer)
{
    const int n = buffer.getNumSamples();
    dropMetersToFloor (n);

    // A non-finite input is silenced here as on the processed path.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
            {
                // One non-finite sample on any channel silences the whole block.
                buffer.clear();
                return;
            }
    }

    // Bypass keeps the reported latency so that switching it never shifts the track.
    const int delay = std::min (reportedLatency.load (std::memory_order_relaxed), dryRing.size() - 1);
    const int numIn = getTotalNumInputChannels();
    // The ring is written in chunks no longer than maximumBlockLength, the length dryRing.prepare
    // was given. Each chunk is written before its delayed samples are read back.
    for (int start = 0; start < n; start += maximumBlockLength)
    {
        const int len = std::min (maximumBlockLength, n - start);
        auto* left = buffer.getWritePointer (0, start);
        // A mono input leaves right null. Output channels beyond the inputs are cleared after the
        // loop.
        auto* right = numIn > 1 && buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr;
        dryRing.write (left, right, len);
        for (int i = 0; i < len; ++i)
        {
            left[i] = static_cast<T> (dryRing.left (i, delay));
            if (right != nullptr)
                right[i] = static_cast<T> (dryRing.right (i, delay));
        }
    }
    for (int ch = numIn; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);
}

template <typename T>
void Orvane7Processor::processAudio (juce::AudioBuffer<T>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // Hosts send empty blocks to flush parameters; they must not touch any state.
    if (n == 0)
        return;

    if (! prepared)
    {
        buffer.clear();
        return;
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
            {
                // A buffer already marked as cleared is not cleared a second time.
                if (! buffer.hasBeenCleared())
                    buffer.clear();
                return;
            }
    }

    // The host position is checked once per host block, before the block is split into pieces.
    followHostPosition (n);
    for (int start = 0; start < n;)
    {
        // Each piece ends at the block's end, at maximumBlockLength, or at the end of the current
        // control period, whichever comes first. If the period were 64 with the phase at 60, a
        // 512-sample block would start with a 4-sample piece.
        const int piece = std::min ({ n - start, maximumBlockLength, kControlPeriod - controlPhase });
        processPiece (buffer, start, piece);
        start += piece;
    }
}

template <typename T>
void Orvane7Processor::processPiece (juce::AudioBuffer<T>& hostBuffer, int startSample, int numSamples)
{
    const int totalChannels = hostBuffer.getNumChannels();
    // A view on the host's channels starting at startSample; writes go straight into the host
    // buffer.
    juce::AudioBuffer<T> buffer (hostBuffer.getArrayOfWritePointers(), totalChannels, startSample, numSamples);

    const int numIn = std::min (getTotalNumInputChannels(), totalChannels);
    const int numChannels = std::min (numIn, 2);
    const bool isMono = numChannels < 2;
    const int n = numSamples;

    // Output-only channels are silenced, and at most the first two input channels are processed.
    for (int ch = numIn; ch < totalChannels; ++ch)
        buffer.clear (ch, 0, n);
    if (numChannels == 0)
        return;

    T* left = buffer.getWritePointer (0);
    T* right = isMono ? nullptr : buffer.getWritePointer (1);

    // The dry ring gets the input before any gain or processing; the bypass, master and transition
    // crossfades all read from it.
    dryRing.write (left, right, n);
    const bool periodStarts = controlPhase == 0;
    if (periodStarts)
        beginControlPeriod();
    if (startupLimiter.isArmed())
        startupLimiter.measureInput (left, right, n);

    const int latency = computeLatency();
    // Fixed at the period's start, so a master change in the middle of a period takes effect at
    // the next one.
    const bool running = chainRunsThisPeriod;
    metering.stereo = ! isMono;

    const auto feedMeters = [&] (circuits::VuMeter* meters, std::atomic<float>& peakLeft, std::atomic<float>& peakRight, bool monoRightIsLeft) {
        double peakL = 0.0, peakR = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double l = left[i];
            const double r = isMono ? l : static_cast<double> (right[i]);
            meters[0].processSample (l);
            meters[1].processSample (r);
            peakL = std::max (peakL, std::abs (l));
            peakR = std::max (peakR, std::abs (r));
        }
        peakLeft = peakToDb (peakL);
        // For a mono input, the right peak shows -120 dB, except on the output meters while the
        // chain runs, where it repeats the left peak.
        peakRight = isMono ? (monoRightIsLeft ? peakToDb (peakL) : -120.0f) : peakToDb (peakR);
    };

    if (running)
    {
        // Input gain, ramped per sample so that the ramp does not depend on the blocks.
        if (periodStarts)
            inputGain.setTarget (circuits::dbToGain (rawValue (PPC::inputGain, 0.0f)));
        if (inputGain.isRamping())
        {
            for (int i = 0; i < n; ++i)
            {
                const double g = inputGain.next();
                left[i] = static_cast<T> (left[i] * g);
                if (right != nullptr)
                    right[i] = static_cast<T> (right[i] * g);
            }
        }
        else if (std::abs (inputGain.getCurrent() - 1.0) > 1e-9)
        {
            const double g = inputGain.getCurrent();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* d = buffer.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                    d[i] = static_cast<T> (d[i] * g);
            }
        }

        // Energy is summed after the input gain, with a mono input counting left twice;
        // endControlPeriod feeds this sum to the thermal model.
        for (int i = 0; i < n; ++i)
        {
            const double l = left[i];
            const double r = isMono ? l : static_cast<double> (right[i]);
            periodSumSquares += l * l + r * r;
        }
        feedMeters (inputMeters, metering.inputPeakLeft, metering.inputPeakRight, false);

        // Parameters are pushed once per control period, after the input gain and meters. During
        // pre-roll the push applies chain changes at once.
        if (periodStarts)
            pushParameters (preRollRunning);

        // A moving parallel mix is smoothed per host sample; the chain hands each value
        // to the stages at its own sample.
        const bool mixMoving = output.isMixMoving();
        // mixTrack gets one mix value per host sample of this piece. runChain reads it at each
        // host-sample boundary of the oversampled block.
        if (mixMoving)
            for (int i = 0; i < n; ++i)
                mixTrack[static_cast<size_t> (i)] = output.advanceMix();

        juce::dsp::AudioBlock<T> hostBlock (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels), static_cast<size_t> (n));
        // Without a ready oversampler or a valid index, the chain runs at the host rate, with a
        // factor log2 of 0.
        if (oversamplers.isReady() && OversamplerBank::isValidIndex (currentOversampling))
        {
            auto& os = oversamplers.get<T> (currentOversampling);
            auto upsampled = os.processSamplesUp (hostBlock);
            runChain (upsampled, numChannels, currentOversampling, mixMoving ? mixTrack.data() : nullptr);
            os.processSamplesDown (hostBlock);
        }
        else
        {
            runChain (hostBlock, numChannels, 0, mixMoving ? mixTrack.data() : nullptr);
        }

        // While a change is made, the listener hears the latency-aligned input at the
        // output gain.
        if (! transitions.isIdle())
            transitions.crossfade (left, right, n, dryRing, std::min (dryRing.size() - 1, latency), output.outputGain());

        feedMeters (outputMeters, metering.outputPeakLeft, metering.outputPeakRight, true);

        // Columns are the combined, left and right reductions. Each is stored as a positive
        // magnitude in dB.
        const double reductions[4][3] = {
            { subCompressor.gainReductionDb(), subCompressor.gainReductionLeftDb(), subCompressor.gainReductionRightDb() },
            { hfCompressor.gainReductionDb(), hfCompressor.gainReductionLeftDb(), hfCompressor.gainReductionRightDb() },
            { softClipper.gainReductionDb(), softClipper.gainReductionLeftDb(), softClipper.gainReductionRightDb() },
            { mainCompressor.gainReductionDb(), mainCompressor.gainReductionLeftDb(), mainCompressor.gainReductionRightDb() },
        };
        for (int s = 0; s < 4; ++s)
            for (int v = 0; v < 3; ++v)
                metering.gainReduction[s][v] = static_cast<float> (std::abs (reductions[s][v]));
    }
    else
    {
        // With the chain off, the input meters still run and the reductions read zero. The output
        // meters are fed after the fades below.
        feedMeters (inputMeters, metering.inputPeakLeft, metering.inputPeakRight, false);
        for (auto& stage : metering.gainReduction)
            for (auto& value : stage)
                value = 0.0f;
    }

    // Protective fades, the master switch crossfade and the start-up limiter, in place.
    jumpFade.process (left, right, n);
    resetFade.process (left, right, n);
    presetFade.process (left, right, n);
    masterFade.process (left, right, n, dryRing);
    // The limiter acts only on real blocks with the master on. While armed, it measured this
    // piece's input before processing.
    if (startupLimiter.isArmed() && ! preRollRunning && isOn (PPC::inputEnable))
        startupLimiter.process (left, right, n);
    // The bypass fade runs only while it is not fully active. It mixes in the input delayed by the
    // reported latency, as passDelayedInput does.
    if (! bypassFade.isActive())
        bypassFade.process (left, right, n, dryRing, std::min (reportedLatency.load (std::memory_order_relaxed), dryRing.size() - 1));

    if (! running)
        feedMeters (outputMeters, metering.outputPeakLeft, metering.outputPeakRight, false);
    metering.running = masterFade.isApplied();

    // Correlation of the final output.
    if (isMono)
    {
        metering.correlation = -2.0f;
    }
    else
    {
        double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double l = left[i], r = right[i];
            sumLR += l * r;
            sumLL += l * l;
            sumRR += r * r;
        }
        const double norm = std::sqrt (sumLL * sumRR);
        float correlation;
        // Correlation is -2 when the RMS over both channels is below 1e-6 (-120 dB), and 1 when
        // one channel is so quiet that the norm vanishes. Otherwise it is sumLR / sqrt(sumLL *
        // sumRR), clamped to -1..1: identical channels give 1, and inverted channels give -1.
        if (std::sqrt ((sumLL + sumRR) * 0.5 / n) < 1e-6)
            correlation = -2.0f;
        else if (norm <= 1e-18)
            correlation = 1.0f;
        else
            correlation = static_cast<float> (clampValue (sumLR / norm, -1.0, 1.0));
        metering.correlation = correlation;
    }

    metering.inputVu = static_cast<float> (std::max (inputMeters[0].getLevelDb(), inputMeters[1].getLevelDb()));
    metering.outputVu = static_cast<float> (std::max (outputMeters[0].getLevelDb(), outputMeters[1].getLevelDb()));

    // Pieces never cross a period, so the phase reaches kControlPeriod exactly and never passes
    // it.
    controlPhase += n;
    if (controlPhase == kControlPeriod)
    {
        endControlPeriod();
        controlPhase = 0;
    }
}

void Orvane7Processor::followHostPosition (int numSamples)
{
    if (preRollRunning)
        return;
    // Whole host blocks: how far a position may move between blocks is judged against
    // the host's block length, not against the pieces the chain runs.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto samples = position->getTimeInSamples())
                jumpFade.checkPosition (*samples, numSamples);
}

void Orvane7Processor::beginControlPeriod()
{
    // Pre-roll periods do not advance the reset and preset fades, so a fade requested before
    // prepare is still pending afterwards.
    if (! preRollRunning)
    {
        resetFade.beginBlock();
        presetFade.beginBlock();
    }

    const bool chainRuns = masterFade.isApplied();
    // transitions can hand back an oversampling index whose change is ready. The bank and every
    // stage are rebuilt for it here, between pieces.
    const int index = transitions.beginBlock (chainRuns, preRollRunning, oversamplers.isReady());
    if (OversamplerBank::isValidIndex (index))
    {
        oversamplers.reset (index);
        applyOversamplingFactor (index);
    }

    // A new oversampling change starts only when no other transition is running.
    // reprepareRequested, set by a state restore, forces one even at the same factor, and the flag
    // clears only if the change starts.
    if (! preRollRunning && oversamplers.isReady() && transitions.isIdle())
    {
        const int requested = requestedOversampling.load();
        if (OversamplerBank::isValidIndex (requested) && (requested != currentOversampling || reprepareRequested.load()))
            if (transitions.startOversamplingChange (requested))
                reprepareRequested = false;
    }

    // Nobody hears a chain that is off: its changes are made at once.
    if (! chainRuns && ! preRollRunning)
        followChainChanges (true);
    applyReadyChanges();

    masterFade.beginBlock (isOn (PPC::inputEnable));
    // A switch that turns over inside a period takes the chain on or off at the next.
    chainRunsThisPeriod = masterFade.isApplied();

    // The input transformer runs ahead of the supply over each piece: it takes the
    // rails as they stand at the period's start.
    inputTransformer.takeRails();
}

void Orvane7Processor::endControlPeriod()
{
    // The heat follows the energy that went in over the whole period.
    if (chainRunsThisPeriod)
    {
        // The period length in oversampled samples, so the thermal model advances at the chain's
        // rate.
        const int m = kControlPeriod << currentOversampling;
        thermalDrift.advance (m);
        // periodSumSquares holds both channels over kControlPeriod host samples, so 0.5 /
        // kControlPeriod turns it into mean power per channel per sample.
        thermalDrift.feed (0.5 / kControlPeriod * periodSumSquares, m);
        applyThermalAgeing();
    }
    periodSumSquares = 0.0;
}

template <typename T>
void Orvane7Processor::runChain (juce::dsp::AudioBlock<T>& block, int numChannels, int factorLog2, const double* mixPerHostSample)
{
    // The samples of the oversampled block that start a host sample.
    const int hostSampleMask = (1 << factorLog2) - 1;

    const int m = static_cast<int> (block.getNumSamples());
    T* left = block.getChannelPointer (0);
    T* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    // Nine peak slots, indexed by the stage level constants. Each stage's input peak is recorded
    // before the stage runs.
    double levels[9] {};
    const auto record = [&levels] (int stage, double l, double r) {
        levels[stage] = std::max (levels[stage], std::max (std::abs (l), std::abs (r)));
    };

    // First pass: filter (when placed before it) and the input transformer.
    const bool filterFirst = filter.isPreTX();
    for (int i = 0; i < m; ++i)
    {
        if (mixPerHostSample != nullptr && (i & hostSampleMask) == 0)
            pushInputMixedSettings (mixPerHostSample[i >> factorLog2]);
        double l = left[i];
        // A mono block runs with right equal to left, but only left is written back.
        double r = right != nullptr ? static_cast<double> (right[i]) : l;
        if (filterFirst)
        {
            record (filterLevel, l, r);
            filter.processSample (l, r);
        }
        record (inputTxLevel, l, r);
        inputTransformer.processSample (l, r);
        const auto si = static_cast<size_t> (i);
        scratchLoad[si] = inputTransformer.lastLoad();
        scratchLoadDifference[si] = inputTransformer.lastLoadDifference();
        scratchMagLeft[si] = inputTransformer.magnetisation (0);
        scratchMagRight[si] = inputTransformer.magnetisation (1);
        workLeft[si] = l;
        workRight[si] = r;
    }

    // Processes the transformer's output in place. loadAt and signedLoadAt below read the
    // per-sample load from this call.
    inputStage.processBlock (workLeft.data(), workRight.data(), m);

    for (int i = 0; i < m; ++i)
    {
        const auto si = static_cast<size_t> (i);
        if (mixPerHostSample != nullptr && (i & hostSampleMask) == 0)
            pushMixedSettings (mixPerHostSample[i >> factorLog2]);
        double l = workLeft[si];
        double r = workRight[si];

        if (! filterFirst)
        {
            record (filterLevel, l, r);
            filter.processSample (l, r);
        }

        // Stages switched to post run after the main compressor and the equaliser, in the same
        // sub, hf, clipper order.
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

        // The equaliser's own switch places it before or after the main compressor.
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
        // The output transformer's field bias follows the input transformer's magnetisation at the
        // same sample, scaled by 1e-4.
        outputTransformer.core (0).setFieldBias (1e-4 * scratchMagLeft[si]);
        outputTransformer.core (1).setFieldBias (1e-4 * scratchMagRight[si]);
        outputTransformer.processSample (l, r);

        // The output stage gets the combined load of the input transformer and the input stage for
        // this sample, along with the supply and crosstalk models.
        output.processSample (l, r, supply, crosstalk,
                              scratchLoad[si] + inputStage.loadAt (i),
                              scratchLoadDifference[si] + inputStage.signedLoadAt (i));

        left[i] = static_cast<T> (l);
        if (right != nullptr)
            right[i] = static_cast<T> (r);
    }

    // Each stage level is the peak of that stage's input over this piece, in dB.
    for (int s = 0; s < 9; ++s)
        metering.stageLevels[s] = peakToDb (levels[s]);
}

//============================================================================== programs and state

int Orvane7Processor::getNumPrograms()
{
    // At least one program is reported, even when the list is empty.
    return std::max (1, static_cast<int> (presets::programList().size()));
}

const juce::String Orvane7Processor::getProgramName (int index)
{
    const auto& programs = presets::programList();
    // An index outside the list gives an empty name.
    return juce::isPositiveAndBelow (index, static_cast<int> (programs.size())) ? programs[static_cast<size_t> (index)].name : juce::String();
}

void Orvane7Processor::setCurrentProgram (int index)
{
    const auto& programs = presets::programList();
    // An index outside the list is ignored.
    if (! juce::isPositiveAndBelow (index, static_cast<int> (programs.size())))
        return;

    // Loading a program reads files and replaces the whole parameter state: never on
    // the audio thread. Parked, it is applied on the message thread's next tick.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The same host change may also reach the message thread (a VST3 controller);
        // a program already applied there is not loaded a second time.
        if (index != currentProgram.load())
            parkedProgram.store (index);
        return;
    }

    // currentProgram is set before the load, so an audio-thread request for the same index during
    // the load is not parked.
    currentProgram = index;
    // The load's fade request also drops a parked program change: this one supersedes it.
    sounds.loadProgram (index);
    debugLog().logStartup ("applied factory preset " + juce::String (index) + ": " + programs[static_cast<size_t> (index)].name);
}

void Orvane7Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    // Session children are removed from the copy, and session.writeTo then adds its own. The live
    // state tree is not touched.
    presets::removeSessionChildren (state);

    state.setProperty (pluginstate::kSeedAttribute, pluginstate::seedToText (instanceSeed.load()), nullptr);
    // Empty text means nothing is remembered, so the attribute is removed rather than carried over
    // from an earlier state.
    if (const auto saved = interlock.savedStagesText(); saved.isNotEmpty())
        state.setProperty (pluginstate::kSavedStagesAttribute, saved, nullptr);
    else
        state.removeProperty (pluginstate::kSavedStagesAttribute, nullptr);
    session.writeTo (state);

    pluginstate::writeBlock (state, destData);
}

void Orvane7Processor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String whyRefused;
    auto state = pluginstate::readBlock (data, sizeInBytes, &whyRefused);
    // An unreadable or refused block changes nothing, not even a parked program.
    if (! state.isValid())
    {
        debugLog().logError ("state not restored, the settings stay as they were: " + whyRefused);
        return;
    }

    // A program change still waiting to be applied was made before this restore.
    parkedProgram.store (-1);

    // The fade is asked for before anything restored can reach the audio thread, so
    // that no block plays the new settings at full level before it fades out.
    if (prepared)
        resetFade.request();

    if (state.hasProperty (pluginstate::kSeedAttribute))
    {
        const auto seed = pluginstate::seedFromText (state.getProperty (pluginstate::kSeedAttribute).toString());
        // A seed equal to the current one changes nothing.
        if (seed != 0 && seed != instanceSeed.load())
        {
            instanceSeed = seed;
            if (prepared)
            {
                // The stages take the restored tolerances at a silent point.
                restoredSeed = seed;
                seedRestorePending = true;
            }
            else
            {
                // Nothing runs: the seed goes straight in, replacing any older one still
                // waiting from a restore made while the processor was prepared.
                seedRestorePending = false;
                unit.setSeed (seed);
            }
        }
    }

    session.restoreEditorState (state);

    // The restored switches are the ones the user saved; the interlock leaves them.
    sounds.restoreParameters (state);
    // The remembered stages are set after the parameters, so anything the interlock did during the
    // parameter restore is replaced by the saved text. A missing attribute reads as empty text and
    // clears them.
    interlock.restoreSavedStages (state.getProperty (pluginstate::kSavedStagesAttribute).toString());

    session.restoreValuesAndFavourites (state);

    // Every stage is prepared again for the restored factor at a silent point; until
    // then the chain keeps its current factor. Only the audio thread changes that.
    requestedOversampling = oversamplingIndexFor (rawValue (PPC::outputOversampling, 0.0f));
    if (prepared)
        reprepareRequested = true;
    publishLatency();
}

void Orvane7Processor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The latency follows the oversampling choice and the master switch at once on the
    // message thread; a change on another thread reaches the host on the next tick.
    const bool changesLatency = parameterID == "output-oversampling" || parameterID == "input-enable";
    if (changesLatency && juce::MessageManager::existsAndIsCurrentThread())
        publishLatency();

    // The oversampling choice neither marks the preset modified nor reaches the interlock, and a
    // non-finite value leaves the request unchanged.
    if (parameterID == "output-oversampling")
    {
        if (std::isfinite (newValue))
            requestedOversampling = oversamplingIndexFor (newValue);
        return;
    }
    // Changes inside a suppression window do not mark the preset modified, but the interlock still
    // sees them.
    if (! insideSuppressionWindow())
        session.setPresetModified (true);
    interlock.switchChanged (parameterID, newValue);
}

void Orvane7Processor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only "value" properties count, and the oversampling entry is skipped, as in
    // parameterChanged.
    if (property != juce::Identifier ("value"))
        return;
    if (tree.getProperty ("id").toString() == "output-oversampling")
        return;
    if (! insideSuppressionWindow())
        session.setPresetModified (true);
}
} // namespace orvane

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host's entry point for a new instance; the caller owns the returned processor.
    return new orvane::Orvane7Processor();
}
