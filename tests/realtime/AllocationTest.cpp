// Proves that the audio path never touches the heap after prepareToPlay: every global
// allocation made on the counting thread while a block is processed is counted.
#include "support/ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace
{
// thread_local, so allocations made by other threads while this thread counts are left out.
thread_local bool counting = false;
// Reset before each counted block and read after it.
std::atomic<long> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1);
    // malloc(0) may return null. Asking for at least one byte keeps a zero-size new from throwing.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    // Throwing bad_alloc on failure is what the throwing forms of operator new must do.
    throw std::bad_alloc();
}
} // namespace

// Replacing the global operators sends every plain new in the test binary through allocate,
// including allocations made inside JUCE.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms report failure as null instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up. For
// example, 100 bytes at alignment 64 becomes (100 + 63) / 64 * 64 = 128.
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        allocations.fetch_add (1);
    const auto a = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
// Every allocation above comes from malloc or aligned_alloc, so each delete form releases it with
// free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

using namespace orvane;
using namespace orvane::test;

namespace
{
// Counting is on only for the processBlock call, so allocations made during setup and by the
// assertions are not counted.
template <typename T>
long processCounting (Orvane7Processor& p, juce::AudioBuffer<T>& buffer)
{
    juce::MidiBuffer midi;
    allocations = 0;
    counting = true;
    p.processBlock (buffer, midi);
    counting = false;
    return allocations.load();
}

// Moves every parameter to a new value, as host automation would between blocks.
void wiggleParameters (Orvane7Processor& p, juce::Random& random, bool includeOversampling)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;
        // Oversampling is left as the caller set it, unless asked for; input-enable is always left
        // alone.
        if (ranged->getParameterID() == "output-oversampling" && ! includeOversampling)
            continue;
        if (ranged->getParameterID() == "input-enable")
            continue;
        // A random normalised value in [0, 1).
        ranged->setValueNotifyingHost (random.nextFloat());
    }
}
} // namespace

TEST (RealTime, ProcessingAllocatesNothingAtAnyFactorBlockSizeOrSetting)
{
    constexpr int bmax = 512;
    juce::Random random (99);
    // Each oversampling factor from 0 to 3 gets its own processor, prepared after the factor is
    // set.
    for (int factor = 0; factor < 4; ++factor)
    {
        Orvane7Processor p;
        setParameter (p, "output-oversampling", static_cast<float> (factor));
        prepare (p, 48000.0, bmax);

        // The float buffer holds 3 * 512 + 17 = 1553 samples, more than the maximum block size
        // given to prepare.
        juce::AudioBuffer<float> floats (2, 3 * bmax + 17);
        juce::AudioBuffer<double> doubles (2, bmax);
        for (int block = 0; block < 24; ++block)
        {
            wiggleParameters (p, random, false);
            // n lies between 1 and 512.
            const int n = 1 + random.nextInt (bmax);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    floats.setSample (ch, i, random.nextFloat() - 0.5f);
                    doubles.setSample (ch, i, random.nextDouble() - 0.5);
                }
            // Blocks 0, 3, 6 and so on pass all 1553 samples; the others pass n.
            juce::AudioBuffer<float> floatBlock (floats.getArrayOfWritePointers(), 2, (block % 3 == 0) ? floats.getNumSamples() : n);
            juce::AudioBuffer<double> doubleBlock (doubles.getArrayOfWritePointers(), 2, n);
            // Both the float and the double processing paths are counted for each block.
            EXPECT_EQ (processCounting (p, floatBlock), 0) << "factor " << factor << " block " << block;
            EXPECT_EQ (processCounting (p, doubleBlock), 0) << "factor " << factor << " block " << block;
        }
    }
}

TEST (RealTime, OversamplingChangesWhilePlayingAllocateNothing)
{
    constexpr int bmax = 256;
    juce::Random random (5);
    Orvane7Processor p;
    prepare (p, 44100.0, bmax);
    juce::AudioBuffer<float> b (2, bmax);
    for (int block = 0; block < 64; ++block)
    {
        // Every fourth block picks a random factor from 0 to 3 while the processor is already
        // prepared and running.
        if (block % 4 == 0)
            setParameter (p, "output-oversampling", static_cast<float> (random.nextInt (4)));
        wiggleParameters (p, random, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < bmax; ++i)
                b.setSample (ch, i, 0.8f * std::sin (0.05f * (i + block * bmax)));
        EXPECT_EQ (processCounting (p, b), 0) << "block " << block;
    }
}

