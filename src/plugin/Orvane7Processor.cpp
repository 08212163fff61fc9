#include "Orvane7Processor.h"

#include "support/DebugLog.h"
#include "session/PluginState.h"
#include "session/SuppressionWindow.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetTrees.h"

#include "gui/editor/OrvaneEditor.h"
#include "gui/skin/SkinCache.h"

namespace orvane
{

namespace
{
    constexpr int kLatencyNotifierIntervalMs = 33;
} // namespace

// Message-thread housekeeping: the interlock's parked switch changes, and the latency
// of settings that changed on another thread (host automation of the oversampling
// choice or the master switch).
class Orvane7Processor::LatencyNotifier : public juce::Timer
{
public:
    explicit LatencyNotifier (Orvane7Processor& p) : processor (p) {}

    void timerCallback() override
    {
        processor.serviceMessageThread();
        processor.publishLatency();
        processor.logRenderNotice();
    }

private:
    Orvane7Processor& processor;
};

Orvane7Processor::Orvane7Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      sound (*this, [this] { requestPresetFade(); })
{
    skinCache = gui::acquireSharedSkinCache();
    // The unit this instance is until a restored state names another.
    sound.setUnitSeed (engine.getUnitSeed());
    auto& parameters = sound.getParameters();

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
            if (id != "output-oversampling" && std::find_if (enableSwitchIds().begin(), enableSwitchIds().end(), [&] (const char* e) { return id == e; }) == enableSwitchIds().end())
                parameters.addParameterListener (id, this);
        }
    parameters.state.addListener (this);
    addListener (&gestureRelay);

    // A host may ask for the latency before it prepares the plug-in.
    publishLatency();
}

Orvane7Processor::~Orvane7Processor()
{
    latencyNotifier->stopTimer();
    latencyNotifier.reset();
    auto& parameters = sound.getParameters();
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.removeParameterListener (withId->paramID, this);
    parameters.state.removeListener (this);
    removeListener (&gestureRelay);
}

juce::AudioProcessorEditor* Orvane7Processor::createEditor()
{
    return new gui::OrvaneEditor (*this, sound.getParameters(), makeMeteringTaps(), makeSkinHooks(), makePreviousValueHooks(),
                                  makePresetBarHooks(), sound.getSwitcher(), skinCache.get());
}

//============================================================================== editor hooks

MeteringTaps Orvane7Processor::makeMeteringTaps()
{
    const auto* m = &engine.getMetering();
    const auto level = [m] (int stage) { return [m, stage] { return m->stageLevels[stage].load(); }; };
    const auto reduction = [m] (int stage, int which) { return [m, stage, which] { return m->gainReduction[stage][which].load(); }; };

    MeteringTaps taps;
    taps.inputVu = [m] { return m->inputVu.load(); };
    taps.outputVu = [m] { return m->outputVu.load(); };
    taps.inputPeak = [m] (int channel) { return channel == 0 ? m->inputPeakLeft.load() : m->inputPeakRight.load(); };
    taps.outputPeak = [m] (int channel) { return channel == 0 ? m->outputPeakLeft.load() : m->outputPeakRight.load(); };
    taps.correlation = [m] { return m->correlation.load(); };
    taps.subCompGainReduction = reduction (ChannelStrip::subStage, 0);
    taps.hfCompGainReduction = reduction (ChannelStrip::hfStage, 0);
    taps.softClipGainReduction = reduction (ChannelStrip::softClipStage, 0);
    taps.mainCompGainReduction = reduction (ChannelStrip::mainStage, 0);
    taps.subCompGainReductionLeft = reduction (ChannelStrip::subStage, 1);
    taps.subCompGainReductionRight = reduction (ChannelStrip::subStage, 2);
    taps.hfCompGainReductionLeft = reduction (ChannelStrip::hfStage, 1);
    taps.hfCompGainReductionRight = reduction (ChannelStrip::hfStage, 2);
    taps.softClipGainReductionLeft = reduction (ChannelStrip::softClipStage, 1);
    taps.softClipGainReductionRight = reduction (ChannelStrip::softClipStage, 2);
    taps.mainCompGainReductionLeft = reduction (ChannelStrip::mainStage, 1);
    taps.mainCompGainReductionRight = reduction (ChannelStrip::mainStage, 2);
    taps.isRunning = [m] { return m->running.load(); };
    taps.inputTransformerLevel = level (ChannelStrip::inputTxLevel);
    taps.filterLevel = level (ChannelStrip::filterLevel);
    taps.subCompLevel = level (ChannelStrip::subLevel);
    taps.hfCompLevel = level (ChannelStrip::hfLevel);
    taps.softClipLevel = level (ChannelStrip::softClipLevel);
    taps.mainCompLevel = level (ChannelStrip::mainLevel);
    taps.eqLevel = level (ChannelStrip::eqLevel);
    taps.widthLevel = level (ChannelStrip::widthLevel);
    taps.isStereo = [m] { return m->stereo.load(); };
    taps.outputTransformerLevel = level (ChannelStrip::outputTxLevel);
    return taps;
}

