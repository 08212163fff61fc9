/*
 * Checks that HalfBandOversampler gives exactly the same samples as juce::dsp::Oversampling with
 * equiripple half-band FIR filters. For each factor index, both run through the same sequence of
 * uneven stereo blocks. Every upsampled sample is compared, then both buffers get the same tanh
 * shaping in place, and the downsampled output is compared. A reset between two passes checks that
 * both return to identical state, and latency and the reported factor index must also agree.
 */
#include "circuits/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvane::circuits::HalfBandOversampler;

namespace
{
// Both oversamplers are prepared for this block size, every entry of blockLengths stays at or
// below it, and the four stereo buffers are sized to it.
constexpr int kMaxBlock = 64;

// A loud, broadband, channel-dependent test signal.
double testSignal (int channel, int i)
{
    const double t = static_cast<double> (i);
    // Two sines with channel-dependent phase and frequency, plus a 0.25 spike every seventh
    // sample, so content reaches high frequencies and the two channels differ; a channel mix-up or
    // a wrong filter state shows as a mismatch.
    return 0.6 * std::sin (0.37 * t + channel) + 0.3 * std::sin (2.9 * t * (channel + 1)) + (i % 7 == 0 ? 0.25 : 0.0);
}
} // namespace

// The stage replaces JUCE's FIR oversampler inside the input stage: for every factor,
// with blocks of changing length, a non-linear step in between (as the input stage
// runs its devices there) and a reset in the middle, it must give the same samples.
TEST (HalfBandOversamplerTest, MatchesJuceEquirippleOversamplerSampleForSample)
{
    // Lengths of 1, 2 and odd sizes make filter state carry across short and partial blocks; one
    // pass sums to 250 input samples.
    const int blockLengths[] = { 64, 1, 17, 64, 5, 33, 2, 64 };

    for (int index = 1; index <= HalfBandOversampler::kMaxFactorIndex; ++index)
    {
        SCOPED_TRACE ("factor index " + std::to_string (index));

        // The two trailing arguments of the JUCE constructor ask for maximum-quality filters and
        // integer latency, so the latency can be compared with EXPECT_EQ.
        juce::dsp::Oversampling<double> reference (2, static_cast<size_t> (index),
                                                   juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true);
        reference.initProcessing (kMaxBlock);
        HalfBandOversampler oversampler (index);
        oversampler.initProcessing (kMaxBlock);

        EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());
        EXPECT_EQ (oversampler.factorIndex(), index);

        std::vector<double> refLeft (kMaxBlock), refRight (kMaxBlock), left (kMaxBlock), right (kMaxBlock);
        int position = 0;
        // position keeps counting across both passes, so the second pass feeds new input after the
        // reset rather than repeating the first.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const int n : blockLengths)
            {
                for (int i = 0; i < n; ++i)
                {
                    // The chained assignment gives both implementations identical input in
                    // separate buffers, since each processes in place.
                    refLeft[static_cast<size_t> (i)] = left[static_cast<size_t> (i)] = testSignal (0, position + i);
                    refRight[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = testSignal (1, position + i);
                }
                position += n;

                double* channels[2] = { refLeft.data(), refRight.data() };
                juce::dsp::AudioBlock<double> block (channels, 2, static_cast<size_t> (n));
                auto up = reference.processSamplesUp (block);
                oversampler.processSamplesUp (left.data(), right.data(), n);

                // n << index is n times 2^index; for example, a block of 17 at index 2 gives 68
                // upsampled samples.
                ASSERT_EQ (up.getNumSamples(), static_cast<size_t> (n << index));
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < (n << index); ++i)
                    {
                        auto& mine = oversampler.upsampled (c)[i];
                        auto& theirs = up.getChannelPointer (static_cast<size_t> (c))[i];
                        // Exact equality, not a tolerance: any difference in arithmetic order
                        // fails here.
                        ASSERT_EQ (mine, theirs) << "up, channel " << c << ", sample " << i;
                        // Writing tanh(3x) through both references mimics the input stage's
                        // devices, so the down filters must treat the same generated harmonics
                        // identically.
                        mine = theirs = std::tanh (3.0 * theirs);
                    }

                reference.processSamplesDown (block);
                oversampler.processSamplesDown (left.data(), right.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ (left[static_cast<size_t> (i)], refLeft[static_cast<size_t> (i)]) << "down, sample " << i;
                    ASSERT_EQ (right[static_cast<size_t> (i)], refRight[static_cast<size_t> (i)]) << "down, sample " << i;
                }
            }
            // Both restart from cleared filter state; anything reset leaves behind in either one
            // shows in the second pass.
            reference.reset();
            oversampler.reset();
        }
    }
}
