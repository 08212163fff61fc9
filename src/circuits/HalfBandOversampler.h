#pragma once

#include <array>
#include <memory>
#include <vector>

namespace orvane::circuits
{
// Stereo 2^k oversampler built from JUCE's maximum-quality half-band equiripple FIR
// stages, with its integer-latency compensation: the same filters, the same sums in
// the same order and so the same samples as juce::dsp::Oversampling with
// filterHalfBandFIREquiripple. The filter histories are circular, so a new sample
// costs two stores instead of moving the whole filter state along, and both channels
// run through each stage together.
class HalfBandOversampler
{
public:
    static constexpr int kMaxFactorIndex = 4;

    // Designs the stages of factor 2^factorIndex (1..4).
    explicit HalfBandOversampler (int factorIndex);
    ~HalfBandOversampler();
    HalfBandOversampler (const HalfBandOversampler&) = delete;
    HalfBandOversampler& operator= (const HalfBandOversampler&) = delete;

    // Allocates for blocks of up to maximumBlockLength samples at the base rate and
    // clears the state.
    void initProcessing (int maximumBlockLength);
    void reset();

    int factorIndex() const noexcept { return static_cast<int> (stages.size()); }

    // Latency in samples at the base rate, compensation included: a whole number.
    double getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    // Upsamples n samples of both channels. The n << factorIndex samples it produces
    // are read and replaced in place through upsampled() before processSamplesDown.
    void processSamplesUp (const double* left, const double* right, int n) noexcept;
    double* upsampled (int channel) noexcept;

    // Filters the upsampled samples back down into n samples of each channel.
    void processSamplesDown (double* left, double* right, int n) noexcept;

private:
    // One symmetric half-band FIR: its non-zero outer taps (every second one up to the
    // middle), the centre tap, and a mirrored history of the samples that meet the outer
    // taps, both channels side by side (left, right, left, right, ...) so that one
    // vector operation serves the two.
    struct HalfBandFir
    {
        std::vector<double> taps;
        double centre = 0.0;
        int length = 0; // history length in stereo frames
        std::vector<double> history;
        int start = 0;

        void design (double transitionWidth, double stopbandDb);
        void reset();
        // Pushes a stereo frame and returns the start of the history, oldest first.
        const double* push (double left, double right) noexcept
        {
            double* h = history.data();
            const auto at = static_cast<size_t> (2 * start);
            const auto mirror = static_cast<size_t> (2 * (start + length));
            h[at] = left;
            h[at + 1] = right;
            h[mirror] = left;
            h[mirror + 1] = right;
            start = start + 1 == length ? 0 : start + 1;
            return h + 2 * start;
        }
    };

    struct Stage
    {
        HalfBandFir up, down;
        // The odd-phase samples on the way down meet only the centre tap: a plain
        // delay, stereo frames side by side.
        std::vector<double> oddDelay;
        int oddLength = 0;
        int oddPosition = 0;
        std::array<std::vector<double>, 2> buffer; // this stage's upsampled output
        int order = 0;                            // filter order sum, for the latency
    };

    void upStage (Stage& stage, const double* left, const double* right, int n) noexcept;
    void downStage (Stage& stage, double* left, double* right, int n) noexcept;

    struct Compensation;

    std::vector<Stage> stages;
    std::unique_ptr<Compensation> compensation;
    double uncompensatedLatency = 0.0;
    double fractionalDelay = 0.0;
};
} // namespace orvane::circuits
