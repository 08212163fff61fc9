// One set of settings, reached every way a host or a user can reach it, must give the
// same sound and the same latency: the latency the host is told equals the delay the
// chain really has.
#include "support/ClickDelay.h"
#include "support/ProcessorFixture.h"

#include "presets/PresetFiles.h"

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr int kBlock = 512;

// Delay of a click through the processor, in host samples with a fraction.
double measureDelay (Orvane7Processor& p, double rate)
{
    const int length = 16 * kBlock;
    const int at = 4 * kBlock;
    std::vector<double> in (static_cast<size_t> (length)), out (static_cast<size_t> (length));
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += kBlock)
    {
        juce::AudioBuffer<double> b (2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            in[static_cast<size_t> (start + i)] = bandLimitedClick (start + i, at);
            b.setSample (0, i, in[static_cast<size_t> (start + i)]);
            b.setSample (1, i, in[static_cast<size_t> (start + i)]);
        }
        p.processBlock (b, midi);
        for (int i = 0; i < kBlock; ++i)
            out[static_cast<size_t> (start + i)] = b.getSample (0, i);
    }
    juce::ignoreUnused (rate);

    return clickDelay ([&] (int i) { return in[static_cast<size_t> (i)]; }, [&] (int i) { return out[static_cast<size_t> (i)]; }, at);
}

// Every stage off but the master switch, no hiss: the chain is all but linear and
// its delay is the latency alone.
void makeNearlyLinear (Orvane7Processor& p)
{
    disableAllStages (p);
    setParameter (p, "output-noise-enabled", 0.0f);
}

struct RateAndFactor
{
    double rate;
    int choice; // 0 2x ... 3 16x
};

std::string describe (const RateAndFactor& c)
{
    return std::to_string (static_cast<int> (c.rate)) + " Hz " + std::to_string (2 << c.choice) + "x";
}
} // namespace

TEST (SameSettings, ReportedLatencyIsTheMeasuredDelayAtEveryRateAndFactor)
{
    // A new instance already tells its latency: the default 2x with the master switch on.
    {
        Orvane7Processor fresh;
        EXPECT_EQ (fresh.getLatencySamples(), Orvane7Processor::latencyFor (1, true));
        EXPECT_EQ (fresh.getLatencySamples(), 29);
    }

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int choice = 0; choice < 4; ++choice)
        {
            const RateAndFactor c { rate, choice };
            Orvane7Processor p;
            makeNearlyLinear (p);
            setParameter (p, "output-oversampling", static_cast<float> (choice));
            // What a host reads at activation, before prepareToPlay has run.
            const int atActivation = p.getLatencySamples();
            prepare (p, rate, kBlock);
            const int settled = p.getLatencySamples();
            const double measured = measureDelay (p, rate);
            std::cout << "[          ] " << describe (c) << ": at activation " << atActivation << ", settled " << settled
                      << ", measured " << measured << std::endl;
            EXPECT_EQ (atActivation, settled) << describe (c);
            EXPECT_EQ (p.computeLatency(), settled) << describe (c);
            EXPECT_EQ (p.getReportedLatency(), settled) << describe (c);
            EXPECT_EQ (static_cast<int> (std::lround (measured)), settled) << describe (c) << " measured " << measured;
        }
}

