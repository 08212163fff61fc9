/*
 * Saves double-precision buffers with the audio file writer and reads them back to check its
 * output. At 16 and 24 bit it must add bounded, unbiased dither, and at 32-bit float it must only
 * round to float. Silence and signals below half an LSB must come back exactly zero. Every format
 * and depth must reload with its rate and depth. Fixed point must clip and count the overs while
 * float keeps them, and float FLAC must be refused without creating the file.
 */
#include "AudioFileSaver.h"

#include "RenderTestSupport.h"

namespace orvane::render
{
// Reducing the chain's double precision to 16 or 24 bit adds TPDF dither: the error is
// random, unbiased and within ±1.5 LSB with a variance of 1/4 LSB² (rounding 1/12 plus
// the triangular dither's 1/6). Writing 32-bit float adds nothing; digital silence
// stays digital silence at every depth, and so does a long stretch below half an LSB.
TEST (AudioFileSaver, DithersOnlyWhenReducingTheWordLength)
{
    test::ScratchFolder scratch;
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    constexpr int quietLength = 3000;
    // Three regions follow one another. A quarter-scale sine with tiny noise feeds the error
    // statistics, 1000 samples of exact zero follow, and 3000 samples at 1e-8 close the buffer,
    // below half an LSB even at 24 bit, where half an LSB is 2^-24, about 6e-8.
    juce::AudioBuffer<double> audio (2, length + 1000 + quietLength);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, 0.25 * std::sin (0.01 * i + ch) + 1e-7 * (random.nextDouble() - 0.5));
        for (int i = length; i < length + 1000; ++i)
            audio.setSample (ch, i, 0.0);
        for (int i = length + 1000; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 1e-8 * std::sin (0.1 * i)); // -160 dBFS
    }

    for (const int bits : { 16, 24, 32 })
    {
        const auto file = scratch.file ("out" + juce::String (bits) + ".wav");
        ASSERT_TRUE (AudioFileSaver::save (file, audio, rate, AudioFileSaver::Format::wav, bits).isEmpty());
        const auto written = test::readAudio (file);
        ASSERT_EQ (written.getNumSamples(), audio.getNumSamples());

        // Errors are counted in LSBs of 2^-(bits-1) full scale, e.g. 1/32768 at 16 bit. At 32 bit
        // the divisor is 1, so the error stays in plain units.
        const double lsb = bits == 32 ? 1.0 : std::ldexp (1.0, -(bits - 1));
        double sum = 0.0, sumSquares = 0.0, largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const double error = (written.getSample (ch, i) - audio.getSample (ch, i)) / lsb;
                sum += error;
                sumSquares += error * error;
                largest = std::max (largest, std::abs (error));
            }
        const double mean = sum / (2.0 * length);
        // The variance is the mean of the squares minus the squared mean, taken over both
        // channels' 2 × 48000 samples.
        const double variance = sumSquares / (2.0 * length) - mean * mean;

        if (bits == 32)
        {
            // Only the float's own rounding of the double value.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (written.getSample (ch, i), static_cast<float> (audio.getSample (ch, i))) << ch << ":" << i;
        }
        else
        {
            // The 1.5 LSB bound is half an LSB of rounding plus the triangular dither's ±1 LSB.
            // The 1e-6 allows for the float read-back.
            EXPECT_LT (largest, 1.5 + 1e-6) << bits << " bit";
            EXPECT_NEAR (mean, 0.0, 0.01) << bits << " bit";
            EXPECT_NEAR (variance, 0.25, 0.02) << bits << " bit";
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = length; i < length + 1000; ++i)
                ASSERT_EQ (written.getSample (ch, i), 0.0f) << bits << " bit, silence at " << i;
        // Only fixed-point depths must read the -160 dBFS stretch as exactly zero. A float file
        // can hold 1e-8 and so keeps it.
        if (bits < 32)
            EXPECT_EQ (written.getMagnitude (length, audio.getNumSamples() - length), 0.0f) << bits << " bit";
    }
}

TEST (AudioFileSaver, WritesEveryFormatAndRefusesFloatWhereItCannot)
{
    test::ScratchFolder scratch;
    juce::AudioBuffer<double> audio (1, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5 * std::sin (0.05 * i));

    for (const auto format : { AudioFileSaver::Format::wav, AudioFileSaver::Format::aiff, AudioFileSaver::Format::flac })
        for (const int bits : { 16, 24 })
        {
            const auto file = scratch.file ("out" + juce::String (bits) + AudioFileSaver::extensionFor (format));
            ASSERT_TRUE (AudioFileSaver::save (file, audio, 44100.0, format, bits).isEmpty()) << AudioFileSaver::nameOf (format);
            // The file is read through the loader rather than the test helper, so the stored depth
            // and rate can be checked.
            const auto loaded = AudioFileLoader::load (file, false);
            ASSERT_TRUE (loaded.ok) << loaded.error;
            EXPECT_EQ (loaded.audio.bitsPerSample, bits);
            EXPECT_EQ (loaded.audio.sampleRate, 44100.0);
            // A tolerance of 1e-4 leaves room for 16-bit rounding and dither, whose LSB is about
            // 3e-5.
            EXPECT_NEAR (loaded.audio.samples.getSample (0, 100), audio.getSample (0, 100), 1e-4);
        }

    // Beyond full scale a fixed-point file clips, and says how often; a float file keeps it.
    juce::AudioBuffer<double> hot (audio);
    hot.applyGain (3.0); // peaks at 1.5
    for (const int bits : { 16, 32 })
    {
        juce::int64 clipped = -1;
        ASSERT_TRUE (AudioFileSaver::save (scratch.file ("hot" + juce::String (bits) + ".wav"), hot, 44100.0, AudioFileSaver::Format::wav, bits, &clipped).isEmpty());
        // About 54% of the samples, those where |sin| exceeds 2/3, go over full scale, some 2570
        // of the 4800. That is why the 16-bit count must pass 1000 easily.
        if (bits == 16)
            EXPECT_GT (clipped, 1000);
        else
            EXPECT_NEAR (test::readAudio (scratch.file ("hot32.wav")).getMagnitude (0, 0, hot.getNumSamples()), 1.5f, 1e-3f);
    }

    const auto flac = scratch.file ("float.flac");
    // The refusal must come before anything is written, so no file is left at the path.
    EXPECT_TRUE (AudioFileSaver::save (flac, audio, 44100.0, AudioFileSaver::Format::flac, 32).contains ("WAV only"));
    EXPECT_FALSE (flac.exists());
}
} // namespace orvane::render
