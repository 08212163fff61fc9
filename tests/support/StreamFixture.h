#pragma once

#include "support/ProcessorFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace orvane::test
{
// A second instance that carries the first one's saved state (and so its seed and
// tolerances). Both must still be unprepared for their outputs to match sample for
// sample once they are prepared alike.
inline std::unique_ptr<Orvane7Processor> makeTwin (Orvane7Processor& original)
{
    juce::MemoryBlock block;
    original.getStateInformation (block);
    auto twin = std::make_unique<Orvane7Processor>();
    twin->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return twin;
}

// Streams a stereo test signal through a processor block by block and keeps the whole
// input and output, so a test can look at any sample of either.
struct Stream
{
    Orvane7Processor& processor;
    int blockSize;
    double rate;
    float amplitude = 0.3f;
    double frequency = 220.0;
    std::vector<float> inLeft, inRight, outLeft, outRight;

    float signalAt (int channel, std::int64_t index) const
    {
        const double phase = channel == 0 ? 0.0 : 0.7;
        return amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (index) / rate + phase));
    }

    int position() const { return static_cast<int> (outLeft.size()); }

    // One block of n samples (n <= blockSize unless the processor is meant to split it).
    void block (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        const auto start = static_cast<std::int64_t> (inLeft.size());
        for (int i = 0; i < n; ++i)
        {
            b.setSample (0, i, signalAt (0, start + i));
            b.setSample (1, i, signalAt (1, start + i));
            inLeft.push_back (b.getSample (0, i));
            inRight.push_back (b.getSample (1, i));
        }
        juce::MidiBuffer midi;
        processor.processBlock (b, midi);
        for (int i = 0; i < n; ++i)
        {
            outLeft.push_back (b.getSample (0, i));
            outRight.push_back (b.getSample (1, i));
        }
    }

    void blocks (int count)
    {
        for (int k = 0; k < count; ++k)
            block (blockSize);
    }

    void seconds (double s) { blocks (static_cast<int> (std::ceil (s * rate / blockSize))); }

    static float peak (const std::vector<float>& v, int from, int to)
    {
        float p = 0.0f;
        for (int i = std::max (0, from); i < std::min (to, static_cast<int> (v.size())); ++i)
            p = std::max (p, std::abs (v[static_cast<size_t> (i)]));
        return p;
    }

    static double rms (const std::vector<float>& v, int from, int to)
    {
        double sum = 0.0;
        int count = 0;
        for (int i = std::max (0, from); i < std::min (to, static_cast<int> (v.size())); ++i, ++count)
            sum += static_cast<double> (v[static_cast<size_t> (i)]) * v[static_cast<size_t> (i)];
        return count > 0 ? std::sqrt (sum / count) : 0.0;
    }
};
} // namespace orvane::test
