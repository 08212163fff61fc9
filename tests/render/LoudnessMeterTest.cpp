#include "LoudnessMeter.h"

#include "RenderTestSupport.h"

namespace orvane::render
{
// The EBU test tone: 1 kHz stereo sine whose peak level per channel is -23 dBFS reads
// -23 LUFS. The loudness code is libebur128's; this checks how we feed it (channel
// layout, interleaving, block steps) and what we make of its answers.
TEST (LoudnessMeter, EbuTestToneReadsMinus23Lufs)
{
    constexpr double rate = 48000.0;
    const auto tone = test::sine (2, static_cast<int> (10 * rate), 1000.0, rate, std::pow (10.0, -23.0 / 20.0));
    juce::AudioBuffer<double> audio (2, tone.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            audio.setSample (ch, i, tone.getSample (ch, i));

    juce::String error;
    const auto figures = LoudnessMeter::measure (audio, rate, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_NEAR (figures.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR (figures.loudnessRangeLu, 0.0, 0.1);
    EXPECT_NEAR (figures.samplePeakDbfs, -23.0, 0.05);
    EXPECT_NEAR (figures.truePeakDbtp, -23.0, 0.1);
    ASSERT_EQ (figures.shortTermLufs.size(), 100u);
    EXPECT_NEAR (figures.shortTermLufs.back(), -23.0, 0.1);
}

TEST (LoudnessMeter, SilenceHasNoLoudness)
{
    juce::AudioBuffer<double> silence (2, 48000);
    silence.clear();
    juce::String error;
    const auto figures = LoudnessMeter::measure (silence, 48000.0, error);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (std::isinf (figures.integratedLufs) && figures.integratedLufs < 0.0);
    EXPECT_TRUE (std::isinf (figures.samplePeakDbfs) && figures.samplePeakDbfs < 0.0);
}
} // namespace orvane::render
