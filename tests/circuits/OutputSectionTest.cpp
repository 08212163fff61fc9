#include "circuits/OutputSection.h"

#include "circuits/ChannelCrosstalk.h"
#include "circuits/PowerSupplyModel.h"

#include <gtest/gtest.h>

#include <cmath>

using orvane::circuits::OutputSection;

TEST (OutputSectionTest, MixSettlesPerSampleAsItDidPerDefaultBlock)
{
    // A step of the parallel mix moves per host sample; after 512 samples it has moved
    // exactly as far as the once-per-512-sample smoothing did, whatever the blocks.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        OutputSection output;
        output.prepare (rate, 2.0 * rate, 100.0, 0.0);
        output.setMixTarget (0.0, 0);
        ASSERT_TRUE (output.isMixMoving());
        double c = 1.0;
        for (int i = 0; i < 512; ++i)
            c = output.advanceMix();
        const double perBlock = 1.0 - std::exp (-12800.004576821339 / rate);
        EXPECT_NEAR (1.0 - c, perBlock, 1e-9) << rate;

        // It arrives, and then stops moving.
        for (int i = 0; i < static_cast<int> (2.0 * rate); ++i)
            c = output.advanceMix();
        EXPECT_EQ (c, 0.0);
        EXPECT_FALSE (output.isMixMoving());
    }
}

TEST (OutputSectionTest, GainAndTrimRampsLastTheirTimeAtEveryProcessingRate)
{
    // The ramps advance once per processed sample: 20 ms and 50 ms of them at the
    // processing rate, whatever the oversampling factor, also after a factor change.
    const double rate = 48000.0;
    for (int factor : { 2, 4, 8, 16 })
    {
        OutputSection output;
        output.prepare (rate, 4.0 * rate, 0.0, 0.0);
        output.setProcessingRate (factor * rate);
        EXPECT_EQ (output.gainRampLength(), static_cast<int> (std::floor (0.02 * factor * rate))) << factor;
        EXPECT_EQ (output.trimRampLength(), static_cast<int> (std::floor (0.05 * factor * rate))) << factor;

        orvane::circuits::PowerSupplyModel supply;
        supply.prepare (factor * rate);
        orvane::circuits::ChannelCrosstalk crosstalk;
        crosstalk.prepare (factor * rate);

        output.setOutputGain (24.0);
        const int steps = output.gainRampLength();
        for (int i = 0; i < steps - 1; ++i)
        {
            double l = 0.0, r = 0.0;
            output.processSample (l, r, supply, crosstalk, 0.0, 0.0);
        }
        EXPECT_LT (output.outputGain(), std::pow (10.0, 24.0 / 20.0)) << factor;
        double l = 0.0, r = 0.0;
        output.processSample (l, r, supply, crosstalk, 0.0, 0.0);
        EXPECT_DOUBLE_EQ (output.outputGain(), std::pow (10.0, 24.0 / 20.0)) << factor;
    }

    // A ramp under way when the factor changes keeps its time: half done at 2x, the rest
    // takes the other 10 ms at 16x.
    OutputSection output;
    output.prepare (rate, 2.0 * rate, 100.0, 0.0);
    orvane::circuits::PowerSupplyModel supply;
    orvane::circuits::ChannelCrosstalk crosstalk;
    output.setOutputGain (-12.0);
    for (int i = 0; i < output.gainRampLength() / 2; ++i)
    {
        double l = 0.0, r = 0.0;
        output.processSample (l, r, supply, crosstalk, 0.0, 0.0);
    }
    output.setProcessingRate (16.0 * rate);
    supply.prepare (16.0 * rate);
    crosstalk.prepare (16.0 * rate);
    int more = 0;
    while (output.outputGain() != std::pow (10.0, -12.0 / 20.0) && more < 100000)
    {
        double l = 0.0, r = 0.0;
        output.processSample (l, r, supply, crosstalk, 0.0, 0.0);
        ++more;
    }
    EXPECT_NEAR (more, 0.01 * 16.0 * rate, 2.0);
}
