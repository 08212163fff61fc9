#include "support/StreamFixture.h"

#include "engine/MasterSwitchFade.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 8;

// Drives the fade with an input of 0 and a chain that outputs 1 while it runs (while
// it is off the output is the input), so each output sample is the chain's share.
struct Drive
{
    MasterSwitchFade fade;
    DryRing silence;
    std::vector<double> share;
    std::vector<bool> applied;

    Drive()
    {
        fade.prepare (kRate);
        fade.reset (true);
        silence.prepare (kBlock);
    }

    void run (bool wanted, int samples)
    {
        for (int done = 0; done < samples; done += kBlock)
        {
            double block[kBlock];
            std::fill (std::begin (block), std::end (block), fade.isApplied() ? 1.0 : 0.0);
            const double zeros[kBlock] {};
            silence.write (zeros, static_cast<const double*> (nullptr), kBlock);
            fade.beginBlock (wanted);
            fade.process (block, static_cast<double*> (nullptr), kBlock, silence);
            share.insert (share.end(), std::begin (block), std::end (block));
            applied.insert (applied.end(), kBlock, fade.isApplied());
        }
    }

    double largestStep() const
    {
        double step = 0.0;
        for (size_t i = 1; i < share.size(); ++i)
            step = std::max (step, std::abs (share[i] - share[i - 1]));
        return step;
    }
};

int ms (double milliseconds) { return static_cast<int> (std::lround (milliseconds * 0.001 * kRate)); }
} // namespace

TEST (MasterSwitchFade, SwitchingOffAndOnAgainWithinSixMillisecondsReversesTheFade)
{
    Drive d;
    d.run (true, ms (2));
    d.run (false, ms (6));
    const double reached = d.share.back();
    d.run (true, ms (20));

    EXPECT_NEAR (reached, 0.5, 0.05) << "half way through the 12 ms fade-out";
    EXPECT_LE (d.largestStep(), 1.0 / ms (12) + 1e-12) << "the reversal continues from where the fade was";
    EXPECT_DOUBLE_EQ (d.share.back(), 1.0);
    EXPECT_TRUE (std::all_of (d.applied.begin(), d.applied.end(), [] (bool a) { return a; })) << "the chain never stopped";
    EXPECT_EQ (d.fade.state(), MasterSwitchFade::State::idle);
}

TEST (MasterSwitchFade, SwitchingOffFadesToTheInputAndSwitchingOnHoldsTheChainUnheardFirst)
{
    Drive d;
    d.run (false, ms (40));
    EXPECT_FALSE (d.fade.isApplied());
    EXPECT_EQ (d.fade.state(), MasterSwitchFade::State::idle);
    // The processed share reaches 0 after 12 ms, and the applied state turns over there.
    const auto firstSilent = std::find (d.share.begin(), d.share.end(), 0.0) - d.share.begin();
    EXPECT_NEAR (static_cast<double> (firstSilent), ms (12), kBlock);

    const auto onAt = d.share.size();
    d.run (true, ms (60));
    EXPECT_TRUE (d.fade.isApplied());
    // 12 ms of fading between identical signals (here: share of a chain that does not
    // run), then 20 ms unheard, then 12 ms in.
    const auto firstHeard = static_cast<size_t> (std::find_if (d.share.begin() + static_cast<long> (onAt) + ms (12) + kBlock, d.share.end(),
                                                               [] (double s) { return s > 0.0; })
                                                 - d.share.begin());
    EXPECT_NEAR (static_cast<double> (firstHeard - onAt), ms (12) + ms (20), kBlock + 1);
    EXPECT_DOUBLE_EQ (d.share.back(), 1.0);
}

TEST (MasterSwitchFade, TheProcessorStopsAndRestartsTheChainWithTheSwitch)
{
    Orvane7Processor p;
    prepare (p, kRate, 64);
    Stream s { p, 64, kRate };
    s.seconds (0.05);
    EXPECT_TRUE (p.isChainRunning());
    EXPECT_GT (p.computeLatency(), 0);

    setParameter (p, "input-enable", 0.0f);
    s.seconds (0.03);
    EXPECT_FALSE (p.isChainRunning());
    EXPECT_FALSE (p.getMetering().running.load());
    EXPECT_EQ (p.computeLatency(), 0);
    // The chain is off: the output is the input.
    const int at = s.position() - 32;
    EXPECT_FLOAT_EQ (s.outLeft[static_cast<size_t> (at)], s.inLeft[static_cast<size_t> (at)]);

    setParameter (p, "input-enable", 1.0f);
    s.seconds (0.06);
    EXPECT_TRUE (p.isChainRunning());
    EXPECT_EQ (p.getMasterFadeState(), MasterSwitchFade::State::idle);
}
