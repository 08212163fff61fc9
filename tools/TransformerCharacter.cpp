// Measures the character of the four transformer models through the whole processor:
// parameters go through the value tree state as a host would set them, every other
// stage is switched off, and gains are divided by the same chain with the transformer
// off, so the oversampling filters and the always-on input and output sections cancel.
//
// For each transformer (input and output), model and drive of 50, 100 and 200 %:
// the THD (harmonics 2 to 9) of a 100 Hz sine at -12 dBFS, and the gain at 20 Hz,
// 1 kHz and 20 kHz of sines at the same level. Each sine settles for one second and
// the next second is analysed. The chain's own THD with the transformer off is printed
// as the floor, and next to each row the THD of the transformer stage alone, run
// directly at the oversampled rate with the same settings (no input stage, no
// oversampling filters, nominal components).
//
// Usage: OrvaneTransformerCharacter [host rate] [oversampling: 2x|4x|8x|16x] [circuit: SLL|Nevy|Amok]
//        (defaults 48000, 2x, SLL)
#include "circuits/TransformerModel.h"
#include "plugin/Orvane7Processor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int kBlockSize = 512;
constexpr double kLevel = 0.25118864315095796;  // -12 dBFS
constexpr double kThdHz = 100.0;
constexpr double kGainHz[] = { 20.0, 1000.0, 20000.0 };
constexpr float kDrives[] = { 50.0f, 100.0f, 200.0f };
constexpr const char* kModels[] = { "M1166", "C9049", "K1166", "L1544" };

double goertzelAmplitude (const std::vector<double>& x, double hz, double sampleRate)
{
    const double w = 2.0 * kPi * hz / sampleRate;
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x)
    {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = std::max (s1 * s1 + s2 * s2 - coeff * s1 * s2, 0.0);
    return 2.0 * std::sqrt (power) / static_cast<double> (x.size());
}

// Harmonics 2 to 9 over the fundamental, in percent.
double thdPercent (const std::vector<double>& x, double hz, double sampleRate)
{
    double power = 0.0;
    for (int k = 2; k <= 9 && k * hz < 0.5 * sampleRate; ++k)
    {
        const double a = goertzelAmplitude (x, k * hz, sampleRate);
        power += a * a;
    }
    return 100.0 * std::sqrt (power) / goertzelAmplitude (x, hz, sampleRate);
}

// The transformer stage on its own at the processor's oversampled rate.
double stageAloneThd (int role, int model, double drivePercent, int circuit, double rate, int substeps)
{
    orvane::circuits::TransformerModel transformer;
    transformer.setRole (role);
    transformer.prepare (rate, substeps);
    transformer.setModel (model);
    transformer.setInputCircuit (circuit);
    transformer.setTermination (0);
    transformer.setDrive (drivePercent);
    transformer.reset();

    const int length = static_cast<int> (rate);
    std::vector<double> out (static_cast<size_t> (length));
    for (int i = 0; i < 2 * length; ++i)
    {
        double l = kLevel * std::sin (2.0 * kPi * kThdHz * i / rate), r = l;
        transformer.processSample (l, r);
        if (i >= length)
            out[static_cast<size_t> (i - length)] = l;
    }
    return thdPercent (out, kThdHz, rate);
}

