// Measures the character of the three input circuits through the input stage alone,
// as the processor runs it: at the processing rate (host rate x main oversampling),
// with its internal 2x oversampler, TrueRail C at the neutral device age, and a supply
// attached that follows the stage's own load.
//
// For each circuit: the gain and the THD (harmonics 2 to 9) of a 100 Hz sine at
// -18 and -6 dBFS. Each sine settles for one second and the next second is analysed.
//
// Usage: OrvaneInputStageCharacter [processing rate] (default 96000)
#include "circuits/InputStage.h"
#include "circuits/PowerSupplyModel.h"
#include "circuits/UnitVariation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int kBlockSize = 1024;
constexpr double kHz = 100.0;
constexpr double kLevelsDb[] = { -18.0, -6.0 };
constexpr const char* kCircuits[] = { "SLL", "Nevy", "Amok" };

double toneAmplitude (const std::vector<double>& x, double hz, double rate)
{
    const double step = 2.0 * kPi * hz / rate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        re += x[i] * std::cos (step * static_cast<double> (i));
        im += x[i] * std::sin (step * static_cast<double> (i));
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (x.size());
}

struct Result
{
    double gainDb;
    double thdPercent;
};

Result measure (int circuit, double levelDb, double rate)
{
    using namespace orvane::circuits;
    PowerSupplyModel supply;
    supply.setCircuit (circuit);
    supply.prepare (rate);
    supply.setSeed (0x0123456789abcdefULL);
    supply.reset();

    InputStage stage;
    stage.setCircuit (circuit);
    stage.prepare (rate, kBlockSize);
    stage.setInternalOversampling (1);
    stage.setTrueRail (2);
    stage.setTolerance (0x0123456789abcdefULL, UnitVariation::amountForTrueRail (2) * UnitVariation::ageRow (1)[0]);
    const auto& age = UnitVariation::ageRow (1);
    stage.setAge (age[10], age[11], age[1], age[3], age[5]);
    stage.setSupply (&supply);
    stage.reset();

    const double amplitude = std::pow (10.0, levelDb / 20.0);
    const int seconds = static_cast<int> (rate);
    std::vector<double> analysed;
    analysed.reserve (static_cast<size_t> (seconds));
    std::vector<double> left (kBlockSize), right (kBlockSize);

    for (int start = 0; start < 2 * seconds; start += kBlockSize)
    {
        const int n = std::min (kBlockSize, 2 * seconds - start);
        for (int i = 0; i < n; ++i)
            left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = amplitude * std::sin (2.0 * kPi * kHz * (start + i) / rate);
        stage.processBlock (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
        {
            supply.addLoad (stage.loadAt (i), stage.signedLoadAt (i));
            supply.advance();
            if (start + i >= seconds)
                analysed.push_back (left[static_cast<size_t> (i)]);
        }
    }

    const double fundamental = toneAmplitude (analysed, kHz, rate);
    double harmonics = 0.0;
    for (int k = 2; k <= 9; ++k)
    {
        const double a = toneAmplitude (analysed, k * kHz, rate);
        harmonics += a * a;
    }
    return { 20.0 * std::log10 (fundamental / amplitude), 100.0 * std::sqrt (harmonics) / fundamental };
}
} // namespace

int main (int argc, char** argv)
{
    const double rate = argc > 1 ? std::atof (argv[1]) : 96000.0;
    if (! (rate >= 1000.0))
    {
        std::fprintf (stderr, "usage: %s [processing rate]\n", argv[0]);
        return 2;
    }

    std::printf ("Input stage, %.0f Hz processing rate, internal 2x, TrueRail C, age 2, 100 Hz sine\n\n", rate);
    std::printf ("| circuit | level | gain (dB) | THD (%%) |\n|---|---|---|---|\n");
    for (int circuit = 0; circuit < 3; ++circuit)
        for (double level : kLevelsDb)
        {
            const auto r = measure (circuit, level, rate);
            std::printf ("| %s | %.0f dBFS | %+.3f | %.4f |\n", kCircuits[circuit], level, r.gainDb, r.thdPercent);
        }
    return 0;
}
