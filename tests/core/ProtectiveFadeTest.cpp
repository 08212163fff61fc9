/*
 * Tests the fade the processor puts around state restores and preset loads. The gain drops to
 * silence over a short fade-out, then climbs back linearly over a longer fade-in, and it restarts
 * if another request arrives mid-fade. The first two tests drive ProtectiveFade directly with
 * blocks of ones, so the output is the gain itself. The last test checks the same shape through
 * Orvane7Processor's output level.
 */
#include "support/StreamFixture.h"

#include "engine/ProtectiveFade.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr double kRate = 48000.0;

// The loop rounds samples up to whole blocks, so 256 samples in blocks of 64 gives four blocks.
// beginBlock precedes every process call, and the right channel pointer is passed as null.
std::vector<double> gainCurve (ProtectiveFade& fade, int samples, int blockSize)
{
    std::vector<double> gains;
    for (int done = 0; done < samples; done += blockSize)
    {
        std::vector<double> block (static_cast<size_t> (blockSize), 1.0);
        fade.beginBlock();
        fade.process (block.data(), static_cast<double*> (nullptr), blockSize);
        gains.insert (gains.end(), block.begin(), block.end());
    }
    return gains;
}
} // namespace

TEST (ProtectiveFade, FadesOutQuicklyAndBackInLinearly)
{
    struct Case
    {
        const char* name;
        int fadeOut, fadeIn;
    };
    // As the processor prepares them at 48 kHz: the reset fade around a state restore
    // and the preset fade around a preset load.
    const Case cases[] = {
        { "reset", 72, 14400 },
        { "preset", 8, 1920 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProtectiveFade fade;
        fade.prepare (c.fadeOut, c.fadeIn);
        EXPECT_EQ (gainCurve (fade, 256, 64), std::vector<double> (256, 1.0)) << "nothing happens without a request";

        fade.request();
        // The extra 256 samples keep index fadeOut + fadeIn inside the curve; for the reset case
        // that is 14728 samples, or 461 blocks of 32.
        const auto g = gainCurve (fade, c.fadeOut + c.fadeIn + 256, 32);
        EXPECT_DOUBLE_EQ (g[0], 1.0);
        for (int i = 1; i < c.fadeOut; ++i)
            EXPECT_LE (g[static_cast<size_t> (i)], g[static_cast<size_t> (i - 1)]) << "falls at " << i;
        EXPECT_EQ (g[static_cast<size_t> (c.fadeOut)], 0.0) << "silent once the fade-out is over";
        // Half way through the fade-in, at 72 + 7200 for the reset case, a linear ramp reads 0.5.
        EXPECT_NEAR (g[static_cast<size_t> (c.fadeOut + c.fadeIn / 2)], 0.5, 1e-9) << "linear fade-in";
        EXPECT_DOUBLE_EQ (g[static_cast<size_t> (c.fadeOut + c.fadeIn)], 1.0);
        EXPECT_FALSE (fade.isActive());
    }
}

TEST (ProtectiveFade, ARequestDuringAFadeStartsItAgain)
{
    ProtectiveFade fade;
    fade.prepare (8, 100);
    fade.request();
    // Sample 63 is 55 samples into the 100-sample fade-in, which is about 0.55 on a linear ramp.
    auto g = gainCurve (fade, 64, 16);
    EXPECT_GT (g.back(), 0.4);
    fade.request();
    g = gainCurve (fade, 16, 16);
    // A new request restarts the fade-out instead of continuing the fade-in, so sample 8 of the
    // next block is silent again.
    EXPECT_EQ (g[8], 0.0);
}

TEST (ProtectiveFade, StateRestoresAndProgramChangesFadeTheProcessorsOutput)
{
    struct Case
    {
        const char* name;
        bool restore;
        int fadeOut;
        double fadeInSeconds;
    };
    const Case cases[] = {
        { "state restore", true, 72, 0.3 },
        { "program change", false, 8, 0.04 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Orvane7Processor p;
        if (! c.restore)
            p.setCurrentProgram (0); // the same program again below, so the sound stays
        prepare (p, kRate, 256);
        Stream s { p, 256, kRate };
        s.seconds (0.8); // past the start-up limiter
        // The reference level is the RMS of the last 4800 samples, 0.1 s at 48 kHz.
        const double before = Stream::rms (s.outLeft, s.position() - 4800, s.position());

        juce::MemoryBlock block;
        p.getStateInformation (block);
        if (c.restore)
            p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        else
            p.setCurrentProgram (0);
        EXPECT_TRUE (c.restore ? p.isResetFadeRequested() : p.isPresetFadeRequested());

        const int at = s.position();
        s.seconds (c.fadeInSeconds + 0.2);
        // For the program change case this checks sample at + 8, the first sample after the
        // 8-sample fade-out.
        EXPECT_LE (Stream::peak (s.outLeft, at + c.fadeOut, at + c.fadeOut + 1), 1e-9f) << "silent after the fade-out";
        // For the program change this is at + 8 + 960, and the RMS is taken over 480 samples (10
        // ms) on each side.
        const int halfIn = at + c.fadeOut + static_cast<int> (c.fadeInSeconds * kRate / 2);
        EXPECT_LT (Stream::rms (s.outLeft, halfIn - 480, halfIn + 480), 0.75 * before) << "still fading in half way";
        const int end = s.position();
        EXPECT_NEAR (Stream::rms (s.outLeft, end - 4800, end) / before, 1.0, 0.1) << "back to full level";
    }
}
