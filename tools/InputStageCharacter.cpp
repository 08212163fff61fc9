// Measures the character of the three input circuits through the input stage alone,
// as the processor runs it: at the processing rate (host rate x main oversampling),
// with the internal oversampling the processor uses there, TrueRail C at the neutral
// device age, and a supply attached that follows the stage's own load.
//
// For each circuit: the gain and the THD (harmonics 2 to 9) of a 100 Hz sine at
// -18 and -6 dBFS, from the transistor solves converged to 1e-10 V (the reference) and
// from the solve the processor runs, with their differences. Each sine settles for one
// second and the next second is analysed.
//
// With --alias: the strongest aliased line of a 9 kHz sine at -6 dBFS below the
// fundamental, for the processor's solve, over the audio band (up to 24 kHz) and over
// the whole band of the processing rate.
//
// Usage: OrvaneInputStageCharacter [processing rate] [--internal K] [--alias] [--solve V]
//   processing rate  default 96000
//   --internal K     internal oversampling index 0..4 (none, 2x..16x); default the one
//                    the processor runs at a 48 kHz host for that processing rate
//   --solve V        measure a solve stopping below V volts (at most 8 steps) in place
//                    of the processor's, to try one against the converged table
#include "circuits/InputStage.h"
#include "circuits/PowerSupplyModel.h"
#include "circuits/TransistorStage.h"
#include "circuits/UnitVariation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using orvane::circuits::TransistorStage;

constexpr double kPi = 3.141592653589793;
constexpr int kBlockSize = 1024;
constexpr double kHz = 100.0;
constexpr double kLevelsDb[] = { -18.0, -6.0 };
constexpr const char* kCircuits[] = { "SLL", "Nevy", "Amok" };
constexpr double kAliasHz = 9000.0;
constexpr double kAliasLevelDb = -6.0;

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

struct Solve
{
    double tolerance;
    int maxSteps;
};

constexpr Solve kConverged { TransistorStage::kConvergedTolerance, TransistorStage::kConvergedMaxSteps };
Solve processorSolve { TransistorStage::kNewtonTolerance, TransistorStage::kMaxNewtonSteps };

// One second of settling, then one second of the stage's left output.
std::vector<double> runSine (int circuit, double hz, double levelDb, double rate, int internalIndex, Solve solve)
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
    stage.setInternalOversampling (internalIndex);
    stage.setSolveLimits (solve.tolerance, solve.maxSteps);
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
            left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = amplitude * std::sin (2.0 * kPi * hz * (start + i) / rate);
        stage.processBlock (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
        {
            supply.addLoad (stage.loadAt (i), stage.signedLoadAt (i));
            supply.advance();
            if (start + i >= seconds)
                analysed.push_back (left[static_cast<size_t> (i)]);
        }
    }
    return analysed;
}

struct Result
{
    double gainDb;
    double thdPercent;
};

Result measure (int circuit, double levelDb, double rate, int internalIndex, Solve solve)
{
    const auto analysed = runSine (circuit, kHz, levelDb, rate, internalIndex, solve);
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    const double fundamental = toneAmplitude (analysed, kHz, rate);
    double harmonics = 0.0;
    for (int k = 2; k <= 9; ++k)
    {
        const double a = toneAmplitude (analysed, k * kHz, rate);
        harmonics += a * a;
    }
    return { 20.0 * std::log10 (fundamental / amplitude), 100.0 * std::sqrt (harmonics) / fundamental };
}