namespace
{
// The settings every route reaches: a factory program with its circuit, TrueRail class,
// compressors and drives, and an oversampling choice of the user's.
constexpr const char* kProgram = "Punchy Master";

int programIndex (Orvane7Processor& p)
{
    for (int i = 0; i < p.getNumPrograms(); ++i)
        if (p.getProgramName (i) == kProgram)
            return i;
    return -1;
}

juce::MemoryBlock stateOf (Orvane7Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (Orvane7Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

struct Timeline
{
    static constexpr double changeAt = 0.1;   // seconds after prepare
    static constexpr double returnAt = 0.25;  // the oversampling round trip's way back
    static constexpr double compareFrom = 0.9;
    static constexpr double end = 1.0;
};

// A route to the settings: what it does before prepareToPlay, and what it does at the
// two points of the timeline while audio runs.
struct Route
{
    const char* name;
    std::function<void (Orvane7Processor&)> beforePrepare;
    std::function<void (Orvane7Processor&)> atChange;
    std::function<void (Orvane7Processor&)> atReturn;
};

struct RouteResult
{
    std::vector<double> out;
    int latencyAtActivation = -1;
    int latencySettled = -1;
    int runningLatency = -1;
};

RouteResult runRoute (const Route& route, double rate, const juce::MemoryBlock& seed)
{
    Orvane7Processor p;
    restore (p, seed); // the same unit (tolerances) for every route
    if (route.beforePrepare)
        route.beforePrepare (p);

    RouteResult result;
    result.latencyAtActivation = p.getLatencySamples();
    prepare (p, rate, kBlock);

    const int total = static_cast<int> (Timeline::end * rate) / kBlock * kBlock;
    const int changeBlock = static_cast<int> (Timeline::changeAt * rate) / kBlock;
    const int returnBlock = static_cast<int> (Timeline::returnAt * rate) / kBlock;
    juce::MidiBuffer midi;
    for (int block = 0; block * kBlock < total; ++block)
    {
        if (block == changeBlock && route.atChange)
            route.atChange (p);
        if (block == returnBlock && route.atReturn)
            route.atReturn (p);

        juce::AudioBuffer<double> b (2, kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            const double t = (block * kBlock + i) / rate;
            const double swell = 0.3 + 0.2 * std::sin (2.0 * M_PI * 1.7 * t);
            b.setSample (0, i, swell * (0.6 * std::sin (2.0 * M_PI * 97.0 * t) + 0.4 * std::sin (2.0 * M_PI * 1031.0 * t)));
            b.setSample (1, i, swell * (0.6 * std::sin (2.0 * M_PI * 97.0 * t + 0.3) + 0.4 * std::sin (2.0 * M_PI * 2203.0 * t)));
        }
        p.processBlock (b, midi);
        for (int i = 0; i < kBlock; ++i)
        {
            result.out.push_back (b.getSample (0, i));
            result.out.push_back (b.getSample (1, i));
        }
    }
    result.latencySettled = p.getLatencySamples();
    result.runningLatency = p.computeLatency();
    return result;
}

void settingsRoutesGiveTheSameSound (double rate, int choice)
{
    Orvane7Processor seedSource;
    const auto seed = stateOf (seedSource);

    // The settings, as a state block and as a preset file.
    Orvane7Processor target;
    restore (target, seed);
    const int program = programIndex (target);
    ASSERT_GE (program, 0);
    target.setCurrentProgram (program);
    setParameter (target, "output-oversampling", static_cast<float> (choice));
    const auto targetState = stateOf (target);
    const auto presetFile = juce::File::createTempFile (".orv7preset");
    ASSERT_TRUE (presets::writePresetFile (presetFile, kProgram, {}, target.getValueTreeState(), {}, {}));

    // The round trip passes through the factor furthest away.
    const float away = choice == 3 ? 0.0f : 3.0f;
    const auto chooseFactor = [choice] (Orvane7Processor& p) { setParameter (p, "output-oversampling", static_cast<float> (choice)); };

    const std::vector<Route> routes {
        { "prepare then settle",
          [&] (Orvane7Processor& p) {
              // A host setting the parameters one by one before it starts.
              auto& to = p.getValueTreeState();
              for (auto* param : target.getParameters())
                  if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                      to.getParameter (ranged->paramID)->setValueNotifyingHost (ranged->getValue());
          },
          {}, {} },
        { "restore before prepare", [&] (Orvane7Processor& p) { restore (p, targetState); }, {}, {} },
        { "restore while running", {}, [&] (Orvane7Processor& p) { restore (p, targetState); }, {} },
        { "factory program change", chooseFactor, [&] (Orvane7Processor& p) { p.setCurrentProgram (program); }, {} },
        { "preset file load", chooseFactor,
          [&] (Orvane7Processor& p) {
              p.requestPresetFade();
              ASSERT_TRUE (presets::loadPresetFile (presetFile, p.getValueTreeState()));
          },
          {} },
        { "oversampling round trip", [&] (Orvane7Processor& p) { restore (p, targetState); },
          [&] (Orvane7Processor& p) { setParameter (p, "output-oversampling", away); }, chooseFactor },
    };

    const double measured = [&] {
        Orvane7Processor p;
        makeNearlyLinear (p);
        chooseFactor (p);
        prepare (p, rate, kBlock);
        return measureDelay (p, rate);
    }();

    std::vector<RouteResult> results;
    for (const auto& route : routes)
        results.push_back (runRoute (route, rate, seed));
    presetFile.deleteFile();

    const auto& reference = results.front();
    const auto from = static_cast<size_t> (2.0 * static_cast<int> (Timeline::compareFrom * rate));
    double level = 0.0;
    for (size_t i = from; i < reference.out.size(); ++i)
        level = std::max (level, std::abs (reference.out[i]));
    ASSERT_GT (level, 0.05);

    for (size_t r = 0; r < routes.size(); ++r)
    {
        const auto& result = results[r];
        double worst = 0.0;
        for (size_t i = from; i < reference.out.size(); ++i)
            worst = std::max (worst, std::abs (result.out[i] - reference.out[i]));
        const double worstDb = worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0;
        std::cout << "[          ] " << describe ({ rate, choice }) << " " << routes[r].name << ": latency at activation "
                  << result.latencyAtActivation << ", settled " << result.latencySettled << ", measured " << measured
                  << "; largest difference " << worstDb << " dBFS" << std::endl;
        EXPECT_EQ (result.latencySettled, static_cast<int> (std::lround (measured))) << routes[r].name;
        EXPECT_EQ (result.runningLatency, result.latencySettled) << routes[r].name;
        // Reached before prepareToPlay the settings give the very same samples. Reached
        // while audio runs, the chain carries a little of its history (the compressors'
        // held release peaks above all) for longer than this render lasts.
        if (r < 2)
            EXPECT_EQ (worst, 0.0) << routes[r].name;
        else
            EXPECT_LT (worstDb, -60.0) << routes[r].name;
    }
}
} // namespace

TEST (SameSettings, EveryRouteToTheSettingsGivesTheSameSoundAndLatency)
{
    settingsRoutesGiveTheSameSound (48000.0, 0);
}