SkinHooks Orvane7Processor::makeSkinHooks()
{
    auto* s = &sound.getMemory();
    SkinHooks hooks;
    hooks.getSkin = [s] { return s->getSkin(); };
    hooks.setSkin = [s] (const juce::String& skin) { s->setSkin (skin); };
    hooks.getEditorWidth = [s] { return s->getEditorWidth(); };
    hooks.setEditorWidth = [s] (int newWidth) { s->setEditorWidth (newWidth); };
    hooks.getEditorWidthRevision = [s] { return s->getEditorWidthRevision(); };
    hooks.getRenderAt = [this] { return getRenderOversampling(); };
    hooks.setRenderAt = [this] (int index) { setRenderOversampling (index); };
    return hooks;
}

PreviousValueHooks Orvane7Processor::makePreviousValueHooks()
{
    auto* s = &sound.getMemory();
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
    hooks.watchChangeGestures = [this] (ChangeGestureRelay::Receiver receiver) { gestureRelay.setReceiver (std::move (receiver)); };
    return hooks;
}

void Orvane7Processor::requestPresetFade()
{
    // The preset that is about to load supersedes a program change still parked.
    parkedProgram.store (-1);
    engine.requestPresetFade();
    // The load that follows sets the switches as the preset has them; the stages the
    // interlock remembers are forgotten only if the load goes through.
    sound.getInterlock().muteUntilServiced();
}

void Orvane7Processor::serviceMessageThread()
{
    if (const int program = parkedProgram.exchange (-1); program >= 0)
        setCurrentProgram (program);
    sound.getInterlock().service();
}

bool Orvane7Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in.isDisabled() || out.isDisabled() || in != out)
        return false;
    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

//============================================================================== parameters

void Orvane7Processor::publishLatency()
{
    const int latency = engine.settingsLatency();
    engine.setReportedLatency (latency);
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void Orvane7Processor::logRenderNotice()
{
    switch (engine.takeRenderNotice())
    {
        case RenderFactor::Notice::switchedAtLocate:
            debugLog().logStartup ("offline render at " + pluginstate::renderAtToText (engine.getRenderOversampling())
                                   + ": the chain took the render factor where the host started or located its render");
            break;
        case RenderFactor::Notice::noLocate:
            debugLog().logStartup ("offline render continues at the playback factor: the host went offline while running and did not "
                                   "locate to a render start within a second, and a render is never switched half way");
            break;
        case RenderFactor::Notice::none:
            break;
    }
}

void Orvane7Processor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    engine.setNonRealtime (isNonRealtime);
}

//============================================================================== lifecycle

void Orvane7Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    debugLog().logStartup (
                     "prepareToPlay sampleRate=" + juce::String (newSampleRate, 1) + " samplesPerBlock=" + juce::String (samplesPerBlock)
                         + " inputs=" + juce::String (getTotalNumInputChannels()) + " outputs=" + juce::String (getTotalNumOutputChannels()));
    // The bypass path and the pre-roll keep the latency the host is told.
    publishLatency();
    engine.prepare (newSampleRate, samplesPerBlock, getTotalNumInputChannels());
}