namespace
{
// A host transport that can be told to jump.
struct JumpingPlayHead : juce::AudioPlayHead
{
    // A sample position set by the test; it is not advanced by itself.
    std::int64_t samples = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samples);
        return info;
    }
};
} // namespace

TEST (RealTime, TransitionsFadesAndTheStartupLimiterAllocateNothing)
{
    constexpr int bmax = 256;
    Orvane7Processor p;
    JumpingPlayHead head;
    p.setPlayHead (&head);
    setParameter (p, "output-gain", 12.0f); // louder than the input: the limiter works
    prepare (p, 48000.0, bmax);
    // The limiter is armed after prepare, so the first counted blocks run through it.
    ASSERT_TRUE (p.isStartupLimiterArmed()) << "the first blocks run the limiter";

    juce::MemoryBlock state;
    // Captured now and restored in a later step, while the processor is playing.
    p.getStateInformation (state);

    // Each step is made on the message thread between blocks; every block is counted.
    const std::function<void()> steps[] = {
        [] {},
        [&] { setParameter (p, "input-circuit-selector", 1.0f); },
        [&] { setParameter (p, "input-truerail", 0.0f); },
        [&] { setParameter (p, "output-age", 3.0f); },
        [&] { setParameter (p, "output-oversampling", 3.0f); },
        [&] { setParameter (p, "input-circuit-selector", 2.0f); setParameter (p, "output-oversampling", 0.0f); },
        [&] { head.samples -= 48000; },
        [&] { p.setStateInformation (state.getData(), static_cast<int> (state.getSize())); },
        [&] { p.requestPresetFade(); },
        [&] { setParameter (p, "input-enable", 0.0f); },
        [&] { setParameter (p, "input-enable", 1.0f); },
        [&] { setParameter (p, "input-enable", 0.0f); setParameter (p, "input-enable", 1.0f); },
    };

    juce::AudioBuffer<float> b (2, bmax);
    int block = 0;
    for (const auto& step : steps)
    {
        step();
        // 60 ms per step: long enough for a circuit change's whole transition.
        for (int k = 0; k < 12; ++k, ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < bmax; ++i)
                    b.setSample (ch, i, 0.3f * std::sin (0.03f * static_cast<float> (i + block * bmax)));
            EXPECT_EQ (processCounting (p, b), 0) << "block " << block;
            // Moving the transport by one block keeps its position continuous, except for the one
            // step that jumps it back by 48000 samples.
            head.samples += bmax;
        }
    }
}

TEST (RealTime, HostBypassRestoresAndFactorRoundTripsWhileRunningAllocateNothing)
{
    constexpr int bmax = 256;
    Orvane7Processor p;
    // Prepared at factor 0, so the later switches to 3 and back are changes made while running.
    setParameter (p, "output-oversampling", 0.0f);
    prepare (p, 48000.0, bmax);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    // otherState differs from state in the circuit selector, so the two restores switch between
    // different states.
    setParameter (p, "input-circuit-selector", 2.0f);
    juce::MemoryBlock otherState;
    p.getStateInformation (otherState);

    struct Step
    {
        std::function<void()> action;
        // When true, all 12 blocks of the step go through processBlockBypassed instead.
        bool bypassed;
    };
    const Step steps[] = {
        { [] {}, false },
        { [&] { setParameter (p, "output-oversampling", 3.0f); }, false },
        { [&] { setParameter (p, "output-oversampling", 0.0f); }, false },
        { [&] { p.setStateInformation (otherState.getData(), static_cast<int> (otherState.getSize())); }, false },
        { [&] { p.setStateInformation (state.getData(), static_cast<int> (state.getSize())); }, false },
        { [] {}, true },
        { [&] { setParameter (p, "output-oversampling", 3.0f); }, true },
        { [] {}, false },
        { [&] { setParameter (p, "output-oversampling", 0.0f); }, false },
    };

    juce::AudioBuffer<float> b (2, bmax);
    juce::MidiBuffer midi;
    int block = 0;
    for (const auto& step : steps)
    {
        step.action();
        for (int k = 0; k < 12; ++k, ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < bmax; ++i)
                    b.setSample (ch, i, 0.3f * std::sin (0.03f * static_cast<float> (i + block * bmax)));
            // Counted by hand here because processCounting always calls processBlock.
            allocations = 0;
            counting = true;
            if (step.bypassed)
                p.processBlockBypassed (b, midi);
            else
                p.processBlock (b, midi);
            counting = false;
            EXPECT_EQ (allocations.load(), 0) << "block " << block;
        }
    }
}