class Bench
{
public:
    explicit Bench (double rate) : sampleRate (rate)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, kBlockSize);
        processor.prepareToPlay (sampleRate, kBlockSize);
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "unknown parameter %s\n", id);
            std::exit (2);
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void setChoice (const char* id, const std::string& label)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter (id));
        const int index = choice != nullptr ? choice->choices.indexOf (juce::String (label)) : -1;
        if (index < 0)
        {
            std::fprintf (stderr, "no choice %s for %s\n", label.c_str(), id);
            std::exit (2);
        }
        set (id, static_cast<float> (index));
    }

    // Everything but the always-on sections goes out of the way.
    void neutralise()
    {
        for (const char* id : { "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable", "hfsoftclip-enable",
                                "compressor-enable", "eq-enable", "width-enable", "outputtransformer-enable" })
            set (id, 0.0f);
        set ("input-enable", 1.0f);
        set ("input-gain", 0.0f);
        set ("output-gain", 0.0f);
        set ("output-autogain", 0.0f);
        set ("output-noise-enabled", 0.0f);
        set ("output-parallel-mix", 100.0f);
        setChoice ("output-termination", "600");
    }

    // One second of settling, then one second (whole periods) of the left output.
    std::vector<double> sine (double hz)
    {
        const int length = static_cast<int> (sampleRate);
        std::vector<double> out (static_cast<size_t> (length));
        juce::AudioBuffer<float> block (2, kBlockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < 2 * length; done += kBlockSize)
        {
            const int n = std::min (kBlockSize, 2 * length - done);
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const auto x = static_cast<float> (kLevel * std::sin (2.0 * kPi * hz * (done + i) / sampleRate));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            for (int i = 0; i < n; ++i)
                if (done + i >= length)
                    out[static_cast<size_t> (done + i - length)] = block.getSample (0, i);
        }
        return out;
    }

    double amplitude (const std::vector<double>& x, double hz) const { return goertzelAmplitude (x, hz, sampleRate); }
    double thdPercent (const std::vector<double>& x, double hz) const { return ::thdPercent (x, hz, sampleRate); }

private:
    double sampleRate;
    orvane::Orvane7Processor processor;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double rate = argc > 1 ? std::max (44100.0, std::atof (argv[1])) : 48000.0;
    const std::string oversampling = argc > 2 ? argv[2] : "2x";
    const std::string circuit = argc > 3 ? argv[3] : "SLL";

    Bench bench (rate);
    bench.neutralise();
    bench.setChoice ("output-oversampling", oversampling);
    bench.setChoice ("input-circuit-selector", circuit);
    bench.sine (1000.0);  // runs past the start-up limiter and any switching fade

    double reference[3];
    for (int f = 0; f < 3; ++f)
        reference[f] = bench.amplitude (bench.sine (kGainHz[f]), kGainHz[f]);
    const double floorThd = bench.thdPercent (bench.sine (kThdHz), kThdHz);

    std::printf ("Transformer character through the processor: host rate %.0f Hz, oversampling %s, input circuit %s,\n"
                 "termination 600, -12 dBFS sines; gains relative to the chain with the transformer off.\n"
                 "THD of the chain alone (transformers off): %.4f %%\n\n",
                 rate, oversampling.c_str(), circuit.c_str(), floorThd);
    std::printf ("| transformer | model | drive %% | THD 100 Hz %% | stage alone THD %% | gain 20 Hz dB | gain 1 kHz dB | gain 20 kHz dB |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");

    const int factor = oversampling == "16x" ? 16 : oversampling == "8x" ? 8 : oversampling == "4x" ? 4 : 2;
    const int substeps = orvane::circuits::TransformerModel::substepsFor (factor == 16 ? 4 : factor == 8 ? 3 : factor == 4 ? 2 : 1);
    const int circuitIndex = circuit == "Amok" ? 2 : circuit == "Nevy" ? 1 : 0;

    struct Transformer
    {
        const char* name;
        const char* prefix;
        int role;
    };
    const Transformer transformers[] = { { "input", "inputtransformer", 0 }, { "output", "outputtransformer", 1 } };

    for (const auto& transformer : transformers)
    {
        const std::string prefix = transformer.prefix;
        for (int model = 0; model < 4; ++model)
            for (float drive : kDrives)
            {
                bench.neutralise();
                bench.setChoice ((prefix + "-model").c_str(), kModels[model]);
                bench.set ((prefix + "-drive").c_str(), drive);
                bench.set ((prefix + "-enable").c_str(), 1.0f);

                const double thd = bench.thdPercent (bench.sine (kThdHz), kThdHz);
                double gainDb[3];
                for (int f = 0; f < 3; ++f)
                    gainDb[f] = 20.0 * std::log10 (bench.amplitude (bench.sine (kGainHz[f]), kGainHz[f]) / reference[f]);

                const double alone = stageAloneThd (transformer.role, model, drive, circuitIndex, rate * factor, substeps);

                std::printf ("| %s | %s | %.0f | %.4f | %.4f | %+.2f | %+.2f | %+.2f |\n", transformer.name, kModels[model], drive, thd,
                             alone, gainDb[0], gainDb[1], gainDb[2]);
                std::fflush (stdout);
            }
    }
    return 0;
}
