#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
// The fractional delay that rounds the filters' latency up to whole samples.
struct HalfBandOversampler::Compensation
{
    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };
};

namespace
{
    // Both channels' outer-tap sums in one pass, so that the two dependency chains
    // overlap; each sum runs from the outermost pair inwards, as the reference does.
    inline void outerSums (const double* taps, int count, int length, const double* left, const double* right,
                           double& sumLeft, double& sumRight) noexcept
    {
        double l = 0.0, r = 0.0;
        for (int p = 0; p < count; ++p)
        {
            const double tap = taps[p];
            l += (left[p] + left[length - 1 - p]) * tap;
            r += (right[p] + right[length - 1 - p]) * tap;
        }
        sumLeft = l;
        sumRight = r;
    }
} // namespace

void HalfBandOversampler::HalfBandFir::design (double transitionWidth, double stopbandDb)
{
    const auto coefficients = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const auto* fir = coefficients->getRawCoefficients();
    const int n = static_cast<int> (coefficients->getFilterOrder()) + 1; // odd: order is 4m + 2
    const int half = n / 2;

    // Every second tap from the edge to the middle is non-zero; the samples between
    // them only ever meet zero taps, so the history keeps the even positions alone.
    taps.clear();
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);
    centre = fir[half];
    length = (n + 1) / 2;
    for (auto& h : history)
        h.assign (static_cast<size_t> (2 * length), 0.0);
    start = {};
}

void HalfBandOversampler::HalfBandFir::reset()
{
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0);
    start = {};
}

HalfBandOversampler::HalfBandOversampler (int factorIndex) : compensation (std::make_unique<Compensation>())
{
    const int count = std::clamp (factorIndex, 1, kMaxFactorIndex);
    stages.resize (static_cast<size_t> (count));

    // The maximum-quality settings: the first stage is the steepest.
    double order = 1.0;
    for (int s = 0; s < count; ++s)
    {
        auto& stage = stages[static_cast<size_t> (s)];
        const float widthUp = 0.10f * (s == 0 ? 0.5f : 1.0f);
        const float widthDown = 0.12f * (s == 0 ? 0.5f : 1.0f);
        const float stopbandUp = -90.0f + 10.0f * static_cast<float> (s);
        const float stopbandDown = -75.0f + 10.0f * static_cast<float> (s);
        stage.up.design (widthUp, stopbandUp);
        stage.down.design (widthDown, stopbandDown);

        const int downTaps = 2 * stage.down.length - 1;
        const int oddLength = downTaps / 2 / 2 + 1;
        for (auto& delay : stage.oddDelay)
            delay.assign (static_cast<size_t> (oddLength), 0.0);
        stage.order = 2 * stage.up.length - 2 + 2 * stage.down.length - 2;

        order *= 2.0;
        uncompensatedLatency += static_cast<double> (stage.order) * 0.5f / order;
    }

    fractionalDelay = 1.0 - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0)
        fractionalDelay = 0.0;
    else if (fractionalDelay < 0.618)
        fractionalDelay += 1.0;
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::initProcessing (int maximumBlockLength)
{
    const auto m = static_cast<size_t> (std::max (maximumBlockLength, 1));
    size_t length = m;
    for (auto& stage : stages)
    {
        length *= 2;
        for (auto& b : stage.buffer)
            b.assign (length, 0.0);
    }

    compensation->delay.prepare ({ 0.0, static_cast<juce::uint32> (m), 2 });
    compensation->delay.setDelay (fractionalDelay);
    reset();
}

void HalfBandOversampler::reset()
{
    for (auto& stage : stages)
    {
        stage.up.reset();
        stage.down.reset();
        for (auto& delay : stage.oddDelay)
            std::fill (delay.begin(), delay.end(), 0.0);
        stage.oddPosition = {};
        for (auto& b : stage.buffer)
            std::fill (b.begin(), b.end(), 0.0);
    }
    compensation->delay.reset();
}

double* HalfBandOversampler::upsampled (int channel) noexcept
{
    return stages.back().buffer[channel == 0 ? 0 : 1].data();
}

void HalfBandOversampler::upStage (Stage& stage, const double* left, const double* right, int n) noexcept
{
    auto& fir = stage.up;
    double* outLeft = stage.buffer[0].data();
    double* outRight = stage.buffer[1].data();
    const int count = static_cast<int> (fir.taps.size());

    for (int i = 0; i < n; ++i)
    {
        // the zero-stuffed input carries twice the level
        const double* hl = fir.push (0, 2 * left[i]);
        const double* hr = fir.push (1, 2 * right[i]);
        double evenLeft, evenRight;
        outerSums (fir.taps.data(), count, fir.length, hl, hr, evenLeft, evenRight);
        outLeft[2 * i] = evenLeft;
        outRight[2 * i] = evenRight;
        outLeft[2 * i + 1] = hl[count] * fir.centre;
        outRight[2 * i + 1] = hr[count] * fir.centre;
    }
}

void HalfBandOversampler::downStage (Stage& stage, double* left, double* right, int n) noexcept
{
    auto& fir = stage.down;
    const double* inLeft = stage.buffer[0].data();
    const double* inRight = stage.buffer[1].data();
    const int count = static_cast<int> (fir.taps.size());
    const int lastOdd = static_cast<int> (stage.oddDelay[0].size()) - 1;
    double* oddLeft = stage.oddDelay[0].data();
    double* oddRight = stage.oddDelay[1].data();
    int positionLeft = stage.oddPosition[0];
    int positionRight = stage.oddPosition[1];

    for (int i = 0; i < n; ++i)
    {
        const double* hl = fir.push (0, inLeft[2 * i]);
        const double* hr = fir.push (1, inRight[2 * i]);
        double outLeft, outRight;
        outerSums (fir.taps.data(), count, fir.length, hl, hr, outLeft, outRight);

        outLeft += oddLeft[positionLeft] * fir.centre;
        outRight += oddRight[positionRight] * fir.centre;
        oddLeft[positionLeft] = inLeft[2 * i + 1];
        oddRight[positionRight] = inRight[2 * i + 1];
        positionLeft = positionLeft == 0 ? lastOdd : positionLeft - 1;
        positionRight = positionRight == 0 ? lastOdd : positionRight - 1;

        left[i] = outLeft;
        right[i] = outRight;
    }

    stage.oddPosition = { positionLeft, positionRight };
}

void HalfBandOversampler::processSamplesUp (const double* left, const double* right, int n) noexcept
{
    for (auto& stage : stages)
    {
        upStage (stage, left, right, n);
        left = stage.buffer[0].data();
        right = stage.buffer[1].data();
        n *= 2;
    }
}

void HalfBandOversampler::processSamplesDown (double* left, double* right, int n) noexcept
{
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        auto& below = stages[s - 1];
        downStage (stages[s], below.buffer[0].data(), below.buffer[1].data(), n << s);
    }
    downStage (stages.front(), left, right, n);

    if (fractionalDelay > 0.0)
    {
        double* channels[2] = { left, right };
        juce::dsp::AudioBlock<double> block (channels, 2, static_cast<size_t> (n));
        juce::dsp::ProcessContextReplacing<double> context (block);
        compensation->delay.process (context);
    }
}
} // namespace orvane::circuits
