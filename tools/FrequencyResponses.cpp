// Measures the small-signal frequency responses of the equaliser topologies and the
// filter section through the whole processor: parameters go through the value tree
// state as a host would set them, every stage but the one measured is switched off,
// and each response is divided by the same chain with the measured stage off, so the
// oversampling filters and the always-on input and output sections cancel out.
//
// The stimulus is a periodic multisine (one tone per 1/48 octave, bin-centred, -30 dBFS
// RMS); after one period of settling the next period is analysed tone by tone.
//
// Usage: OrvaneFrequencyResponses [sample rate] [oversampling] [equaliser model]
//   (default 96000; choice index 0..3 for 2x..16x, default the parameter's default; with
//   a model name only that equaliser is measured, and not the filter). The unit seed is
//   fixed, so two builds measure the same unit.
// Exits with 1 when the clean topology misses its set frequency by more than 5 % or its
// set gain by more than 0.5 dB.
#include "FixedUnitSeed.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int kBlockSize = 512;
// One period is 131072 samples, so at 96000 Hz the bins are 96000 / 131072 ≈ 0.73 Hz apart and the
// lowest tone, 10 Hz, rounds to bin 14 (10.25 Hz).
constexpr int kPeriodLog2 = 17;
constexpr int kPeriod = 1 << kPeriodLog2;
constexpr double kTonesPerOctave = 48.0;
constexpr double kLowestTone = 10.0;
constexpr double kRmsLevel = 0.0316; // -30 dBFS

constexpr double kFrequencyTolerance = 0.05;
constexpr double kGainToleranceDb = 0.5;

// A stimulus line: bin is its index within one period, so the tone completes a whole number of
// cycles per period; hz is that bin's exact frequency, not the log-spaced target it was rounded
// from.
struct Tone
{
    int bin;
    double hz;
    double phase;
};

struct Response
{
    std::vector<double> hz;
    std::vector<double> db;
};

// Owns the processor, the one-period stimulus and a read position shared by every run, so that
// consecutive runs continue the periodic signal without a seam.
class Bench
{
public:
    // Oversampling is set before the seed is fixed because fixUnitSeed rewrites the whole state,
    // which carries the parameter with it; both are in place before prepareToPlay. A negative
    // oversampling leaves the parameter at its default.
    Bench (double rate, int oversampling) : sampleRate (rate)
    {
        if (oversampling >= 0)
            set ("output-oversampling", static_cast<float> (oversampling));
        orvane::tools::fixUnitSeed (processor);
        processor.setPlayConfigDetails (2, 2, sampleRate, kBlockSize);
        processor.prepareToPlay (sampleRate, kBlockSize);
        buildStimulus();
    }

    // Converts a plain value into the parameter's normalised 0..1 range and sets it as host
    // automation would; an unknown id ends the program with exit code 2.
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

