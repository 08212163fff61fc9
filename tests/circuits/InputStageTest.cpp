/*
 * Tests InputStage, the stereo input-circuit model selected by circuit numbers 0, 1 and 2, through
 * its public block interface. makeStage fixes the setup order the tests rely on: circuit, prepare,
 * internal oversampling index, a fixed tolerance seed, then reset. run feeds the same signal to
 * both channels in blocks and collects the left output. Levels and distortion are measured with
 * the ToneAnalysis helpers on a tail after a settling run. The tests cover level and tone per
 * circuit, slew limit and device rate, latency and its padding, DC and silence handling, the idle
 * gate, circuit-change fades, load reporting, block-size independence and unprepared use.
 */
#include "circuits/InputStage.h"

#include "circuits/PowerSupplyModel.h"
#include "circuits/ThermalDrift.h"
#include "circuits/TransistorStage.h"
#include "circuits/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using orvane::circuits::InputStage;

namespace
{
constexpr double kPi = 3.141592653589793;
// Default processing block; stages are prepared for blocks of up to 16 * kBlock = 4096 samples.
constexpr int kBlock = 256;

// A fixed tolerance seed and the same arguments give stages that behave identically, which the
// noise and padding tests need when they compare two stages sample for sample; reset comes last so
// processing starts from cleared state with every setting applied.
std::unique_ptr<InputStage> makeStage (int circuit, double rate = 96000.0, int index = 1)
{
    auto stage = std::make_unique<InputStage>();
    stage->setCircuit (circuit);
    stage->prepare (rate, 16 * kBlock);
    stage->setInternalOversampling (index);
    stage->setTolerance (0x5eed5eed5eedULL, 0.2);
    stage->reset();
    return stage;
}

// Runs a stereo signal through the stage in blocks; returns the left output.
template <typename Signal>
std::vector<double> run (InputStage& stage, int samples, Signal signal, int block = kBlock, int startIndex = 0)
{
    std::vector<double> out (static_cast<size_t> (samples));
    std::vector<double> l (static_cast<size_t> (block)), r (static_cast<size_t> (block));
    // The last block may be short; for example, 1000 samples with block 256 are processed as 256,
    // 256, 256 and 232.
    for (int start = 0; start < samples; start += block)
    {
        const int n = std::min (block, samples - start);
        for (int i = 0; i < n; ++i)
        {
            // startIndex lets a later run continue the signal's phase where an earlier run
            // stopped, as the noise test does with 4800.
            l[static_cast<size_t> (i)] = signal (startIndex + start + i);
            r[static_cast<size_t> (i)] = l[static_cast<size_t> (i)];
        }
        // processBlock works in place, so the left buffer holds the output afterwards; only the
        // left channel is returned.
        stage.processBlock (l.data(), r.data(), n);
        std::copy (l.begin(), l.begin() + n, out.begin() + start);
    }
    return out;
}

auto sine (double amplitude, double hz, double rate)
{
    // Captures by value, so the returned generator outlives the call.
    return [=] (int i) { return amplitude * std::sin (2.0 * kPi * hz * i / rate); };
}

auto silence()
{
    return [] (int) { return 0.0; };
}

std::vector<double> tail (const std::vector<double>& x, int samples)
{
    // Requires samples to be no more than x.size().
    return std::vector<double> (x.end() - samples, x.end());
}

double gainDb (InputStage& stage, double amplitude, double hz, double rate)
{
    // One second of settling, 96000 samples at 96 kHz, lets the coupling filters and DC handling
    // settle before the measured tail.
    const int settle = static_cast<int> (rate);
    const int measure = orvane::testing::wholePeriods (hz, rate, 0.2);
    const auto out = run (stage, settle + measure, sine (amplitude, hz, rate));
    // Measured output tone amplitude over input amplitude in dB; for example, 0.125 in and 0.125
    // out gives 0 dB.
    return 20.0 * std::log10 (orvane::testing::toneAmplitude (tail (out, measure), hz, rate) / amplitude);
}
} // namespace

