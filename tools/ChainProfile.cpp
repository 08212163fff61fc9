// Runs a fixed stretch of stereo noise through the whole processor with a fixed unit
// seed, so that instruction counts (under callgrind) and the processed samples are
// repeatable from run to run. The samples can be written to a file and compared with
// an earlier run's file, to prove that a speed-up left the output as it was.
//
// Usage: OrvaneChainProfile [options] [parameter-id=value ...]
//   --oversampling K   choice index 0..3 (2x, 4x, 8x, 16x), default 0
//   --seconds S        length of the noise, default 0.25
//   --level L          peak of the uniform noise, default 0.5
//   --heaviest         every stage on, every engine at its costliest (as the benchmarks)
//   --write FILE       store the processed samples (raw native doubles)
//   --compare FILE     report the largest difference from a stored run, in dB relative
//                      to full scale; exit 1 above the bound
//   --bound DB         the accepted difference for --compare, default -120 dB: the room a
//                      speed-up that reorders arithmetic may take
// Parameter values are in their natural units (dB, Hz, choice index, 0/1 for switches).
#include "../bench/ChainSettings.h"
#include "FixedUnitSeed.h"
#include "plugin/Orvane7Processor.h"
#include "session/PluginState.h"

#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
#else
 #define CALLGRIND_ZERO_STATS
 #define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

void setParameter (orvane::Orvane7Processor& processor, const std::string& id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    if (parameter == nullptr)
    {
        std::fprintf (stderr, "unknown parameter %s\n", id.c_str());
        std::exit (2);
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    int oversampling = 0;
    double seconds = 0.25, level = 0.5, boundDb = -120.0;
    std::string writePath, comparePath;
    std::vector<std::pair<std::string, float>> settings;
    for (int a = 1; a < argc; ++a)
    {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--oversampling" && hasValue)
            oversampling = std::atoi (argv[++a]);
        else if (arg == "--seconds" && hasValue)
            seconds = std::atof (argv[++a]);
        else if (arg == "--level" && hasValue)
            level = std::atof (argv[++a]);
        else if (arg == "--write" && hasValue)
            writePath = argv[++a];
        else if (arg == "--compare" && hasValue)
            comparePath = argv[++a];
        else if (arg == "--heaviest")
            for (const auto& [id, value] : orvane::bench::heaviestSettings())
                settings.emplace_back (id, value);
        else if (arg == "--bound" && hasValue)
            boundDb = std::atof (argv[++a]);
        else if (const auto eq = arg.find ('='); eq != std::string::npos)
            settings.emplace_back (arg.substr (0, eq), std::stof (arg.substr (eq + 1)));
        else
        {
            std::fprintf (stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    orvane::Orvane7Processor processor;
    orvane::tools::fixUnitSeed (processor);
    setParameter (processor, "output-oversampling", static_cast<float> (oversampling));
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);

    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    const int blocks = std::max (1, static_cast<int> (std::lround (seconds * kSampleRate / kBlockSize)));
    std::vector<double> output;
    output.reserve (static_cast<size_t> (blocks * kBlockSize * 2));

    juce::AudioBuffer<double> buffer (2, kBlockSize);
    juce::Random random (1);
    juce::MidiBuffer midi;

    double processingSeconds = 0.0;
    CALLGRIND_ZERO_STATS;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (ch, i, (random.nextDouble() * 2.0 - 1.0) * level);
        const auto started = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        for (int i = 0; i < kBlockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                output.push_back (buffer.getSample (ch, i));
    }
    CALLGRIND_DUMP_STATS_AT ("processing");

    std::printf ("%d blocks of %d samples at %dx oversampling, seed %s, %.3f ms per block\n", blocks, kBlockSize,
                 1 << processor.getCurrentOversamplingIndex(), orvane::pluginstate::seedToText (processor.getUnitSeed()).toRawUTF8(),
                 1000.0 * processingSeconds / blocks);

    if (! writePath.empty())
    {
        std::ofstream out (writePath, std::ios::binary);
        out.write (reinterpret_cast<const char*> (output.data()), static_cast<std::streamsize> (output.size() * sizeof (double)));
    }

    if (! comparePath.empty())
    {
        std::ifstream in (comparePath, std::ios::binary);
        std::vector<double> reference (output.size());
        in.read (reinterpret_cast<char*> (reference.data()), static_cast<std::streamsize> (reference.size() * sizeof (double)));
        if (in.gcount() != static_cast<std::streamsize> (reference.size() * sizeof (double)))
        {
            std::fprintf (stderr, "reference %s is shorter than this run\n", comparePath.c_str());
            return 2;
        }
        double worst = 0.0, peak = 0.0;
        size_t at = 0;
        for (size_t i = 0; i < output.size(); ++i)
        {
            const double d = std::abs (output[i] - reference[i]);
            if (! (d <= worst))
            {
                worst = d;
                at = i;
            }
            peak = std::max (peak, std::abs (reference[i]));
        }
        // full scale is 1.0, so the largest difference is already relative to it
        const double worstDb = worst > 0.0 ? 20.0 * std::log10 (worst) : -std::numeric_limits<double>::infinity();
        const bool within = worstDb <= boundDb;
        std::printf ("max abs difference %.3g = %.1f dBFS (sample %zu, channel %zu), reference peak %.3f: %s %.1f dB\n", worst, worstDb,
                     at / 2, at % 2, peak, within ? "within" : "ABOVE", boundDb);
        return within ? 0 : 1;
    }
    return 0;
}
