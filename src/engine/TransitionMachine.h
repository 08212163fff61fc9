#pragma once

#include "DryRing.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Makes the changes that would click (a new oversampling factor, a new input circuit,
// a new tolerance set) at a silent point: the output crossfades to the latency-aligned
// dry input, the change is made while only the dry signal is heard, and the chain
// fades back in. One change runs at a time; a change asked for while the machine is
// busy is simply asked for again on a later block.
//
// The processor drives it: beginBlock at the start of every block (it returns the
// oversampling factor to apply now), the start and take functions around its
// parameter push, and crossfade after downsampling.
class TransitionMachine
{
public:
    enum class State { idle, fadingOut, silent, holding, fadingIn };
    enum class Change { clear, requested, ready };

    static constexpr double kFadeSeconds = 0.0025;
    static constexpr double kShortHoldSeconds = 0.0025; // after a new oversampling factor
    static constexpr double kLongHoldSeconds = 0.025;   // after a new input circuit

    // Derives the lengths from the host rate and returns to idle with nothing pending.
    void prepare (double hostRate) noexcept;
    void reset() noexcept;

    State state() const noexcept { return current; }
    bool isIdle() const noexcept { return current == State::idle; }
    Change circuitChange() const noexcept { return circuit; }
    Change toleranceChange() const noexcept { return tolerance; }
    int pendingOversampling() const noexcept { return pendingIndex; }

    int fadeLength() const noexcept { return fadeSamples; }
    int shortHoldLength() const noexcept { return shortHoldSamples; }
    int longHoldLength() const noexcept { return longHoldSamples; }

    // Start of a block. While the chain runs, a machine that has gone silent makes its
    // changes ready and starts holding. While the chain is off (nothing of it is heard)
    // a busy machine makes everything pending ready at once and returns to idle.
    // Returns the oversampling index (1..4) the caller must apply now, or 0.
    int beginBlock (bool chainRunning, bool preRoll, bool bankReady) noexcept;

    // Each start only succeeds from idle; the caller asks again on the next block.
    bool startOversamplingChange (int index) noexcept;
    bool startCircuitChange() noexcept;
    bool startToleranceChange() noexcept;

    // True once, when the change has become ready to apply.
    bool takeReadyCircuitChange() noexcept { return take (circuit); }
    bool takeReadyToleranceChange() noexcept { return take (tolerance); }

    // Per host sample: out = dry(i, delay) * gain * (1 - u) + out * u, where u is the
    // chain's share (1 when idle). right may be null for a mono block.
    template <typename T>
    void crossfade (T* left, T* right, int numSamples, const DryRing& dry, int delay, double gain) noexcept
    {
        for (int i = 0; i < numSamples && current != State::idle; ++i)
        {
            const double u = nextChainShare();
            const double dryShare = gain * (1.0 - u);
            left[i] = static_cast<T> (dry.left (i, delay) * dryShare + static_cast<double> (left[i]) * u);
            if (right != nullptr)
                right[i] = static_cast<T> (dry.right (i, delay) * dryShare + static_cast<double> (right[i]) * u);
        }
    }

private:
    double nextChainShare() noexcept;
    bool start() noexcept;
    static bool take (Change& change) noexcept;

    State current = State::idle;
    Change circuit = Change::clear;
    Change tolerance = Change::clear;
    int pendingIndex = -1;
    int step = 0;
    int hold = 0;

    int fadeSamples = 1;
    int shortHoldSamples = 1;
    int longHoldSamples = 1;
};
} // namespace orvane
