#pragma once

#include "plugin/Orvane7Processor.h"
#include "session/PluginState.h"

#include <cstdint>

// The measurement tools' unit: one fixed seed, so that every run and every build
// measures the same component tolerances.
namespace orvane::tools
{
constexpr std::uint64_t kFixedUnitSeed = 0x0123456789abcdefULL;

inline void fixUnitSeed (Orvane7Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto state = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
    state.setProperty (pluginstate::kSeedAttribute, pluginstate::seedToText (kFixedUnitSeed), nullptr);
    pluginstate::writeBlock (state, block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace orvane::tools
