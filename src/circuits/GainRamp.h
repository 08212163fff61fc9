/*
 * Two ramps with the same interface move a gain to a target in a fixed number of steps: one in
 * equal linear increments, the other by a constant factor per step (even in dB). setLength must
 * come before setTarget, because setTarget computes the step from the current length. next
 * advances one step per call. The final step assigns the target directly, so rounding never leaves
 * the ramp short of it. retime rescales a running ramp when the step rate changes.
 */
#pragma once

#include <cmath>

namespace orvane::circuits
{
// A gain that reaches a new target linearly in exactly `length` steps.
class LinearGainRamp
{
public:
    void setLength (int steps) noexcept { length = steps < 0 ? 0 : steps; }

    void setCurrentAndTarget (double value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (double newTarget) noexcept
    {
        // An unchanged target returns early, so repeated calls do not restart a running ramp.
        if (newTarget == target)
            return;
        target = newTarget;
        // A zero length jumps straight to the target.
        if (length <= 0)
        {
            current = target;
            remaining = 0;
            return;
        }
        // With current 1, target 0 and length 4, the increment is -0.25 and next yields 0.75, 0.5,
        // 0.25, then exactly 0.
        increment = (target - current) / length;
        remaining = length;
    }

    double next() noexcept
    {
        if (remaining > 0)
            current = --remaining == 0 ? target : current + increment;
        return current;
    }

    // A new length for a ramp that now advances at another rate: a ramp under way
    // covers the rest of its distance in proportionally as many steps.
    void retime (int newLength) noexcept
    {
        const int steps = newLength < 0 ? 0 : newLength;
        if (remaining > 0 && length > 0)
        {
            // For example, 100 steps left of a 480-step ramp retimed to 960 become 200 steps. The
            // increment is recomputed from the distance still left, so the value does not jump. If
            // the count rounds to 0, the ramp snaps to the target.
            remaining = static_cast<int> (std::lround (static_cast<double> (remaining) * steps / length));
            if (remaining > 0)
                increment = (target - current) / remaining;
            else
                current = target;
        }
        length = steps;
    }

    // Advances n steps at once and returns the value reached.
    double skip (int steps) noexcept
    {
        // Skipping at least the remaining steps lands exactly on the target and ends the ramp.
        if (steps >= remaining)
        {
            current = target;
            remaining = 0;
        }
        else
        {
            current += increment * steps;
            remaining -= steps;
        }
        return current;
    }

    double getCurrent() const noexcept { return current; }
    double getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    double current = 1.0, target = 1.0, increment = 0.0;
    int length = 0, remaining = 0;
};

// A gain that moves multiplicatively (evenly in dB) to a new target in `length` steps.
class MultiplicativeGainRamp
{
public:
    void setLength (int steps) noexcept { length = steps < 0 ? 0 : steps; }

    void setCurrentAndTarget (double value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (double newTarget) noexcept
    {
        if (newTarget == target)
            return;
        target = newTarget;
        // A zero current value cannot be scaled towards anything, so the ramp jumps. With current
        // 1, target 0.25 and length 2, stepFactor is 0.5.
        if (length > 0 && current != 0.0)
        {
            stepFactor = std::pow (target / std::abs (current), 1.0 / length);
            remaining = length;
        }
        else
        {
            current = target;
            remaining = 0;
        }
    }

    double next() noexcept
    {
        if (remaining > 0)
            current = --remaining == 0 ? target : current * stepFactor;
        return current;
    }

    // As LinearGainRamp::retime.
    void retime (int newLength) noexcept
    {
        const int steps = newLength < 0 ? 0 : newLength;
        if (remaining > 0 && length > 0)
        {
            remaining = static_cast<int> (std::lround (static_cast<double> (remaining) * steps / length));
            // The factor is recomputed over the new remaining count from the current value, so the
            // rest of the ramp stays even in dB.
            if (remaining > 0 && current != 0.0)
                stepFactor = std::pow (target / std::abs (current), 1.0 / remaining);
            else
            {
                current = target;
                remaining = 0;
            }
        }
        length = steps;
    }

    double getCurrent() const noexcept { return current; }
    double getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    double current = 1.0, target = 1.0, stepFactor = 1.0;
    int length = 0, remaining = 0;
};
} // namespace orvane::circuits
