/*
 * Draws render progress on a stdio stream in one of three styles: a bar redrawn in place, a new
 * line at each tenth of the way, or nothing. update() clamps the fraction, starts the speed clock
 * on its first call and throttles output for the style. finish() forces one final 100% draw and
 * ends the bar's line.
 */
#include "ProgressDisplay.h"

#include <unistd.h>

namespace orvane::render
{
ProgressDisplay::ProgressDisplay (std::FILE* stream, Style s, const juce::String& what, double seconds)
    : out (stream), style (s), label (what), audioSeconds (seconds), started (std::chrono::steady_clock::now())
{
}

ProgressDisplay::Style ProgressDisplay::styleFor (std::FILE* stream, bool quiet)
{
    if (quiet)
        return Style::quiet;
    // The stream's file descriptor decides, so output that is piped or redirected to a file gets
    // lines.
    return isatty (fileno (stream)) ? Style::bar : Style::lines;
}

double ProgressDisplay::elapsedSeconds() const
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
}

void ProgressDisplay::update (double fraction)
{
    if (style == Style::quiet || finished)
        return;
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const auto now = std::chrono::steady_clock::now();
    if (! audioRunning)
    {
        audioRunning = true;
        audioStarted = now;
    }
    const double elapsed = elapsedSeconds();
    const double audioElapsed = std::chrono::duration<double> (now - audioStarted).count();
    // Speed is audio seconds covered per wall-clock second since the first update. With 60 s of
    // audio half done after 3 s, 0.5 * 60 / 3 gives 10x. It is zero on the very first call.
    const double speed = audioElapsed > 0.0 ? fraction * audioSeconds / audioElapsed : 0.0;

    if (style == Style::lines)
    {
        const int tenth = static_cast<int> (fraction * 10.0);
        // Prints only when the tenth changes. The first call always prints, because lastTenth
        // starts at -1, and a fraction of 1.0 prints 100%.
        if (tenth == lastTenth)
            return;
        lastTenth = tenth;
        std::fprintf (out, "%s: %3d%%  %.1f s  %.1fx real time\n", label.toRawUTF8(), tenth * 10, elapsed, speed);
        std::fflush (out);
        return;
    }

    // Redrawn at most ten times a second, and once at the end.
    if (fraction < 1.0 && elapsed - lastDrawn < 0.1)
        return;
    lastDrawn = elapsed;
    constexpr int kBarWidth = 30;
    // Rounds down, so 0.5 fills 15 of the 30 cells.
    const int filled = static_cast<int> (fraction * kBarWidth);
    juce::String bar;
    for (int i = 0; i < kBarWidth; ++i)
        bar << (i < filled ? "#" : "-");
    std::fprintf (out, "\r%s [%s] %3d%%  %.1f s  %.1fx real time ", label.toRawUTF8(), bar.toRawUTF8(),
                  static_cast<int> (fraction * 100.0), elapsed, speed);
    std::fflush (out);
}

void ProgressDisplay::finish()
{
    if (finished)
        return;
    update (1.0);
    // Set only after the final update, which would otherwise return at once.
    finished = true;
    if (style == Style::bar)
    {
        std::fprintf (out, "\n");
        std::fflush (out);
    }
}
} // namespace orvane::render
