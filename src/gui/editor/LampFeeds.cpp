/*
 * Ties lamp components to functions that read the metering taps, sorted by the kind of lamp. Each
 * add method builds its function once from the lamp's short name and drops the lamp when no tap
 * can feed it. tick, called on each timer tick, then pushes every function's value into its lamp,
 * and also dims the switch lamps while the processor is not running. Lamps are held as raw
 * pointers, so the bindings must not outlive them; clear drops every binding.
 */
#include "gui/editor/LampFeeds.h"

#include "gui/editor/EditorTables.h"

namespace orvane::gui
{
namespace
{
// A missing enable parameter counts as off, so such a lamp always shows offValue: -120 for clip
// lamps and 0 for gain-reduction lamps.
std::function<float()> gatedByEnable (std::function<float()> value, const std::atomic<float>* enable, float offValue)
{
    return [value = std::move (value), enable, offValue]
    {
        if (enable == nullptr || enable->load() < 0.5f)
            return offValue;
        return value();
    };
}
} // namespace

LampFeeds::LampFeeds (juce::AudioProcessorValueTreeState& s, const MeteringTaps& meteringTaps) : state (s), taps (meteringTaps)
{
}

void LampFeeds::clear()
{
    levelLamps.clear();
    clipLamps.clear();
    gainReductionLamps.clear();
    correlationLamps.clear();
    switchLamps.clear();
}

void LampFeeds::addLevelLamp (OrvaneLED& lamp, const juce::String& shortName)
{
    // A name that no tap feeds yields an empty function, and the lamp is then left unbound and
    // never updated.
    if (auto value = levelLampValue (shortName))
        levelLamps.push_back ({ &lamp, std::move (value) });
}

void LampFeeds::addClipLamp (OrvaneLED& lamp, const juce::String& shortName)
{
    if (auto value = clipLampValue (shortName))
        clipLamps.push_back ({ &lamp, std::move (value) });
}

void LampFeeds::addGainReductionLamp (OrvaneLED& lamp, const juce::String& shortName)
{
    if (auto value = gainReductionLampValue (shortName))
        gainReductionLamps.push_back ({ &lamp, std::move (value) });
}

void LampFeeds::addCorrelationLamp (OrvaneLED& lamp)
{
    correlationLamps.push_back (&lamp);
}

void LampFeeds::addSwitchLamp (OrvaneLED& lamp)
{
    switchLamps.push_back (&lamp);
}

void LampFeeds::bringClipLampsToFront()
{
    // Passing false raises each clip lamp above its siblings without giving it keyboard focus.
    for (const auto& binding : clipLamps)
        binding.lamp->toFront (false);
}

void LampFeeds::tick()
{
    for (auto& binding : levelLamps)
        binding.lamp->setLevel (binding.value());

    // Without an isRunning tap the processor counts as running, so clip lamps read live values and
    // switch lamps stay lit.
    const auto powered = taps.isRunning ? taps.isRunning() : true;
    for (auto& binding : clipLamps)
        binding.lamp->setLevel (powered ? binding.value() : -120.0f);

    for (auto* lamp : switchLamps)
        lamp->setInactive (! powered);

    for (auto& binding : gainReductionLamps)
        binding.lamp->setLevel (binding.value());

    // The correlation is read once per tick and shared by every correlation lamp. It is not read
    // at all when there is no tap or no lamp.
    if (taps.correlation && ! correlationLamps.empty())
    {
        const auto correlation = taps.correlation();
        for (auto* lamp : correlationLamps)
            lamp->setLevel (correlation);
    }
}

// Any name not starting with "input-" reads the output peak. Only "input-R-" and "output-R-" names
// read channel 1, so for example "output-L-…" reads channel 0.
std::function<float()> LampFeeds::levelLampValue (const juce::String& name) const
{
    const auto isInput = name.startsWith ("input-");
    const auto isRight = name.startsWith ("input-R-") || name.startsWith ("output-R-");
    const auto& peak = isInput ? taps.inputPeak : taps.outputPeak;
    if (! peak)
        return {};
    if (! isRight)
        return [peak] { return peak (0); };
    // Without an isStereo tap the processor counts as stereo; in mono the right lamp shows -120.
    return [peak, isStereo = taps.isStereo]
    {
        if (isStereo && ! isStereo())
            return -120.0f;
        return peak (1);
    };
}

std::function<float()> LampFeeds::clipLampValue (const juce::String& name) const
{
    // The input and output clip lamps watch both channels (the right one only while
    // the processor has two).
    const auto louderChannel = [isStereo = taps.isStereo] (std::function<float (int)> peak) -> std::function<float()>
    {
        return [peak = std::move (peak), isStereo]
        {
            const auto left = peak (0);
            return (isStereo && ! isStereo()) ? left : juce::jmax (left, peak (1));
        };
    };

    // Handled before the stage prefixes, and "output-" after them. The dash keeps "input-" from
    // matching "inputtransformer-" names.
    if (name.startsWith ("input-"))
    {
        if (! taps.inputPeak)
            return {};
        return louderChannel (taps.inputPeak);
    }

    // Indexed in step with clipStagePrefixes, so the order of the two lists must match.
    const std::function<float()>* stageLevels[] = { &taps.inputTransformerLevel, &taps.filterLevel, &taps.subCompLevel,
                                                    &taps.hfCompLevel,          &taps.softClipLevel, &taps.mainCompLevel,
                                                    &taps.eqLevel,              &taps.widthLevel,
                                                    &taps.outputTransformerLevel };
    const auto& stages = clipStagePrefixes();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        if (! name.startsWith (stages[i].prefix))
            continue;
        // A name that matches a stage prefix but has no tap gets no lamp and never falls through
        // to the output check.
        if (! *stageLevels[i])
            return {};
        return gatedByEnable (*stageLevels[i], state.getRawParameterValue (stages[i].enableId), -120.0f);
    }

    if (name.startsWith ("output-"))
    {
        if (! taps.outputPeak)
            return {};
        return louderChannel (taps.outputPeak);
    }
    return {};
}

std::function<float()> LampFeeds::gainReductionLampValue (const juce::String& name) const
{
    const std::function<float()>* sides[][2] = {
        { &taps.subCompGainReductionLeft, &taps.subCompGainReductionRight },
        { &taps.hfCompGainReductionLeft, &taps.hfCompGainReductionRight },
        { &taps.softClipGainReductionLeft, &taps.softClipGainReductionRight },
        { &taps.mainCompGainReductionLeft, &taps.mainCompGainReductionRight },
    };
    const auto& stages = gainReductionStagePrefixes();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        if (! name.startsWith (stages[i].prefix))
            continue;
        const auto& left = *sides[i][0];
        const auto& right = *sides[i][1];
        const auto* enable = state.getRawParameterValue (stages[i].enableId);

        std::function<float()> value;
        // A left lamp falls back to the right tap when the stage has no left one. Any other name
        // reads the right tap and shows 0 while the processor is mono.
        if (name.endsWith ("-led-L"))
        {
            if (left)
                value = left;
            else if (right)
                value = right;
        }
        else if (right)
        {
            value = [right, isStereo = taps.isStereo]
            {
                if (isStereo && ! isStereo())
                    return 0.0f;
                return right();
            };
        }
        if (! value)
            return {};
        return gatedByEnable (std::move (value), enable, 0.0f);
    }
    return {};
}
} // namespace orvane::gui
