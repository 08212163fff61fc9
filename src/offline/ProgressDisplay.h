#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>

namespace orvane::render
{
// Shows how far a render is: on a terminal a bar redrawn in place with the elapsed time
// and the speed in multiples of real time; otherwise a plain line every tenth of the
// way, so that logs stay readable. Silent when quiet.
class ProgressDisplay
{
public:
    enum class Style { bar, lines, quiet };

    ProgressDisplay (std::FILE* stream, Style style, const juce::String& label, double audioSeconds);

    // The style for a stream: a bar when it is a terminal, lines otherwise.
    static Style styleFor (std::FILE* stream, bool quiet);

    // The first call marks the start of the audio; the speed counts from there, the
    // elapsed time from construction (preparation included).
    void update (double fraction);
    void finish();

private:
    double elapsedSeconds() const;

    std::FILE* out;
    Style style;
    juce::String label;
    double audioSeconds;
    std::chrono::steady_clock::time_point started, audioStarted;
    bool audioRunning = false;
    int lastTenth = -1;
    double lastDrawn = -1.0;
    bool finished = false;
};
} // namespace orvane::render