    // Finds the label's position in the choice list and sets that index as the plain value. A
    // missing parameter, one that is not a choice, or an unknown label each exit with 2.
    void setChoice (const char* id, const char* label)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.getValueTreeState().getParameter (id));
        const int index = choice != nullptr ? choice->choices.indexOf (label) : -1;
        if (index < 0)
        {
            std::fprintf (stderr, "no choice %s for %s\n", label, id);
            std::exit (2);
        }
        set (id, static_cast<float> (index));
    }

    // Everything that is not under test goes out of the way.
    void neutralise()
    {
        for (const char* id : { "inputtransformer-enable", "filter-enable", "subcomp-enable", "hfcomp-enable", "hfsoftclip-enable",
                                "compressor-enable", "eq-enable", "width-enable", "outputtransformer-enable" })
            set (id, 0.0f);
        // The input section stays on with every gain at 0 dB, so the measured stage is the only
        // thing that differs from the reference chain.
        set ("input-enable", 1.0f);
        set ("input-gain", 0.0f);
        set ("output-gain", 0.0f);
        set ("output-autogain", 0.0f);
        set ("output-noise-enabled", 0.0f);
        set ("output-parallel-mix", 100.0f);
        set ("eq-sharp", 0.0f);
        set ("filter-sharp", 0.0f);
        // The band gains are zeroed so that enabling the equaliser later leaves only the one band
        // under test active.
        for (const char* id : { "eq-hi-gain", "eq-mid-gain", "eq-midlow-gain", "eq-low-gain" })
            set (id, 0.0f);
    }

    // Runs one period to settle and analyses the next; magnitudes in dB per tone.
    std::vector<double> measure()
    {
        // Because the stimulus repeats and the position wraps, the analysed period sees exactly
        // the samples of the settling period. Each tone therefore sits on a whole bin of the
        // steady-state output, with no spectral leakage between tones.
        run (kPeriod, nullptr);
        std::vector<float> out (static_cast<size_t> (kPeriod));
        run (kPeriod, out.data());

        std::vector<double> db (tones.size());
        for (size_t t = 0; t < tones.size(); ++t)
        {
            // Goertzel at the tone's bin
            const double w = 2.0 * kPi * tones[t].bin / kPeriod;
            const double coeff = 2.0 * std::cos (w);
            double s1 = 0.0, s2 = 0.0;
            for (float x : out)
            {
                const double s0 = x + coeff * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // Goertzel end step: this is |X[bin]|² of the captured period. Absolute scale does not
            // matter, since every response is later divided by a reference measured on the same
            // scale.
            const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
            // The floor stops log10 of zero for a silent bin.
            db[t] = 10.0 * std::log10 (std::max (power, 1e-300));
        }
        return db;
    }

    // The default in plain units, obtained by converting the normalised default back; an unknown
    // id gives 0.
    float defaultValue (const char* id)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
    }

    const std::vector<Tone>& getTones() const { return tones; }

private:
    // Tones step by 2^(1/48) from 10 Hz up to 0.45 × rate (43200 Hz at 96 kHz). Near the bottom,
    // neighbouring targets round to the same bin: at 96 kHz both 10 Hz and 10.15 Hz give bin 14,
    // so the second one is skipped.
    void buildStimulus()
    {
        const double nyquistShare = 0.45;
        int lastBin = 0;
        for (double hz = kLowestTone; hz < nyquistShare * sampleRate; hz *= std::pow (2.0, 1.0 / kTonesPerOctave))
        {
            const int bin = static_cast<int> (std::lround (hz * kPeriod / sampleRate));
            if (bin <= lastBin)
                continue;
            lastBin = bin;
            // The frequency is recomputed from the rounded bin, so the hz list handed to the
            // analysis is exact.
            tones.push_back ({ bin, bin * sampleRate / kPeriod, 0.0 });
        }
        // Schroeder phases keep the crest factor low
        const double count = static_cast<double> (tones.size());
        for (size_t k = 0; k < tones.size(); ++k)
            tones[k].phase = -kPi * static_cast<double> (k) * static_cast<double> (k + 1) / count;

        // N equal tones of peak amplitude A have a total RMS of A·√(N/2), so A = 0.0316·√(2/N)
        // sets the whole multisine to the target RMS.
        const double amplitude = kRmsLevel * std::sqrt (2.0 / count);
        stimulus.assign (static_cast<size_t> (kPeriod), 0.0f);
        // The sum is built in double and only rounded to float once it is complete.
        std::vector<double> accumulator (static_cast<size_t> (kPeriod), 0.0);
        for (const auto& tone : tones)
            for (int n = 0; n < kPeriod; ++n)
                accumulator[static_cast<size_t> (n)] += amplitude * std::cos (2.0 * kPi * tone.bin * n / kPeriod + tone.phase);
        for (int n = 0; n < kPeriod; ++n)
            stimulus[static_cast<size_t> (n)] = static_cast<float> (accumulator[static_cast<size_t> (n)]);
    }

    // Feeds the stimulus from the shared position to both channels, block by block. The processor
    // overwrites the buffer in place, and only the left channel is copied into capture, at offset
    // done.
    void run (int samples, float* capture)
    {
        juce::AudioBuffer<float> block (2, kBlockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < samples; done += kBlockSize)
        {
            const int n = std::min (kBlockSize, samples - done);
            // This resize matters only for a final partial block; it keeps the allocation, and a
            // period of 131072 splits into exactly 256 blocks of 512.
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const float x = stimulus[static_cast<size_t> ((position + i) % kPeriod)];
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            if (capture != nullptr)
                std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, capture + done);
            position = (position + n) % kPeriod;
        }
    }

    double sampleRate;
    orvane::Orvane7Processor processor;
    std::vector<Tone> tones;
    std::vector<float> stimulus;
    int position = 0;
};

