#pragma once

// The host side of the host tests: loads the built VST3 and LV2 bundles through JUCE's
// own plug-in hosting, exactly as a host application does.
#include "support/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace orvane::test
{
constexpr int kOurParameters = static_cast<int> (std::size (kTable));

enum class Format { vst3, lv2 };

inline std::string formatName (const testing::TestParamInfo<Format>& info) { return info.param == Format::vst3 ? "VST3" : "LV2"; }

// The VST3 bundle under test: the one just built, unless ORVANE_HOST_TEST_VST3 names
// another (the package test points it at the bundle the package installed).
inline juce::String vst3BundlePath()
{
    if (const char* other = std::getenv ("ORVANE_HOST_TEST_VST3"); other != nullptr && *other != 0)
        return juce::String::fromUTF8 (other);
    return ORVANE_VST3_BUNDLE;
}

// JUCE's LV2 host only scans ~/.lv2 and the system folders: point HOME at a private
// folder whose .lv2 holds just the freshly built bundle.
inline void useTemporaryLv2Home()
{
    static const juce::File home = [] {
        // One folder per process: host tests of other builds may run at the same time.
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvane-host-test-home-" + juce::String (static_cast<int> (getpid())));
        dir.deleteRecursively();
        dir.getChildFile (".lv2").createDirectory();
        juce::File (ORVANE_LV2_BUNDLE).createSymbolicLink (dir.getChildFile (".lv2").getChildFile ("Orvane7.lv2"), true);
        setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
        return dir;
    }();
    juce::ignoreUnused (home);
}

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginFormat> makeFormat() const
    {
        if (GetParam() == Format::vst3)
            return std::make_unique<juce::VST3PluginFormat>();
        useTemporaryLv2Home();
        return std::make_unique<juce::LV2PluginFormat>();
    }

    juce::String identifier() const { return GetParam() == Format::vst3 ? vst3BundlePath() : juce::String (ORVANE_LV2_URI); }

    juce::PluginDescription describe()
    {
        auto format = makeFormat();
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, identifier());
        if (types.isEmpty())
            return {};
        return *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        auto format = makeFormat();
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, identifier());
        if (types.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& p, const char* name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    // A program's index in this instance. JUCE's LV2 host numbers the presets in the order
    // its own lilv world happens to list them, which differs from one loaded instance to
    // the next: an index is only meaningful in the instance it was read from.
    static int programNamed (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (int i = 0; i < p.getNumPrograms(); ++i)
            if (p.getProgramName (i) == name)
                return i;
        return -1;
    }

    static void setChoice (juce::AudioPluginInstance& p, const char* name, int index, int count)
    {
        auto* param = parameter (p, name);
        ASSERT_NE (param, nullptr) << name;
        param->setValueNotifyingHost (static_cast<float> (index) / static_cast<float> (count - 1));
    }

    static void process (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& b)
    {
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
    }

    // The plug-in's own parameter values as stored in the state the host keeps: the
    // host's cached parameter values may lag behind a load (an LV2 host learns them in
    // its next run).
    std::map<std::string, float> pluginParameterValues (juce::AudioPluginInstance& p) const
    {
        std::map<std::string, float> values;
        juce::MemoryBlock hostState;
        p.getStateInformation (hostState);
        juce::MemoryBlock ourBlock;
        if (GetParam() == Format::vst3)
        {
            auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
            if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
                return values;
            ourBlock.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText());
        }
        else
        {
            // A Turtle preset whose state string is JUCE's base-64 text of our block.
            const auto turtle = hostState.toString();
            const auto start = turtle.fromFirstOccurrenceOf ("StateString> \"", false, false);
            ourBlock.fromBase64Encoding (start.upToFirstOccurrenceOf ("\"", false, false));
        }
        auto ours = juce::AudioProcessor::getXmlFromBinary (ourBlock.getData(), static_cast<int> (ourBlock.getSize()));
        if (ours == nullptr)
            return values;
        for (auto* param : ours->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id").toStdString()] = static_cast<float> (param->getDoubleAttribute ("value"));
        return values;
    }

    static float valueFromNormalised (const orvane::test::Row& row, float normalised, bool withSkew)
    {
        if (row.type == 'm' || row.type == 's')
            return normalised > 0.5f ? 1.0f : 0.0f;
        const bool isRatio = row.type == 'f' && row.lo == 1.0f && row.hi == 12.0f;
        const float proportion = isRatio && withSkew ? std::pow (normalised, 1.0f / 0.46331263f) : normalised;
        const float plain = row.lo + proportion * (row.hi - row.lo);
        return std::round (plain / row.step) * row.step;
    }

    // Runs silence for a while and lets the message loop deliver what the plug-in
    // reports afterwards: LV2 hosts learn parameters and latency only while running,
    // and VST3 latency changes arrive from the plug-in's message-thread timer.
    static void settle (juce::AudioPluginInstance& p)
    {
        juce::AudioBuffer<float> silence (2, 512);
        for (int k = 0; k < 20; ++k)
        {
            silence.clear();
            process (p, silence);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
};
} // namespace orvane::test
