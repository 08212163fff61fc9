/*
 * Checks that a jump in the position the host reports makes the processor fade in from silence
 * over TransportJumpFade::kFadeSeconds, while steady playback, a long host block that is split,
 * and hosts without a usable position leave the output alone. Each case runs two twin processors
 * on the same stream. One sits behind a scripted play head that jumps and the other behind a
 * steady one. Their left outputs are compared sample by sample from the jump on, and the reference
 * supplies the level the fade should scale.
 */
#include "support/StreamFixture.h"

#include "engine/TransportJumpFade.h"

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

// Reports a position only when hasPosition is set, and a time in samples only when hasSamples is
// also set, so a case can model a host that gives neither or only one; the test advances samples
// after every block.
struct ScriptedPlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    bool hasSamples = true;
    std::int64_t samples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (hasSamples)
            info.setTimeInSamples (samples);
        return info;
    }
};
} // namespace

TEST (TransportJumpFade, AJumpSilencesTheFirstSampleAndTheLevelIsBackAfterFiveMilliseconds)
{
    struct Case
    {
        const char* name;
        std::int64_t jumpBy;     // added to the position the host reports for the checked block
        int checkedBlockLength;  // a host block longer than the prepared length is split
        bool hasPosition, hasSamples;
        bool expectFade;
    };
    const Case cases[] = {
        { "playing on", 0, kBlock, true, true, false },
        { "loop back", -96000, kBlock, true, true, true },
        { "locate forward", 480000, kBlock, true, true, true },
        { "a long host block split into pieces", 0, 3 * kBlock + 5, true, true, false },
        { "a host without a position", -96000, kBlock, false, true, false },
        { "a host without a time in samples", -96000, kBlock, true, false, false },
    };

    // The fade length rounded to whole samples; a five-millisecond fade at 48 kHz gives 240.
    const int fadeLength = static_cast<int> (std::lround (TransportJumpFade::kFadeSeconds * kRate));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two instances with the same tolerances hear the same input; only one host jumps.
        Orvane7Processor jumping;
        auto reference = makeTwin (jumping);
        ScriptedPlayHead head, steady;
        head.hasPosition = c.hasPosition;
        head.hasSamples = c.hasSamples;
        jumping.setPlayHead (&head);
        reference->setPlayHead (&steady);
        prepare (jumping, kRate, kBlock);
        prepare (*reference, kRate, kBlock);

        Stream a { jumping, kBlock, kRate }, b { *reference, kBlock, kRate };
        // Both streams and both play heads advance by the same n, so the two positions stay
        // aligned except for the jump added to head alone.
        const auto play = [&] (int n) {
            a.block (n);
            b.block (n);
            head.samples += n;
            steady.samples += n;
        };
        // Past the start-up limiter, whose gain follows the level it sees.
        for (int k = 0; k < static_cast<int> (0.8 * kRate / kBlock); ++k)
            play (kBlock);

        // Index in the recorded output of the first sample of the checked block, the block whose
        // reported position carries the jump.
        const int at = a.position();
        // Added before the checked block so the host reports a discontinuous position for exactly
        // that block; with jumpBy 0 the position simply continues.
        head.samples += c.jumpBy;
        play (c.checkedBlockLength);
        // Six more blocks add 768 samples after the checked block, enough to cover the fade plus
        // the 256 full-level samples compared below.
        for (int k = 0; k < 6; ++k)
            play (kBlock);

        const auto out = [&] (const Stream& s, int i) { return s.outLeft[static_cast<size_t> (at + i)]; };
        if (c.expectFade)
        {
            EXPECT_EQ (a.outLeft[static_cast<size_t> (at)], 0.0f);
            EXPECT_EQ (a.outRight[static_cast<size_t> (at)], 0.0f);
            // Every 37th ramp sample must equal the reference scaled by k / fadeLength; with a
            // 240-sample fade, sample 120 is at half the reference level.
            for (int k = 1; k < fadeLength; k += 37)
                EXPECT_NEAR (out (a, k), out (b, k) * k / fadeLength, 1e-6f) << "sample " << k;
            // Exact equality from fadeLength on means the fade leaves no residual gain behind.
            for (int k = fadeLength; k < fadeLength + 256; ++k)
                ASSERT_EQ (out (a, k), out (b, k)) << "full level from sample " << k;
        }
        else
        {
            // Without a jump, or when the host gives no usable position, nothing may differ, not
            // even inside the window a fade would cover.
            for (int k = 0; k < fadeLength + 256; ++k)
                ASSERT_EQ (out (a, k), out (b, k)) << "untouched at sample " << k;
        }
    }
}