// Index and parabolic refinement (in log frequency) of the largest |dB|.
struct Extreme
{
    double hz;
    double db;
};

// Among the points inside [fromHz, toHz], takes the one with the largest |dB|. If no point lies
// inside the range, best stays 0 and the first point is returned. At an array end, or when a
// neighbour falls outside the range, the raw point is returned without refinement.
Extreme findExtreme (const std::vector<double>& hz, const std::vector<double>& db, double fromHz, double toHz)
{
    size_t best = 0;
    double bestMagnitude = -1.0;
    for (size_t i = 0; i < hz.size(); ++i)
        if (hz[i] >= fromHz && hz[i] <= toHz && std::abs (db[i]) > bestMagnitude)
        {
            bestMagnitude = std::abs (db[i]);
            best = i;
        }
    if (best == 0 || best + 1 >= hz.size() || hz[best - 1] < fromHz || hz[best + 1] > toHz)
        return { hz[best], db[best] };

    const double x0 = std::log (hz[best - 1]), x1 = std::log (hz[best]), x2 = std::log (hz[best + 1]);
    const double y0 = db[best - 1], y1 = db[best], y2 = db[best + 1];
    // vertex of the parabola through three (unevenly spaced) points
    const double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
    // With the first differences d01 and d12, a is the second divided difference, which is the
    // parabola's curvature in ln(hz); a flat triple has no vertex.
    const double a = (d12 - d01) / (x2 - x0);
    if (a == 0.0)
        return { hz[best], db[best] };
    const double b = d01 - a * (x0 + x1);
    // The vertex is clamped to the span of the three points, so a nearly flat parabola cannot move
    // the frequency outside them.
    const double xv = std::clamp (-b / (2.0 * a), x0, x2);
    const double yv = y1 + (xv - x1) * (d01 + d12) * 0.5 + a * (xv - x1) * (xv - x1);
    // Whichever of yv and y1 is larger in magnitude is kept, so the refinement never reports a
    // smaller extreme than the sampled one.
    return { std::exp (xv), std::abs (yv) > std::abs (y1) ? yv : y1 };
}

// Frequency where the response crosses a level, scanning in the given direction.
double findCrossing (const std::vector<double>& hz, const std::vector<double>& db, double level, bool fromTop)
{
    const int count = static_cast<int> (hz.size());
    // Walks adjacent pairs upward from the lowest tone, or downward from the highest when fromTop
    // is set. Within the first pair whose offsets from level change sign, it interpolates linearly
    // in dB against ln(hz); for example a = 1 and b = −2 give t = 1/3. It returns 0 when the level
    // is never crossed.
    for (int k = 1; k < count; ++k)
    {
        const int i = fromTop ? count - 1 - k : k;
        const int j = fromTop ? i + 1 : i - 1;
        const double a = db[static_cast<size_t> (j)] - level, b = db[static_cast<size_t> (i)] - level;
        if ((a >= 0.0) != (b >= 0.0))
        {
            const double t = a / (a - b);
            return std::exp (std::log (hz[static_cast<size_t> (j)]) + t * (std::log (hz[static_cast<size_t> (i)]) - std::log (hz[static_cast<size_t> (j)])));
        }
    }
    return 0.0;
}

struct Band
{
    const char* name;
    const char* gainId;
    const char* frequencyId;
    enum Kind { lowShelf, bell, highShelf } kind;
    // These limits come from EQSection and clamp the set frequency the result is judged against.
    double lowestHz, highestHz; // the stage's own limits, narrower than some parameter ranges
};

std::vector<double> relativeTo (const std::vector<double>& measured, const std::vector<double>& reference)
{
    std::vector<double> db (measured.size());
    for (size_t i = 0; i < measured.size(); ++i)
        db[i] = measured[i] - reference[i];
    return db;
}