// The lines harmonics of the sine fold onto lie on multiples of gcd (f, rate); those
// that are not themselves harmonics (below Nyquist) are aliases.
void printAliases (double rate, int internalIndex)
{
    const double deviceRate = rate * static_cast<double> (1 << internalIndex);
    std::printf ("\nAliasing, %.0f Hz sine at %.0f dBFS, device at %.0f Hz: strongest aliased line below the fundamental\n\n",
                 kAliasHz, kAliasLevelDb, deviceRate);
    std::printf ("| circuit | audio band (to 24 kHz) | whole band |\n|---|---|---|\n");
    for (int circuit = 0; circuit < 3; ++circuit)
    {
        const auto analysed = runSine (circuit, kAliasHz, kAliasLevelDb, rate, internalIndex, processorSolve);
        const double fundamental = toneAmplitude (analysed, kAliasHz, rate);
        double worstAudio = 0.0, worstAll = 0.0;
        double worstAudioHz = 0.0, worstAllHz = 0.0;
        // harmonics up to 200, each folded into 0..rate/2 of the device rate, then the
        // stage's own rate
        for (int k = 2; k <= 200; ++k)
        {
            double f = std::fmod (k * kAliasHz, deviceRate);
            if (f > deviceRate / 2.0)
                f = deviceRate - f;
            f = std::fmod (f, rate);
            if (f > rate / 2.0)
                f = rate - f;
            if (k * kAliasHz < rate / 2.0 || f < 1.0)
                continue; // a true harmonic, or folded onto DC
            if (std::fmod (f, kAliasHz) < 1.0 || std::fmod (f, kAliasHz) > kAliasHz - 1.0)
                continue; // lands on a harmonic: not separable
            const double a = toneAmplitude (analysed, f, rate) / fundamental;
            if (a > worstAll)
            {
                worstAll = a;
                worstAllHz = f;
            }
            if (f <= 24000.0 && a > worstAudio)
            {
                worstAudio = a;
                worstAudioHz = f;
            }
        }
        std::printf ("| %s | %.1f dB at %.0f Hz | %.1f dB at %.0f Hz |\n", kCircuits[circuit],
                     20.0 * std::log10 (std::max (worstAudio, 1e-30)), worstAudioHz,
                     20.0 * std::log10 (std::max (worstAll, 1e-30)), worstAllHz);
    }
}
} // namespace

int main (int argc, char** argv)
{
    double rate = 96000.0;
    int internalIndex = -1;
    bool alias = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--internal") == 0 && i + 1 < argc)
            internalIndex = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--alias") == 0)
            alias = true;
        else if (std::strcmp (argv[i], "--solve") == 0 && i + 1 < argc)
            processorSolve.tolerance = std::atof (argv[++i]);
        else
            rate = std::atof (argv[i]);
    }
    if (! (rate >= 1000.0) || internalIndex > orvane::circuits::InputStage::kMaxInternalIndex)
    {
        std::fprintf (stderr, "usage: %s [processing rate] [--internal K] [--alias] [--solve V]\n", argv[0]);
        return 2;
    }
    if (internalIndex < 0)
    {
        const int mainIndex = static_cast<int> (std::lround (std::log2 (rate / 48000.0)));
        internalIndex = orvane::circuits::InputStage::internalIndexFor (mainIndex);
    }

    std::printf ("Input stage, %.0f Hz processing rate, internal %dx, TrueRail C, age 2, 100 Hz sine\n\n", rate, 1 << internalIndex);
    std::printf ("| circuit | level | converged gain (dB) | converged THD (%%) | solve gain (dB) | solve THD (%%) | gain diff (dB) | THD diff (%%) |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");
    for (int circuit = 0; circuit < 3; ++circuit)
        for (double level : kLevelsDb)
        {
            const auto reference = measure (circuit, level, rate, internalIndex, kConverged);
            const auto r = measure (circuit, level, rate, internalIndex, processorSolve);
            std::printf ("| %s | %.0f dBFS | %+.3f | %.4f | %+.3f | %.4f | %+.3f | %+.1f |\n", kCircuits[circuit], level,
                         reference.gainDb, reference.thdPercent, r.gainDb, r.thdPercent, r.gainDb - reference.gainDb,
                         100.0 * (r.thdPercent / reference.thdPercent - 1.0));
        }

    if (alias)
        printAliases (rate, internalIndex);
    return 0;
}
