/*
 * Runs stereo audio through a chain of 2x half-band FIR stages: up through every stage, then back
 * down in reverse order. It then delays the base-rate output by a fraction of a sample so that the
 * total latency lands on a whole sample. Each Stage owns an upsampling filter, a downsampling
 * filter and a buffer holding its upsampled output. upStage reads the previous stage's buffer, or
 * the caller's input, and fills its own buffer; downStage reads a stage's buffer and writes into
 * the stage below. Callers run initProcessing first, then processSamplesUp, edit the samples
 * through upsampled(), and finish with processSamplesDown using the same n.
 */
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orvane::circuits
{
// The fractional delay that rounds the filters' latency up to whole samples.
struct HalfBandOversampler::Compensation
{
    // Room for eight samples; the delay set in the constructor always stays below 1.618 samples.
    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };
};

namespace
{
    // Both channels' outer-tap sums over a history of stereo frames, each running from
    // the outermost pair inwards as the reference does; the two channels sit in the two
    // lanes of a vector, so each lane's sum is the scalar sum, operation for operation.
    inline void outerSums (const double* taps, int count, int length, const double* history, double& sumLeft, double& sumRight) noexcept
    {
#if defined(__SSE2__)
        __m128d sum = _mm_setzero_pd();
        // mirror points at the newest frame, frame length - 1, so frame p pairs with frame length
        // - 1 - p.
        const double* mirror = history + 2 * (length - 1);
        for (int p = 0; p < count; ++p)
        {
            // Each unaligned load fetches one stereo frame, left in lane 0 and right in lane 1.
            // Adding the mirrored frame before multiplying uses the taps' symmetry to halve the
            // multiplies.
            const __m128d pair = _mm_add_pd (_mm_loadu_pd (history + 2 * p), _mm_loadu_pd (mirror - 2 * p));
            sum = _mm_add_pd (sum, _mm_mul_pd (pair, _mm_set1_pd (taps[p])));
        }
        // _mm_store_pd needs 16-byte alignment, hence the aligned local array.
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, sum);
        sumLeft = lanes[0];
        sumRight = lanes[1];
#else
        // Same pairing and summation order as the vector path, with one accumulator per channel.
        double l = 0.0, r = 0.0;
        for (int p = 0; p < count; ++p)
        {
            const double tap = taps[p];
            const int q = length - 1 - p;
            l += (history[2 * p] + history[2 * q]) * tap;
            r += (history[2 * p + 1] + history[2 * q + 1]) * tap;
        }
        sumLeft = l;
        sumRight = r;
#endif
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
    // For an order of 4m + 2 there are 4m + 3 taps and half is 2m + 1. So k takes 0, 2, ..., 2m,
    // and m + 1 outer taps are kept; the mirrored half is not stored.
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);
    centre = fir[half];
    // length is 2m + 2 frames, so 2 * length - 2 equals the filter order.
    length = (n + 1) / 2;
    // Two copies of the window with two channels per frame: push writes each frame at start and at
    // start + length, so the newest length frames always sit contiguously.
    history.assign (static_cast<size_t> (4 * length), 0.0);
    start = 0;
}

void HalfBandOversampler::HalfBandFir::reset()
{
    std::fill (history.begin(), history.end(), 0.0);
    start = 0;
}

