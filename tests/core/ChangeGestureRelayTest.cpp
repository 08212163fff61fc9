#include "plugin/Orvane7Processor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using namespace orvane;

// The editor hears the gestures the controls make through the processor's hooks;
// gestures from other threads never reach it, and an empty receiver stops it.
TEST (ChangeGestureRelay, TheEditorsHistoryHearsMessageThreadGesturesOnly)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Orvane7Processor processor;
    auto& state = processor.getValueTreeState();
    auto hooks = processor.makePresetBarHooks();

    std::vector<std::pair<int, bool>> heard;
    hooks.watchChangeGestures ([&heard] (int index, bool starting) { heard.emplace_back (index, starting); });

    auto* gain = state.getParameter ("input-gain");
    gain->beginChangeGesture();
    gain->endChangeGesture();
    std::thread other ([gain] { gain->beginChangeGesture(); gain->endChangeGesture(); });
    other.join();

    const auto index = gain->getParameterIndex();
    EXPECT_EQ (heard, (std::vector<std::pair<int, bool>> { { index, true }, { index, false } }));

    hooks.watchChangeGestures ({});
    gain->beginChangeGesture();
    gain->endChangeGesture();
    EXPECT_EQ (heard.size(), 2u);
}
} // namespace