TEST (InputStageTest, EachCircuitIsCloseToUnityGainWithItsOwnColour)
{
    const double rate = 96000.0;
    for (int circuit : { 0, 1, 2 })
    {
        auto stage = makeStage (circuit, rate);
        const double db = gainDb (*stage, 0.125, 1000.0, rate);
        // The 1.5 dB window leaves room for each circuit's own colour at 1 kHz.
        EXPECT_NEAR (db, 0.0, 1.5) << "circuit " << circuit;
    }
}

TEST (InputStageTest, NevyLiftsTheLowEndAboveTheOtherCircuits)
{
    // All three share the device's 20 Hz coupling; Nevy adds its +0.4 dB shelf below
    // 200 Hz on top.
    const double rate = 96000.0;
    // Each measurement uses a fresh stage, so the 60 Hz and 1 kHz runs share no state; the result
    // is the 60 Hz response relative to 1 kHz.
    const auto lowMinusMid = [rate] (int circuit) {
        auto low = makeStage (circuit, rate);
        auto mid = makeStage (circuit, rate);
        return gainDb (*low, 0.05, 60.0, rate) - gainDb (*mid, 0.05, 1000.0, rate);
    };
    const double sll = lowMinusMid (0);
    const double nevy = lowMinusMid (1);
    // Nevy sits 0.2 to 0.4 dB above circuit 0 at 60 Hz, and circuit 0 alone is already below its 1
    // kHz level there.
    EXPECT_NEAR (nevy - sll, 0.3, 0.1);
    EXPECT_LT (sll, 0.0);
}

TEST (InputStageTest, SlewLimitFollowsTheGainBandwidthAtTheDeviceRate)
{
    // The device rate is hostRate times 2^index; for example, 192000 * 16 = 3072000. Most limits
    // are written as a gain-bandwidth figure times a shared constant divided by the device rate,
    // so the per-sample limit shrinks as the device rate rises.
    const struct
    {
        int circuit;
        double hostRate;
        int index;
        double deviceRate;
        double limit;
    } cases[] = {
        { 0, 48000.0, 1, 96000.0, 9.057971014492754 },
        { 1, 48000.0, 1, 96000.0, 3.0e6 * 0.07246376811594203 / 96000.0 },
        { 2, 96000.0, 2, 384000.0, 1.5e6 * 0.07246376811594203 / 384000.0 },
        { 0, 192000.0, 4, 3072000.0, 12.0e6 * 0.07246376811594203 / 3072000.0 },
    };
    for (const auto& c : cases)
    {
        auto stage = makeStage (c.circuit, c.hostRate, c.index);
        EXPECT_DOUBLE_EQ (stage->deviceRate(), c.deviceRate);
        // Absolute tolerance of 1e-12 on the per-sample limit.
        EXPECT_NEAR (stage->slewLimitPerSample(), c.limit, 1e-12) << "circuit " << c.circuit;
    }

    // A re-prepare at another rate (a run-time change of the main factor) keeps the
    // internal oversampler running: the same device rate and latency as a new stage.
    auto stage = makeStage (0, 96000.0, 1);
    // With internal index 1 kept, 48 kHz doubles to a 96 kHz device rate, and latency must equal
    // that of a stage built at 48 kHz.
    stage->prepare (48000.0, 16 * kBlock);
    EXPECT_TRUE (stage->isInternalOversamplingActive());
    EXPECT_DOUBLE_EQ (stage->deviceRate(), 96000.0);
    EXPECT_EQ (stage->latency(), makeStage (0, 48000.0, 1)->latency());
}