// Runs four models × four bands × sharp off/on × ±6 dB, which is 64 rows, or 16 when only one
// model is named. It returns how many SllAmok rows fail the tolerances; the other models are
// printed but never counted.
int measureEqualiser (Bench& bench, const std::vector<double>& hz, const std::vector<double>& reference, double rate, const std::string& only)
{
    using orvane::circuits::EQSection;
    const Band bands[] = {
        { "low", "eq-low-gain", "eq-low-freq", Band::lowShelf, EQSection::kLowFrequencyMin, EQSection::kLowFrequencyMax },
        { "mid-low", "eq-midlow-gain", "eq-midlow-freq", Band::bell, EQSection::kMidLowFrequencyMin, EQSection::kMidLowFrequencyMax },
        { "mid", "eq-mid-gain", "eq-mid-freq", Band::bell, EQSection::kMidFrequencyMin, EQSection::kMidFrequencyMax },
        { "high", "eq-hi-gain", "eq-hi-freq", Band::highShelf, EQSection::kHighFrequencyMin, EQSection::kHighFrequencyMax },
    };
    const char* models[] = { "SllAmok", "Pultey", "Maney", "Nevy" };
    int failures = 0;

    std::printf ("\nEqualiser: one band at a time at its default frequency, %.0f Hz host rate, -30 dBFS multisine.\n", rate);
    std::printf ("Bells: peak frequency and gain. Shelves: half-gain (corner) frequency and the plateau gain at the\n"
                 "band's far end; the last column is the largest deviation anywhere (shelf overshoot). The set\n"
                 "frequency is the parameter's default, limited to the stage's own range as the stage limits it.\n\n");
    std::printf ("| model | band | sharp | set Hz | set dB | measured Hz | measured dB | freq err %% | gain err dB | max dB @ Hz | check |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|---|---|\n");

    for (const char* model : models)
        if (only.empty() || only == model)
        for (const auto& band : bands)
            for (bool sharp : { false, true })
                for (float gain : { 6.0f, -6.0f })
                {
                    // Each row starts from a fully neutral state, so a gain left on a band by the
                    // previous row cannot leak into this one.
                    bench.neutralise();
                    bench.setChoice ("eq-model", model);
                    bench.set ("eq-enable", 1.0f);
                    bench.set ("eq-sharp", sharp ? 1.0f : 0.0f);
                    bench.set (band.gainId, gain);
                    const double parameterHz = bench.defaultValue (band.frequencyId);
                    // If the parameter's default lies beyond the stage's own range, the stage's
                    // limit is taken as the set frequency.
                    const double setHz = std::clamp (parameterHz, band.lowestHz, band.highestHz);
                    const auto db = relativeTo (bench.measure(), reference);

                    double featureHz = 0.0, featureDb = 0.0;
                    if (band.kind == Band::bell)
                    {
                        // A bell's peak is searched two octaves either side of the set frequency.
                        const auto peak = findExtreme (hz, db, 0.25 * setHz, 4.0 * setHz);
                        featureHz = peak.hz;
                        featureDb = peak.db;
                    }
                    else
                    {
                        const bool low = band.kind == Band::lowShelf;
                        // A shelf's plateau is read at the far end of the band: the lowest tone
                        // for a low shelf, the highest for a high shelf. The corner is then found
                        // by scanning in from the flat end for half that gain, for example +3 dB
                        // on a +6 dB shelf.
                        featureDb = low ? db.front() : db.back();
                        featureHz = findCrossing (hz, db, 0.5 * featureDb, ! low);
                    }
                    const auto overall = findExtreme (hz, db, hz.front(), hz.back());
                    // A bell measured at 1050 Hz against a set 1000 Hz gives +5 %, which is
                    // exactly at the limit.
                    const double frequencyError = featureHz / setHz - 1.0;
                    const double gainError = featureDb - gain;
                    const bool within = std::abs (frequencyError) <= kFrequencyTolerance && std::abs (gainError) <= kGainToleranceDb;
                    const bool checked = std::string (model) == "SllAmok";
                    if (checked && ! within)
                        ++failures;

                    std::printf ("| %s | %s | %s | %.0f | %+.1f | %.1f | %+.2f | %+.2f | %+.2f | %+.2f @ %.0f | %s |\n", model, band.name,
                                 sharp ? "on" : "off", setHz, gain, featureHz, featureDb, 100.0 * frequencyError, gainError, overall.db,
                                 overall.hz, checked ? (within ? "pass" : "FAIL") : (within ? "(within)" : "(outside)"));
                    std::fflush (stdout);
                }
    return failures;
}

