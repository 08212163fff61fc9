#pragma once

#include <algorithm>
#include <cmath>

namespace orvane::circuits
{
// The dry/wet ramp every stage shares. The output is (1 - ramp)·dry + ramp·wet.
// The ramp follows the enable switch over 20 ms; a requested change fade pulls it
// down over 1.5 ms and holds it there for 10 ms, so that switches which would click
// (model, knee, link, placement) are applied while the wet path is silent.
class EnableRamp
{
public:
    static constexpr double kNormalSeconds = 0.02;
    static constexpr double kFastSeconds = 0.0015;
    static constexpr double kFadeSeconds = 0.01;
    static constexpr double kSilentRamp = 1e-6;

    void prepare (double sampleRate) noexcept
    {
        const double rate = std::max (sampleRate, 1000.0);
        normalStep = 1.0 / (kNormalSeconds * rate);
        fastStep = 1.0 / (kFastSeconds * rate);
        fadeSamples = static_cast<int> (std::ceil (kFadeSeconds * rate));
    }

    // Snap to the switch position and forget any running fade or hold.
    void reset() noexcept
    {
        ramp = enabled ? 1.0 : 0.0;
        fadeCounter = 0;
        holdCounter = 0;
        pendingApply = false;
    }

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    // Starts (or extends) a change fade; the owner applies its pending values when
    // advance() says so.
    void requestChange() noexcept
    {
        fadeCounter = std::max (fadeCounter, fadeSamples);
        pendingApply = true;
    }

    // Pulls the ramp towards dry at the normal (20 ms) speed for the given number of
    // samples, then lets it return: a short dip that masks a small step in the wet
    // path (a noise source switching) without a full change fade.
    void holdDry (int samples) noexcept { holdCounter = std::max (holdCounter, samples); }

    bool hasPendingChange() const noexcept { return pendingApply; }
    bool isFading() const noexcept { return fadeCounter > 0; }

    // Moves the ramp by one sample. Returns true once, at the sample where pending
    // changes must be applied.
    bool advance() noexcept
    {
        const bool fading = fadeCounter > 0;
        const bool holding = holdCounter > 0;
        const double target = (fading || holding || ! enabled) ? 0.0 : 1.0;
        const double step = fading ? fastStep : normalStep;

        if (ramp < target)
            ramp = std::min (target, ramp + step);
        else if (ramp > target)
            ramp = std::max (target, ramp - step);

        if (fading)
            --fadeCounter;
        if (holding)
            --holdCounter;

        if (pendingApply && ramp <= kSilentRamp)
        {
            pendingApply = false;
            return true;
        }
        return false;
    }

    double value() const noexcept { return ramp; }

    // Fully dry and not moving: the wet path may be skipped.
    bool isBypassed() const noexcept { return ramp <= 0.0 && ! enabled && fadeCounter == 0; }

    double mix (double dry, double wet) const noexcept { return dry + ramp * (wet - dry); }

    int getFadeSamples() const noexcept { return fadeSamples; }

private:
    double ramp = 1.0;
    double normalStep = 1.0 / 960.0;
    double fastStep = 1.0 / 72.0;
    int fadeSamples = 480;
    int fadeCounter = 0;
    int holdCounter = 0;
    bool enabled = true;
    bool pendingApply = false;
};

// A switch value whose change is held back until the owner's ramp is silent.
template <typename T>
struct Deferred
{
    T current {};
    T pending {};
    bool hasPending = false;

    // Returns true when the request differs from what is (or will be) applied.
    bool request (T value) noexcept
    {
        const T& reference = hasPending ? pending : current;
        if (value == reference)
            return false;
        pending = value;
        hasPending = true;
        return true;
    }

    // Returns true when the applied value changed.
    bool apply() noexcept
    {
        if (! hasPending)
            return false;
        hasPending = false;
        const bool changed = ! (pending == current);
        current = pending;
        return changed;
    }

    void setImmediately (T value) noexcept
    {
        current = value;
        hasPending = false;
    }
};
} // namespace orvane::circuits
