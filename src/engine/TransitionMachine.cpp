/*
 * Runs one transition at a time: the chain fades out, queued oversampling, circuit or tolerance
 * changes are made once it is silent, and the chain holds and then fades back in. A start call
 * succeeds only from idle. beginBlock marks changes ready at the silent point and returns any
 * oversampling index to apply, and take hands out each ready change once.
 */
#include "TransitionMachine.h"

#include "FadeShape.h"

namespace orvane
{
namespace
{
    // Rounds to the nearest sample but never goes below one: 0.0004 s at 48000 Hz gives 19, and a
    // zero duration still gives 1.
    int samplesFor (double seconds, double rate) noexcept
    {
        return std::max (1, static_cast<int> (std::lround (seconds * rate)));
    }

    // Indices 1 to 4 are valid; -1 marks that nothing is pending.
    bool isOversamplingIndex (int index) noexcept { return index >= 1 && index <= 4; }
} // namespace

void TransitionMachine::prepare (double hostRate) noexcept
{
    fadeSamples = samplesFor (kFadeSeconds, hostRate);
    shortHoldSamples = samplesFor (kShortHoldSeconds, hostRate);
    longHoldSamples = samplesFor (kLongHoldSeconds, hostRate);
    // The lengths depend on the rate, so any transition under way is dropped.
    reset();
}

void TransitionMachine::reset() noexcept
{
    current = State::idle;
    circuit = tolerance = Change::clear;
    pendingIndex = -1;
    step = hold = 0;
}

int TransitionMachine::beginBlock (bool chainRunning, bool preRoll, bool bankReady) noexcept
{
    int applyIndex = 0;

    // Changes are made at once, with no fade or hold, only when the chain is muted outside
    // pre-roll with the bank ready. In every other case this falls through to the silent check.
    if (! chainRunning && current != State::idle && ! preRoll && bankReady)
    {
        // Nobody hears the chain: make every change now.
        if (isOversamplingIndex (pendingIndex))
            applyIndex = pendingIndex;
        pendingIndex = -1;
        if (circuit == Change::requested)
            circuit = Change::ready;
        if (tolerance == Change::requested)
            tolerance = Change::ready;
        current = State::idle;
        step = hold = 0;
        return applyIndex;
    }

    if (current == State::silent)
    {
        hold = 0;
        if (isOversamplingIndex (pendingIndex))
        {
            applyIndex = pendingIndex;
            // An oversampling change holds for the short time. A circuit change raises the hold to
            // at least the long time, and a tolerance change alone leaves the hold at zero.
            hold = shortHoldSamples;
        }
        pendingIndex = -1;
        if (tolerance == Change::requested)
            tolerance = Change::ready;
        if (circuit == Change::requested)
        {
            circuit = Change::ready;
            hold = std::max (hold, longHoldSamples);
        }
        current = State::holding;
    }

    return applyIndex;
}

bool TransitionMachine::start() noexcept
{
    // A request made while a transition runs is refused, not queued, so the caller has to ask
    // again later.
    if (current != State::idle)
        return false;
    current = State::fadingOut;
    step = 0;
    return true;
}

bool TransitionMachine::startOversamplingChange (int index) noexcept
{
    if (! isOversamplingIndex (index) || ! start())
        return false;
    pendingIndex = index;
    return true;
}

bool TransitionMachine::startCircuitChange() noexcept
{
    if (! start())
        return false;
    circuit = Change::requested;
    return true;
}

bool TransitionMachine::startToleranceChange() noexcept
{
    if (! start())
        return false;
    tolerance = Change::requested;
    return true;
}

bool TransitionMachine::take (Change& change) noexcept
{
    // A second take of the same change returns false.
    if (change != Change::ready)
        return false;
    change = Change::clear;
    return true;
}

double TransitionMachine::nextChainShare() noexcept
{
    // Raised-cosine fades between the chain and the dry signal.
    return fadeshape::nextChainShare (current, step, hold, fadeSamples, State::idle, State::silent);
}
} // namespace orvane