void measureFilter (Bench& bench, const std::vector<double>& hz, const std::vector<double>& reference)
{
    const char* models[] = { "Pultey", "Maney", "SllAmok", "Nevy" };
    constexpr float lowCut = 80.0f, highCut = 16000.0f; // the high cut's lowest setting

    std::printf ("\nFilter: low cut %.0f Hz, high cut %.0f Hz. -3 dB points relative to the 1 kHz level, and the largest\n"
                 "passband deviation between them.\n\n", lowCut, highCut);
    std::printf ("| model | sharp | 1 kHz dB | low -3 dB Hz | high -3 dB Hz | passband max dB @ Hz | dB @ 40 Hz | dB @ 20 kHz |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");

    for (const char* model : models)
        for (bool sharp : { false, true })
        {
            bench.neutralise();
            bench.setChoice ("filter-model", model);
            bench.set ("filter-lowcut", lowCut);
            bench.set ("filter-highcut", highCut);
            bench.set ("filter-sharp", sharp ? 1.0f : 0.0f);
            bench.set ("filter-enable", 1.0f);
            const auto db = relativeTo (bench.measure(), reference);

            // Returns the first tone at or above f, clamped to the highest tone. For example, at a
            // 44100 Hz rate the tones stop below 19845 Hz, so a request for 20 kHz reads the top
            // tone.
            auto at = [&] (double f)
            {
                const auto it = std::lower_bound (hz.begin(), hz.end(), f);
                return db[static_cast<size_t> (std::min<std::ptrdiff_t> (it - hz.begin(), static_cast<std::ptrdiff_t> (hz.size()) - 1))];
            };
            const double mid = at (1000.0);
            // Both −3 dB points are taken relative to the 1 kHz level. The low one is found
            // scanning upward from the bottom, the high one scanning downward from the top.
            const double lowCorner = findCrossing (hz, db, mid - 3.0, false);
            const double highCorner = findCrossing (hz, db, mid - 3.0, true);
            std::vector<double> relative (db.size());
            for (size_t i = 0; i < db.size(); ++i)
                relative[i] = db[i] - mid;
            // The passband is searched from one octave above the low cut to one octave below the
            // high cut: 160 Hz to 8 kHz.
            const auto passband = findExtreme (hz, relative, 2.0 * lowCut, 0.5 * highCut);

            std::printf ("| %s | %s | %+.2f | %.1f | %.0f | %+.2f @ %.0f | %+.2f | %+.2f |\n", model, sharp ? "on" : "off", mid, lowCorner,
                         highCorner, passband.db, passband.hz, at (40.0) - mid, at (20000.0) - mid);
            std::fflush (stdout);
        }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The rate is never below 44100 Hz; text that is not a number parses to 0 and so also gives
    // 44100 Hz. An absent oversampling argument gives −1, which leaves the parameter at its
    // default.
    const double rate = argc > 1 ? std::max (44100.0, std::atof (argv[1])) : 96000.0;
    const int oversampling = argc > 2 ? std::atoi (argv[2]) : -1;
    Bench bench (rate, oversampling);
    std::vector<double> hz;
    for (const auto& tone : bench.getTones())
        hz.push_back (tone.hz);

    bench.neutralise();
    bench.measure(); // runs past the start-up limiter's window
    // The reference is the whole chain with every optional stage off. Dividing each response by it
    // cancels the oversampling filters and the input and output sections.
    const auto reference = bench.measure();

    const std::string only = argc > 3 ? argv[3] : "";
    const int failures = measureEqualiser (bench, hz, reference, rate, only);
    // Naming a model skips the filter measurement.
    if (only.empty())
        measureFilter (bench, hz, reference);

    std::printf ("\n%s\n", failures == 0 ? "clean topology: all bands within 5 % and 0.5 dB" : "clean topology: OUT OF TOLERANCE");
    return failures == 0 ? 0 : 1;
}
