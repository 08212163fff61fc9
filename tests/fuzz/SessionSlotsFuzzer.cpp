// libFuzzer harness for the favourites and the A/B compare slots a state carries: the
// input is spliced into a real state as its session children, restored, and every slot
// it left is recalled the way the preset bar recalls one. Whatever a slot holds, the
// processor must keep a state it saves and restores, and play.
#include "FuzzProcessor.h"

#include "support/BoundedXml.h"

#include "session/PluginState.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTrees.h"

#include <cstdint>

namespace
{
// The initial state's text without its session children, cut where they would go.
struct Template
{
    juce::String head, tail;
};

const Template& stateTemplate()
{
    static const Template t = [] {
        auto block = orvane::fuzz::FuzzProcessor::get().initialState();
        auto state = orvane::pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
        orvane::presets::removeSessionChildren (state);
        const auto text = state.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto close = text.lastIndexOf ("</");
        return Template { text.substring (0, close), text.substring (close) };
    }();
    return t;
}

void recall (orvane::Orvane7Processor& p, const juce::ValueTree& sound)
{
    if (! sound.isValid())
        return;
    auto recalled = sound.createCopy();
    auto& parameters = p.getValueTreeState();
    orvane::presets::patchPersonalPreferences (recalled, parameters.copyState());
    p.requestPresetFade();
    orvane::presets::replaceParameterState (parameters, recalled);
    p.serviceMessageThread();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using orvane::fuzz::FuzzProcessor;
    auto& f = FuzzProcessor::get();
    auto& p = f.processor();

    const auto& t = stateTemplate();
    // Text that is not UTF-8 is refused by the state reader before any of this; a
    // juce::String must not be built from it.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const int length = static_cast<int> (std::min<std::size_t> (size, 1 << 20));
    if (! orvane::BoundedXml::isValidUtf8 (bytes, static_cast<std::size_t> (length)))
        return 0;
    const auto children = juce::String::fromUTF8 (bytes, length);
    // A state block as a host hands it over; the plug-in's own bounded reader parses it.
    const auto text = t.head + children + t.tail;
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt (static_cast<int> (text.getNumBytesAsUTF8() + 1));
    block << text;
    block.writeByte (0);
    p.setStateInformation (block.getData(), static_cast<int> (block.getDataSize()));

    auto& session = p.getSessionMemory();
    for (int slot = 1; slot <= 5; ++slot)
        if (const auto view = session.getFavouriteSlot (slot); view.occupied)
            recall (p, view.state);
    for (int slot = 0; slot < 2; ++slot)
        recall (p, session.getCompareSlot (slot));

    f.expectFiniteParameters();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto back = orvane::pluginstate::readBlock (saved.getData(), static_cast<int> (saved.getSize()));
    if (! back.isValid())
        orvane::fuzz::fail(); // a recalled slot left a state the plug-in itself refuses
    f.playOneBlock();
    f.reset();
    return 0;
}
