#include "support/StreamFixture.h"

#include "engine/StartupLimiter.h"

using namespace orvane;
using namespace orvane::test;

TEST (StartupLimiter, HoldsALoudChainToTheInputPeakForTheFirst300MillisecondsOfSignal)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    struct Case
    {
        const char* name;
        double silenceFirst; // seconds of silence before the signal starts
    };
    const Case cases[] = { { "signal from the start", 0.0 }, { "after 200 ms of silence", 0.2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Orvane7Processor p;
        // A chain far louder than its input.
        setParameter (p, "input-gain", 12.0f);
        setParameter (p, "output-gain", 12.0f);
        prepare (p, rate, blockSize);
        EXPECT_TRUE (p.isStartupLimiterArmed());

        Stream s { p, blockSize, rate };
        s.amplitude = 0.0f;
        s.seconds (c.silenceFirst);
        s.amplitude = 0.05f;
        const int signalFrom = s.position();
        s.seconds (0.3);
        const int windowEnd = signalFrom + static_cast<int> (0.3 * rate);
        s.seconds (0.5);

        for (int from = signalFrom; from + blockSize <= windowEnd; from += blockSize)
        {
            // Against the input's peak over the limiter's hold, which covers the latency.
            const int inFrom = std::max (signalFrom, from - static_cast<int> (StartupLimiter::kInputHoldSeconds * rate));
            const float in = std::max (Stream::peak (s.inLeft, inFrom, from + blockSize), Stream::peak (s.inRight, inFrom, from + blockSize));
            const float out = std::max (Stream::peak (s.outLeft, from, from + blockSize), Stream::peak (s.outRight, from, from + blockSize));
            ASSERT_LE (out, in * (1.0f + 1e-5f)) << "block at " << (from - signalFrom) / rate * 1000.0 << " ms";
        }

        // Released afterwards: the chain's own level comes through.
        const int end = s.position();
        EXPECT_GT (Stream::peak (s.outLeft, end - 4800, end), 4.0f * Stream::peak (s.inLeft, end - 4800, end));
        EXPECT_FALSE (p.isStartupLimiterArmed());
    }
}

TEST (StartupLimiter, LetsGoOverAboutFiftyMilliseconds)
{
    constexpr double rate = 48000.0;
    StartupLimiter limiter;
    limiter.prepare (rate);
    limiter.arm();

    // Input peak 0.1, output peak 1: held to a tenth while the window lasts.
    std::vector<double> block (480);
    const auto run = [&] {
        std::fill (block.begin(), block.end(), 0.1);
        limiter.measureInput (block.data(), static_cast<const double*> (nullptr), 480);
        std::fill (block.begin(), block.end(), 1.0);
        limiter.process (block.data(), static_cast<double*> (nullptr), 480);
    };
    for (int k = 0; k < 30; ++k) // 300 ms
        run();
    EXPECT_NEAR (block.back(), 0.1, 1e-9);
    run(); // 10 ms after the window
    EXPECT_GT (block.back(), 0.1);
    EXPECT_LT (block.back(), 0.5);
    for (int k = 0; k < 40 && limiter.isArmed(); ++k)
        run();
    EXPECT_FALSE (limiter.isArmed()) << "disarmed once the gain is back";
    EXPECT_GT (limiter.gain(), 0.995);
}

TEST (StartupLimiter, ATransientsDelayedOutputIsHeldToItsInputPeakNotToTheNextBlock)
{
    // The chain's latency puts a click's output in the block after its input, where the
    // input is nearly silent: the output must be measured against the click's peak.
    StartupLimiter limiter;
    limiter.prepare (48000.0);
    limiter.arm();

    struct Block { double in, out, expected; };
    const Block blocks[] = {
        { 0.5, 0.0, 0.0 },   // the click goes in
        { 1e-5, 0.4, 0.4 },  // and comes out one block later: below its input peak, untouched
        { 1e-5, 0.8, 0.5 },  // louder than any input within the hold: held to that peak
    };
    std::vector<double> block (32);
    for (const auto& b : blocks)
    {
        std::fill (block.begin(), block.end(), b.in);
        limiter.measureInput (block.data(), static_cast<const double*> (nullptr), 32);
        std::fill (block.begin(), block.end(), b.out);
        limiter.process (block.data(), static_cast<double*> (nullptr), 32);
        EXPECT_NEAR (*std::max_element (block.begin(), block.end()), b.expected, 1e-9) << b.in << " -> " << b.out;
    }
}
