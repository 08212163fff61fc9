// The whole chain against a stored reference, at every oversampling factor for a few
// settings, so that a speed-up (or any later change) cannot drift the sound unnoticed.
// A pure speed-up may move the output by rounding alone: the bound is -120 dB of full
// scale on the largest sample difference.
//
// When the sound is meant to change, regenerate the reference with
//   ORVANE_WRITE_CHAIN_REFERENCE=1 build/orvane_tests --gtest_filter='ChainReference.*'
// and commit tests/core/ChainReference.txt with the change that explains it.
#include "../../bench/ChainSettings.h"
#include "session/PluginState.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace orvane;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 8;
constexpr int kKeepEvery = 8;  // stored frames: every 8th of the 4096 processed
constexpr double kBoundDb = -120.0;
constexpr std::uint64_t kSeed = 0x0123456789abcdefULL;

struct Case
{
    const char* name;
    bench::Settings settings;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> list {
        { "default", {} },
        { "heaviest", bench::heaviestSettings() },
        // the triode circuit and the other placements, models and mixes
        { "triode", { { "input-circuit-selector", 2.0f }, { "inputtransformer-model", 3.0f }, { "filter-pretx", 1.0f },
                      { "filter-model", 3.0f }, { "subcomp-postcomp", 1.0f }, { "hfsoftclip-model", 0.0f },
                      { "compressor-model", 3.0f }, { "eq-precomp", 1.0f }, { "eq-model", 2.0f }, { "eq-low-gain", -5.0f },
                      { "outputtransformer-model", 1.0f }, { "output-termination", 2.0f }, { "output-parallel-mix", 60.0f },
                      { "output-gain", -3.0f } } },
    };
    return list;
}

std::string keyOf (const char* name, int factorIndex) { return std::string (name) + " " + std::to_string (factorIndex); }

// The source path may be relative to the build folder (where the test binary lives).
juce::File referenceFile()
{
    const auto buildFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return buildFolder.getChildFile (__FILE__).getSiblingFile ("ChainReference.txt");
}

void fixSeed (Orvane7Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto state = pluginstate::readBlock (block.getData(), static_cast<int> (block.getSize()));
    state.setProperty (pluginstate::kSeedAttribute, pluginstate::seedToText (kSeed), nullptr);
    pluginstate::writeBlock (state, block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Left and right of every kept frame, in order.
std::vector<double> render (const Case& c, int factorIndex)
{
    Orvane7Processor processor;
    fixSeed (processor);
    test::setParameter (processor, "output-oversampling", static_cast<float> (factorIndex));
    for (const auto& [id, value] : c.settings)
        test::setParameter (processor, id, value);
    test::prepare (processor, kRate, kBlock);

    juce::AudioBuffer<double> buffer (2, kBlock);
    juce::Random random (1);
    juce::MidiBuffer midi;
    std::vector<double> kept;
    for (int b = 0; b < kBlocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, (random.nextDouble() * 2.0 - 1.0) * 0.5);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < kBlock; i += kKeepEvery)
            for (int ch = 0; ch < 2; ++ch)
                kept.push_back (buffer.getSample (ch, i));
    }
    return kept;
}

std::map<std::string, std::vector<double>> readReference()
{
    std::map<std::string, std::vector<double>> reference;
    std::ifstream in (referenceFile().getFullPathName().toStdString());
    std::string line, key;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind ("case ", 0) == 0)
        {
            key = line.substr (5);
            continue;
        }
        std::istringstream values (line);
        double v;
        while (values >> v)
            reference[key].push_back (v);
    }
    return reference;
}

void writeReference()
{
    std::ofstream out (referenceFile().getFullPathName().toStdString());
    out << "# Chain output for ChainReferenceTest: every " << kKeepEvery << "th frame of " << kBlocks * kBlock
        << " frames of seeded noise at 48 kHz, left and right per line.\n"
        << "# Regenerate: ORVANE_WRITE_CHAIN_REFERENCE=1 build/orvane_tests --gtest_filter='ChainReference.*'\n";
    char text[64];
    for (const auto& c : cases())
        for (int k = 0; k < 4; ++k)
        {
            out << "case " << keyOf (c.name, k) << "\n";
            const auto values = render (c, k);
            for (size_t i = 0; i + 1 < values.size(); i += 2)
            {
                // nine significant digits: far inside the -120 dB bound
                std::snprintf (text, sizeof text, "%.9g %.9g\n", values[i], values[i + 1]);
                out << text;
            }
        }
}
} // namespace

TEST (ChainReference, EveryFactorMatchesTheStoredOutputWithinMinus120Db)
{
    if (std::getenv ("ORVANE_WRITE_CHAIN_REFERENCE") != nullptr)
        writeReference();

    const auto reference = readReference();
    ASSERT_FALSE (reference.empty()) << "no reference at " << referenceFile().getFullPathName();

    for (const auto& c : cases())
        for (int k = 0; k < 4; ++k)
        {
            const auto key = keyOf (c.name, k);
            const auto found = reference.find (key);
            ASSERT_NE (found, reference.end()) << key;
            const auto values = render (c, k);
            ASSERT_EQ (values.size(), found->second.size()) << key;

            double worst = 0.0;
            for (size_t i = 0; i < values.size(); ++i)
            {
                const double d = std::abs (values[i] - found->second[i]);
                worst = std::isnan (d) ? d : std::max (worst, d);
            }
            const double worstDb = 20.0 * std::log10 (std::max (worst, 1e-300));
            EXPECT_LE (worstDb, kBoundDb) << key << " (" << (1 << (k + 1)) << "x): largest difference " << worst;
        }
}
