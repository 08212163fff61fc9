#pragma once

#include <cmath>

namespace orvane::circuits
{
class PowerSupplyModel;

// The smoothed controls every compressor wrapper shares: threshold (5 ms, pushed to
// the engines in 0.05 dB steps), crossover (20 ms, acted on in 1 Hz steps), make-up
// and parallel amount (30 ms), and the long-term average of the gain reduction that
// auto make-up restores.
class CompressorControls
{
public:
    static constexpr double kThresholdRate = 200.0;             // 1/s: 5 ms
    static constexpr double kCrossoverRate = 50.0;              // 20 ms
    static constexpr double kMixRate = 33.333333333333336;      // 30 ms
    static constexpr double kAutoGainRate = 0.16666666666666666; // 6 s
    static constexpr double kThresholdStepDb = 0.05;
    static constexpr double kCrossoverStepHz = 1.0;

    void prepare (double sampleRate);

    void setThreshold (double dB) { thresholdTarget = dB; }
    void setCrossover (double hz) { crossoverTarget = hz; }
    void setMakeup (double value) { makeupTarget = value; }
    void setParallel (double amount) { parallelTarget = amount; }

    // Jump to the targets.
    void snapMix() { makeupSmoothed = makeupTarget; parallelSmoothed = parallelTarget; }
    void snapCrossover() { crossoverSmoothed = crossoverUsed = crossoverTarget; }
    // The threshold value the engines now have.
    void markThresholdSent() { thresholdSent = thresholdSmoothed; }

    void advanceMix() noexcept
    {
        makeupSmoothed += (makeupTarget - makeupSmoothed) * mixCoefficient;
        parallelSmoothed += (parallelTarget - parallelSmoothed) * mixCoefficient;
    }

    // True when the crossover has moved far enough to retune the filters.
    bool advanceCrossover() noexcept
    {
        crossoverSmoothed += (crossoverTarget - crossoverSmoothed) * crossoverCoefficient;
        if (std::abs (crossoverSmoothed - crossoverUsed) < kCrossoverStepHz)
            return false;
        crossoverUsed = crossoverSmoothed;
        return true;
    }

    // True when the threshold has moved far enough to be sent to the engines.
    bool advanceThreshold() noexcept
    {
        thresholdSmoothed += (thresholdTarget - thresholdSmoothed) * thresholdCoefficient;
        if (std::abs (thresholdSmoothed - thresholdSent) < kThresholdStepDb)
            return false;
        thresholdSent = thresholdSmoothed;
        return true;
    }

    // Follows |reduction| over seconds; returns the average.
    double trackReduction (double reductionDb) noexcept
    {
        autoAverage += (std::abs (reductionDb) - autoAverage) * autoCoefficient;
        return autoAverage;
    }
    void clearReductionAverage() noexcept { autoAverage = 0.0; }

    double threshold() const noexcept { return thresholdSmoothed; }
    double thresholdTargetValue() const noexcept { return thresholdTarget; }
    double crossover() const noexcept { return crossoverUsed; }
    double crossoverTargetValue() const noexcept { return crossoverTarget; }
    double makeup() const noexcept { return makeupSmoothed; }
    double parallel() const noexcept { return parallelSmoothed; }
    double reductionAverage() const noexcept { return autoAverage; }

    // Supply sag seen by an engine: 1 - depth·tanh(25·(V+ / V+ nominal - 1)), so a
    // rail below nominal raises the factor. 1 without a supply.
    static double railFactor (const PowerSupplyModel* supply, double depth) noexcept;

private:
    double thresholdTarget = -6.0, thresholdSmoothed = -6.0, thresholdSent = -6.0;
    double crossoverTarget = 100.0, crossoverSmoothed = 100.0, crossoverUsed = 100.0;
    double makeupTarget = 0.0, makeupSmoothed = 0.0;
    double parallelTarget = 0.5, parallelSmoothed = 0.5;
    double autoAverage = 0.0;
    double thresholdCoefficient = 0.0, crossoverCoefficient = 0.0, mixCoefficient = 0.0, autoCoefficient = 0.0;
};
} // namespace orvane::circuits