TEST (InputStageTest, DevicesRunAtTheChainRateFrom8x)
{
    // main oversampling index -> the stage's internal index and its device rate at 48 kHz
    const struct
    {
        int mainIndex;
        int internalIndex;
        double deviceRate;
    } cases[] = { { 1, 1, 192000.0 }, { 2, 1, 384000.0 }, { 3, 0, 384000.0 }, { 4, 0, 768000.0 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (InputStage::internalIndexFor (c.mainIndex), c.internalIndex) << "main index " << c.mainIndex;
        auto stage = makeStage (0, 48000.0 * (1 << c.mainIndex), c.internalIndex);
        EXPECT_DOUBLE_EQ (stage->deviceRate(), c.deviceRate) << "main index " << c.mainIndex;
        // Internal oversampling is reported active exactly when the internal index is nonzero.
        EXPECT_EQ (stage->isInternalOversamplingActive(), c.internalIndex > 0);
    }
}

TEST (InputStageTest, TheSolveKeepsTheConvergedCharacter)
{
    // Gain and THD of a 100 Hz sine with the solve the stage runs against solves
    // converged to the rounding floor: within 0.1 dB and 5 % of the THD.
    const double rate = 96000.0;
    // 0.3 s of settling is 28800 samples at 96 kHz.
    const int settle = static_cast<int> (0.3 * rate);
    const int measure = orvane::testing::wholePeriods (100.0, rate, 0.2);
    for (int circuit : { 0, 1 })
        for (double amplitude : { 0.125, 0.5 })
        {
            auto solved = makeStage (circuit, rate);
            auto converged = makeStage (circuit, rate);
            // Only this stage gets TransistorStage's converged tolerance and step limit; the other
            // keeps the solve limits the stage runs with by default.
            converged->setSolveLimits (orvane::circuits::TransistorStage::kConvergedTolerance,
                                       orvane::circuits::TransistorStage::kConvergedMaxSteps);
            const auto a = tail (run (*solved, settle + measure, sine (amplitude, 100.0, rate)), measure);
            const auto b = tail (run (*converged, settle + measure, sine (amplitude, 100.0, rate)), measure);
            const double gainDifferenceDb = 20.0 * std::log10 (orvane::testing::toneAmplitude (a, 100.0, rate)
                                                               / orvane::testing::toneAmplitude (b, 100.0, rate));
            // Ratio of THD between default and converged solves, which must stay within 5 % of 1.
            const double thdRatio = orvane::testing::harmonicDistortion (a, 100.0, rate) / orvane::testing::harmonicDistortion (b, 100.0, rate);
            EXPECT_NEAR (gainDifferenceDb, 0.0, 0.1) << "circuit " << circuit << " amplitude " << amplitude;
            EXPECT_NEAR (thdRatio, 1.0, 0.05) << "circuit " << circuit << " amplitude " << amplitude;
        }
}

TEST (InputStageTest, At16xTheDevicesAtTheChainRateFoldNoLineAboveMinus100Db)
{
    // A 9 kHz sine at -6 dBFS: its harmonics above 384 kHz fold back onto multiples of
    // 3 kHz. Those in the audio band that are not harmonics themselves stay 100 dB
    // below the fundamental. The block holds whole periods of 3 kHz, so the lines do
    // not leak into each other.
    const double rate = 768000.0;
    const int settle = static_cast<int> (0.1 * rate);
    // At 768 kHz one period of 3 kHz is 256 samples, so this is 38400 samples.
    const int measure = 150 * 256; // 150 periods of 3 kHz
    for (int circuit : { 0, 1, 2 })
    {
        // internalIndexFor(4) gives 0, so the devices run at the 768 kHz chain rate with no
        // oversampler of their own.
        auto stage = makeStage (circuit, rate, InputStage::internalIndexFor (4));
        const auto out = tail (run (*stage, settle + measure, sine (0.5011872336272722, 9000.0, rate)), measure);
        const double fundamental = orvane::testing::toneAmplitude (out, 9000.0, rate);
        // Multiples of 3 kHz up to 24 kHz, leaving out 9 and 18 kHz, which are the fundamental and
        // its second harmonic.
        for (double hz : { 3000.0, 6000.0, 12000.0, 15000.0, 21000.0, 24000.0 })
        {
            const double db = 20.0 * std::log10 (orvane::testing::toneAmplitude (out, hz, rate) / fundamental);
            EXPECT_LT (db, -100.0) << "circuit " << circuit << " at " << hz << " Hz";
        }
    }
}

TEST (InputStageTest, SilentInputGivesTheSettledDcOffsetNotTheDeviceIdle)
{
    // A fresh stage has no DC estimate; with nothing playing it outputs only its
    // small offset (ramped in), whatever the device would do at idle.
    const struct
    {
        int circuit;
        double offset;
    } cases[] = { { 0, 2e-6 }, { 1, 200e-6 }, { 2, 800e-6 } };

    for (const auto& c : cases)
    {
        auto stage = makeStage (c.circuit);
        // 0.1 s of silence: the first sample must still be below the offset because it ramps in,
        // and the last 4800 samples must equal it within 1e-15.
        const auto out = run (*stage, 9600, silence());
        EXPECT_EQ (out.front(), out.front()); // finite
        EXPECT_LT (std::abs (out.front()), c.offset);
        for (double v : tail (out, 4800))
            ASSERT_NEAR (v, c.offset, 1e-15) << "circuit " << c.circuit;
    }
}

TEST (InputStageTest, SilenceAfterSignalHoldsTheBlockDcEstimate)
{
    for (int circuit : { 0, 1, 2 })
    {
        auto stage = makeStage (circuit);
        // Programme with a DC component, then digital silence.
        run (*stage, 96000, [] (int i) { return 0.2 + 0.3 * std::sin (2.0 * kPi * 440.0 * i / 96000.0); });
        const double estimate = stage->dcEstimate (0);
        EXPECT_NE (estimate, 0.0);

        const auto out = run (*stage, 9600, silence());
        // Exactly equal, so silence leaves the held estimate untouched.
        EXPECT_EQ (stage->dcEstimate (0), estimate);
        // No device ringing: once the programme's delayed tail has come out, the silent
        // output moves only as slowly as the coupling filters let the held estimate through.
        double largestStep = 0.0;
        // Skips 2 * latency + 8 samples, enough for the programme still passing through the
        // delayed path to leave, then bounds the step between neighbouring samples.
        for (auto i = static_cast<size_t> (2 * stage->latency() + 8); i < out.size(); ++i)
            largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
        EXPECT_LT (largestStep, 1e-3) << "circuit " << circuit;
    }
}

TEST (InputStageTest, AmokIdleGateSettlesToMinusTenAndOpensWithin1_8ms)
{
    const double rate = 96000.0;
    auto stage = makeStage (2, rate);

    // Below the gate threshold the tube stage slowly backs off to 0.3.
    // The open reference: four times the level, just above the threshold, scaled
    // back (the stage is linear down here).
    const double quiet = 5e-5;
    const int hold = orvane::testing::wholePeriods (1000.0, rate, 0.05);
    auto reference = makeStage (2, rate);
    // Reference stage at 4 * quiet = 2e-4 for one second, which keeps the gate open; the factor
    // 0.25 then scales its level back to the quiet input, relying on linear behaviour at this
    // level.
    const auto opened = run (*reference, static_cast<int> (rate), sine (4.0 * quiet, 1000.0, rate));
    const double openLevel = 0.25 * orvane::testing::toneAmplitude (tail (opened, hold), 1000.0, rate);
    EXPECT_EQ (reference->gateGain(), 1.0);

    // Three seconds at 5e-5 give the gate time to close nearly fully.
    const auto closed = run (*stage, 3 * static_cast<int> (rate), sine (quiet, 1000.0, rate));
    const double closedLevel = orvane::testing::toneAmplitude (tail (closed, hold), 1000.0, rate);
    EXPECT_LT (stage->gateGain(), 0.01);
    // The closed-to-open ratio must be 20 log10(0.3), about -10.5 dB, within 0.3 dB.
    EXPECT_NEAR (20.0 * std::log10 (closedLevel / openLevel), 20.0 * std::log10 (0.3), 0.3);

    // Signal returns: fully open within 1.8 ms.
    const int opening = static_cast<int> (std::ceil (0.0018 * rate)) + 1;
    run (*stage, opening, [] (int) { return 0.01; }, opening);
    EXPECT_EQ (stage->gateGain(), 1.0);
}

TEST (InputStageTest, GateOnlyActsOnTheTubeCircuit)
{
    auto stage = makeStage (0);
    // The same quiet tone for three seconds leaves circuit 0's gate fully open.
    run (*stage, 3 * 96000, sine (5e-5, 1000.0, 96000.0));
    EXPECT_EQ (stage->gateGain(), 1.0);
}

TEST (InputStageTest, LatencyMatchesTheDelayOfTheWetPath)
{
    const double rate = 96000.0;
    const auto burst = [] (int i) {
        // Gaussian envelope centred on sample 512 with a width scale of 96 samples, 1 ms at 96
        // kHz, on a 4 kHz carrier.
        const double t = (i - 512) / 96.0;
        return 0.2 * std::exp (-t * t) * std::sin (2.0 * kPi * 4000.0 * i / 96000.0);
    };

    for (int index : { 0, 1, 2, 3, 4 })
    {
        auto stage = makeStage (0, rate, index);
        const int latency = stage->latency();
        // without its own oversampler the stage adds no delay
        if (index == 0)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GT (latency, 0) << "index " << index;
        // A granularity of 1 means no padding, so the static latencyFor must agree with the stage.
        EXPECT_EQ (latency, InputStage::latencyFor (index, 1)) << "index " << index;

        // The lag at which the output best matches a short tone burst.
        const int length = 4096;
        const auto out = run (*stage, length, burst);
        int bestLag = 0;
        double best = -1.0;
        // The lag with the greatest cross-correlation between burst and output within 0..255 is
        // taken as the measured delay, allowed to be one sample off.
        for (int lag = 0; lag < 256; ++lag)
        {
            double correlation = 0.0;
            for (int i = 0; i + lag < length; ++i)
                correlation += burst (i) * out[static_cast<size_t> (i + lag)];
            if (correlation > best)
            {
                best = correlation;
                bestLag = lag;
            }
        }
        EXPECT_NEAR (bestLag, latency, 1) << "index " << index;
    }
}

TEST (InputStageTest, PaddedLatencyIsAWholeMultipleOfTheGranularityAndMatchesTheWetPath)
{
    // An impulse through a linear-ish small signal shows the wet path's delay; the
    // padding moves it by exactly the samples it adds.
    const double rate = 96000.0;
    constexpr int kLength = 2048; // the burst has not died away to exact zeros yet
    const auto burst = [] (int i) {
        const double t = (i - 512) / 96.0;
        return 0.2 * std::exp (-t * t) * std::sin (2.0 * kPi * 4000.0 * i / 96000.0);
    };
    auto plain = makeStage (0, rate, 1);
    const int own = plain->latency();
    EXPECT_EQ (own, InputStage::latencyFor (1, 1));
    const auto reference = run (*plain, kLength, burst);

    for (int granularity : { 2, 4, 8, 16 })
    {
        auto stage = makeStage (0, rate, 1);
        // The padded latency is the next multiple of the granularity at or above the stage's own;
        // for example, an own latency of 13 with granularity 8 would give 16 and a shift of 3.
        stage->setLatencyGranularity (granularity);
        const int padded = stage->latency();
        EXPECT_EQ (padded % granularity, 0) << granularity;
        EXPECT_GE (padded, own);
        EXPECT_LT (padded - own, granularity);
        EXPECT_EQ (padded, InputStage::latencyFor (1, granularity));

        // Same stage, same input: the output is the unpadded one, later by the padding.
        const auto out = run (*stage, kLength, burst);
        const int shift = padded - own;
        double worst = 0.0;
        for (int i = shift; i < kLength; ++i)
            worst = std::max (worst, std::abs (out[static_cast<size_t> (i)] - reference[static_cast<size_t> (i - shift)]));
        EXPECT_LT (worst, 1e-12) << granularity;
    }
}

TEST (InputStageTest, DisabledStagePassesTheInputDelayedLikeTheWetPath)
{
    auto stage = makeStage (1);
    stage->setEnabled (false);
    // Reset after disabling, so the run starts from a cleared state.
    stage->reset();
    const int latency = stage->latency();
    const auto signal = sine (0.4, 997.0, 96000.0);
    const auto out = run (*stage, 4096, signal);
    for (int i = latency; i < 4096; ++i)
        ASSERT_DOUBLE_EQ (out[static_cast<size_t> (i)], signal (i - latency)) << "sample " << i;
}

TEST (InputStageTest, CircuitChangesFadeOnlyWhenTheDeviceChanges)
{
    const double rate = 96000.0;
    const struct
    {
        int from, to;
        bool fades;
    } cases[] = { { 0, 1, false }, { 1, 0, false }, { 0, 2, true }, { 2, 1, true } };

    for (const auto& c : cases)
    {
        auto stage = makeStage (c.from, rate);
        run (*stage, 4800, sine (0.2, 500.0, rate));
        stage->setCircuit (c.to);
        EXPECT_EQ (stage->circuit() == c.to, ! c.fades) << c.from << "->" << c.to;

        double lowestMix = 1.0;
        // Twenty blocks of 96 samples, 20 ms at 96 kHz, reading mix() after each block.
        for (int block = 0; block < 20; ++block)
        {
            run (*stage, 96, sine (0.2, 500.0, rate), 96);
            lowestMix = std::min (lowestMix, stage->mix());
        }
        EXPECT_EQ (stage->circuit(), c.to);
        if (c.fades)
            EXPECT_EQ (lowestMix, 0.0) << c.from << "->" << c.to;
        else
            EXPECT_EQ (lowestMix, 1.0) << c.from << "->" << c.to;

        // After another 4800 samples any fade must have finished with mix back at 1.
        run (*stage, 4800, sine (0.2, 500.0, rate));
        EXPECT_EQ (stage->mix(), 1.0);
    }
}

TEST (InputStageTest, NoiseSwitchChangesNothingAudible)
{
    // The device models add no noise, so the switch must not fade the stage either.
    for (int circuit : { 0, 2 })
    {
        SCOPED_TRACE (circuit);
        auto switched = makeStage (circuit);
        auto steady = makeStage (circuit);
        switched->setNoise (true);
        steady->setNoise (true);
        const auto first = run (*switched, 4800, sine (0.3, 500.0, 96000.0));
        // Two stages with the same setup give identical output with noise on.
        EXPECT_EQ (first, run (*steady, 4800, sine (0.3, 500.0, 96000.0)));

        switched->setNoise (false);
        EXPECT_FALSE (switched->triodeNoise());
        EXPECT_FALSE (switched->transistorNoise());
        // Both continue at sample 4800 for phase continuity, and after switching noise off the
        // outputs must still match exactly.
        EXPECT_EQ (run (*switched, 4800, sine (0.3, 500.0, 96000.0), kBlock, 4800),
                   run (*steady, 4800, sine (0.3, 500.0, 96000.0), kBlock, 4800));
        EXPECT_EQ (switched->mix(), 1.0);
    }
}

TEST (InputStageTest, LoadFollowsTheInputAndTheCircuit)
{
    const struct
    {
        int circuit;
        double quiescent;
    } cases[] = { { 0, 0.02 }, { 1, 0.02 }, { 2, 0.04 } };

    for (const auto& c : cases)
    {
        auto stage = makeStage (c.circuit);
        run (*stage, 960, silence());
        // After 960 samples of silence the load equals the circuit's quiescent value exactly, and
        // the signed load is zero.
        EXPECT_DOUBLE_EQ (stage->loadAt (0), c.quiescent);
        EXPECT_EQ (stage->signedLoadAt (0), 0.0);

        std::vector<double> l (64, 0.5), r (64, 0.25);
        stage->processBlock (l.data(), r.data(), 64);
        // Left 0.5 plus right 0.25 gives 0.75 * 0.03 = 0.0225 on top of the quiescent value, for
        // example 0.0425 for circuit 0. Index 10 lies inside the 64-sample block.
        EXPECT_NEAR (stage->loadAt (10), 0.75 * 0.03 + c.quiescent, 1e-12);
        EXPECT_NEAR (stage->signedLoadAt (10), 0.75 * 0.03, 1e-12);

        std::fill (l.begin(), l.end(), -0.5);
        std::fill (r.begin(), r.end(), -0.25);
        stage->processBlock (l.data(), r.data(), 64);
        // Negative input gives a negative signed load of the same size.
        EXPECT_NEAR (stage->signedLoadAt (10), -0.75 * 0.03, 1e-12);
    }
}

TEST (InputStageTest, LongBlocksAndMonoGiveTheSameResult)
{
    const double rate = 96000.0;
    const auto signal = sine (0.3, 1234.0, rate);
    // 16 * 256 * 3 + 77 = 12365 samples, three times the prepared 4096 plus a remainder.
    const int total = 16 * kBlock * 3 + 77; // longer than the prepared block

    auto reference = makeStage (2, rate);
    const auto expected = run (*reference, total, signal, kBlock);

    auto longBlocks = makeStage (2, rate);
    const auto inOne = run (*longBlocks, total, signal, total);

    auto mono = makeStage (2, rate);
    std::vector<double> monoOut (static_cast<size_t> (total));
    for (int i = 0; i < total; ++i)
        monoOut[static_cast<size_t> (i)] = signal (i);
    for (int start = 0; start < total; start += kBlock)
        mono->processBlock (monoOut.data() + start, nullptr, std::min (kBlock, total - start));

    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_NEAR (inOne[i], expected[i], 1e-12) << "sample " << i;
        ASSERT_NEAR (monoOut[i], expected[i], 1e-12) << "sample " << i;
    }
}