HalfBandOversampler::HalfBandOversampler (int factorIndex) : compensation (std::make_unique<Compensation>())
{
    // Out-of-range factors are clamped: 0 or less builds one 2x stage, and more than
    // kMaxFactorIndex builds kMaxFactorIndex stages.
    const int count = std::clamp (factorIndex, 1, kMaxFactorIndex);
    stages.resize (static_cast<size_t> (count));

    // The maximum-quality settings: the first stage is the steepest.
    double order = 1.0;
    for (int s = 0; s < count; ++s)
    {
        auto& stage = stages[static_cast<size_t> (s)];
        // With two stages, stage 0 uses widths 0.05 up and 0.06 down with stopbands of -90 and -75
        // dB. Stage 1 uses 0.10 and 0.12 with -80 and -65 dB.
        const float widthUp = 0.10f * (s == 0 ? 0.5f : 1.0f);
        const float widthDown = 0.12f * (s == 0 ? 0.5f : 1.0f);
        const float stopbandUp = -90.0f + 10.0f * static_cast<float> (s);
        const float stopbandDown = -75.0f + 10.0f * static_cast<float> (s);
        stage.up.design (widthUp, stopbandUp);
        stage.down.design (widthDown, stopbandDown);

        const int downTaps = 2 * stage.down.length - 1;
        // With 4m + 3 down taps this comes to m + 1 frames, the length of the plain delay the odd
        // phase runs through.
        stage.oddLength = downTaps / 2 / 2 + 1;
        stage.oddDelay.assign (static_cast<size_t> (2 * stage.oddLength), 0.0);
        // The sum of the up and down filter orders, since each filter's order is 2 * length - 2.
        stage.order = 2 * stage.up.length - 2 + 2 * stage.down.length - 2;

        order *= 2.0;
        // order is now 2^(s + 1), the stage's rate as a multiple of the base rate. Half the summed
        // order is the stage's linear-phase delay at that rate, and the division converts it to
        // base-rate samples.
        uncompensatedLatency += static_cast<double> (stage.order) * 0.5f / order;
    }

    // Rounds the total up to the next whole sample. A total of 10.3 gives 0.7. A total of 10.6
    // gives 0.4, which is below 0.618, so it becomes 1.4 and the total 12. A whole-number total
    // needs no delay.
    fractionalDelay = 1.0 - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0)
        fractionalDelay = 0.0;
    else if (fractionalDelay < 0.618)
        fractionalDelay += 1.0;
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::initProcessing (int maximumBlockLength)
{
    // Stage s holds m * 2^(s + 1) samples per channel, the most that one block of m base-rate
    // samples produces there.
    const auto m = static_cast<size_t> (std::max (maximumBlockLength, 1));
    size_t length = m;
    for (auto& stage : stages)
    {
        length *= 2;
        for (auto& b : stage.buffer)
            b.assign (length, 0.0);
    }

    // The delay runs at the base rate on two channels in blocks of up to m samples; reset then
    // clears every filter, buffer and the delay.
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
        std::fill (stage.oddDelay.begin(), stage.oddDelay.end(), 0.0);
        stage.oddPosition = 0;
        for (auto& b : stage.buffer)
            std::fill (b.begin(), b.end(), 0.0);
    }
    compensation->delay.reset();
}

double* HalfBandOversampler::upsampled (int channel) noexcept
{
    // Any channel other than 0 gives the right channel. After processSamplesUp the buffer holds n
    // << factorIndex samples.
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
        const double* h = fir.push (2 * left[i], 2 * right[i]);
        double evenLeft, evenRight;
        outerSums (fir.taps.data(), count, fir.length, h, evenLeft, evenRight);
        outLeft[2 * i] = evenLeft;
        outRight[2 * i] = evenRight;
        // The odd output phase sees only the centre tap, applied to frame count of the history
        // window.
        outLeft[2 * i + 1] = h[2 * count] * fir.centre;
        outRight[2 * i + 1] = h[2 * count + 1] * fir.centre;
    }
}

void HalfBandOversampler::downStage (Stage& stage, double* left, double* right, int n) noexcept
{
    auto& fir = stage.down;
    const double* inLeft = stage.buffer[0].data();
    const double* inRight = stage.buffer[1].data();
    const int count = static_cast<int> (fir.taps.size());
    const int lastOdd = stage.oddLength - 1;
    double* odd = stage.oddDelay.data();
    int position = stage.oddPosition;

    for (int i = 0; i < n; ++i)
    {
        // Even-phase samples feed the outer taps through the history; odd-phase samples go only
        // through the delay line below.
        const double* h = fir.push (inLeft[2 * i], inRight[2 * i]);
        double outLeft, outRight;
        outerSums (fir.taps.data(), count, fir.length, h, outLeft, outRight);

        // The frame written oddLength pushes ago is read before it is overwritten, and the
        // position then steps backwards around the ring. This makes the odd phase a delay of
        // oddLength frames.
        double* delayed = odd + 2 * position;
        outLeft += delayed[0] * fir.centre;
        outRight += delayed[1] * fir.centre;
        delayed[0] = inLeft[2 * i + 1];
        delayed[1] = inRight[2 * i + 1];
        position = position == 0 ? lastOdd : position - 1;

        left[i] = outLeft;
        right[i] = outRight;
    }

    stage.oddPosition = position;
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
    // Works from the top stage down: stage s turns its n << (s + 1) samples into n << s samples in
    // the buffer of stage s - 1. The constructor always builds at least one stage, so size() - 1
    // does not wrap.
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        auto& below = stages[s - 1];
        downStage (stages[s], below.buffer[0].data(), below.buffer[1].data(), n << s);
    }
    downStage (stages.front(), left, right, n);

    // Skipped when the latency is already whole; otherwise the Thiran delay runs in place on the
    // output.
    if (fractionalDelay > 0.0)
    {
        double* channels[2] = { left, right };
        juce::dsp::AudioBlock<double> block (channels, 2, static_cast<size_t> (n));
        juce::dsp::ProcessContextReplacing<double> context (block);
        compensation->delay.process (context);
    }
}
} // namespace orvane::circuits