void Orvane7Processor::releaseResources()
{
    engine.release();
}

//============================================================================== audio

std::optional<std::int64_t> Orvane7Processor::hostPosition() const
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto samples = position->getTimeInSamples())
                return *samples;
    return std::nullopt;
}

void Orvane7Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { engine.process (buffer, hostPosition()); }
void Orvane7Processor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { engine.process (buffer, hostPosition()); }
void Orvane7Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { engine.processBypassed (buffer, hostPosition()); }
void Orvane7Processor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) { engine.processBypassed (buffer, hostPosition()); }

//============================================================================== programs and state

int Orvane7Processor::getNumPrograms()
{
    return std::max (1, static_cast<int> (presets::programList().size()));
}

const juce::String Orvane7Processor::getProgramName (int index)
{
    const auto& programs = presets::programList();
    return juce::isPositiveAndBelow (index, static_cast<int> (programs.size())) ? programs[static_cast<size_t> (index)].name : juce::String();
}

void Orvane7Processor::setCurrentProgram (int index)
{
    const auto& programs = presets::programList();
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

    currentProgram = index;
    // The load's fade request also drops a parked program change: this one supersedes it.
    sound.getSwitcher().loadProgram (index);
    debugLog().logStartup ("applied factory preset " + juce::String (index) + ": " + programs[static_cast<size_t> (index)].name);
}

void Orvane7Processor::getStateInformation (juce::MemoryBlock& destData)
{
    sound.writeState (destData);
}

void Orvane7Processor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String whyRefused;
    const auto state = pluginstate::readBlock (data, sizeInBytes, &whyRefused);
    if (! state.isValid())
    {
        debugLog().logError ("state not restored, the settings stay as they were: " + whyRefused);
        return;
    }

    // A program change still waiting to be applied was made before this restore.
    parkedProgram.store (-1);

    // The fade is asked for before anything restored can reach the audio thread, so
    // that no block plays the new settings at full level before it fades out.
    engine.requestResetFade();
    engine.restoreUnitSeed (SoundSession::seedOf (state));
    sound.restoreState (state);
    engine.setRenderOversampling (sound.getRenderAt());

    // Every stage is prepared again for the restored factor at a silent point; until
    // then the chain keeps its current factor. Only the audio thread changes that.
    StripSettings restored;
    read (restored);
    engine.restoreOversampling (restored.oversamplingIndex());
    publishLatency();
}

void Orvane7Processor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The latency follows the oversampling choice and the master switch at once on the
    // message thread; a change on another thread reaches the host on the next tick.
    const bool changesLatency = parameterID == "output-oversampling" || parameterID == "input-enable";
    if (changesLatency && juce::MessageManager::existsAndIsCurrentThread())
        publishLatency();

    if (parameterID == "output-oversampling")
    {
        if (std::isfinite (newValue))
            engine.requestOversampling (StripSettings::oversamplingIndexFor (newValue));
        return;
    }
    // The session's own listener takes the switch to the interlock.
    if (! insideSuppressionWindow())
        sound.getMemory().setPresetModified (true);
}

void Orvane7Processor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != juce::Identifier ("value"))
        return;
    const auto id = tree.getProperty ("id").toString();
    if (id == "output-oversampling")
        return;
    // The tree catching up with a parameter (the value tree state copies values over on
    // its timer, up to half a second later on a busy message thread) is a change already
    // counted when the parameter moved, inside or outside a load.
    if (auto* value = sound.getParameters().getRawParameterValue (id))
        if (static_cast<float> (tree.getProperty (property)) == value->load())
            return;
    if (! insideSuppressionWindow())
        sound.getMemory().setPresetModified (true);
}
} // namespace orvane

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new orvane::Orvane7Processor();
}