TEST (InputStageTest, SupplyAndThermalStateKeepTheLevel)
{
    const double rate = 96000.0;
    // Supply and drift are locals that outlive both stages; the drift is advanced 30 s and fed 1.0
    // for 60 s before use.
    orvane::circuits::PowerSupplyModel supply;
    supply.setCircuit (0);
    supply.prepare (rate);
    supply.reset();
    orvane::circuits::ThermalDrift drift;
    drift.prepare (rate);
    drift.setSeed (77);
    drift.advance (static_cast<int> (rate) * 30);
    drift.feed (1.0, static_cast<int> (rate) * 60);

    for (int circuit : { 0, 2 })
    {
        auto plain = makeStage (circuit, rate);
        auto loaded = makeStage (circuit, rate);
        loaded->setSupply (&supply);
        loaded->setThermalDrift (&drift);
        loaded->setAge (1.0, 0.0, 1.0, 1.0, 1.0);

        const double plainDb = gainDb (*plain, 0.5, 1000.0, rate);
        const double loadedDb = gainDb (*loaded, 0.5, 1000.0, rate);
        // Supply, drift and age settings together may move the 1 kHz gain by at most 0.5 dB.
        EXPECT_NEAR (loadedDb, plainDb, 0.5) << "circuit " << circuit;
    }
}

TEST (InputStageTest, UnpreparedStageStillProducesFiniteOutput)
{
    // Never prepared: processing must still give finite output, with zero latency and zero load.
    InputStage stage;
    std::vector<double> l (512), r (512);
    for (int i = 0; i < 512; ++i)
        l[static_cast<size_t> (i)] = r[static_cast<size_t> (i)] = 0.5 * std::sin (0.05 * i);
    stage.processBlock (l.data(), r.data(), 512);
    for (double v : l)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (stage.latency(), 0);
    EXPECT_EQ (stage.loadAt (0), 0.0);
}
