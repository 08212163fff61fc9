#pragma once

#include <atomic>

namespace orvane
{
// Separate playback and render quality. While the host renders offline (a VST3 host's
// offline processing, an LV2 host's freewheeling) the chain runs at the higher of the
// render factor and the playback factor; back in real time the playback factor
// returns. The change of factor must never leave a mark in a rendered file, so it is
// made only where nothing is heard:
// - a host that is offline when it activates the plug-in gets the chain prepared at the
//   render factor, pre-roll and all;
// - a host that is offline in the first block after activation (an LV2 host
//   freewheeling from the start) gets it before that block, with a pre-roll;
// - a host that goes offline while running gets the switch at the transport jump that
//   starts its render (the jump fade's silent first sample), with a pre-roll, provided
//   that jump comes within a second of going offline. Otherwise the render stays at the playback factor
//   to its end: a render half at one factor and half at another is never made.
// The latency the host is told stays the playback factor's throughout; the engine pads
// the render factor's shorter delay to it.
//
// The mode and the render setting may be set from any thread; the rest is the audio
// thread's.
class RenderFactor
{
public:
    // Oversampling index to render at, 0 for the playback factor.
    static constexpr int kPlayback = 0;

    void setNonRealtime (bool offline) noexcept { nonRealtime.store (offline, std::memory_order_relaxed); }
    bool isNonRealtime() const noexcept { return nonRealtime.load (std::memory_order_relaxed); }
    // Anything but 0 or a valid oversampling index means the playback factor.
    void setRenderIndex (int index) noexcept;
    int renderIndex() const noexcept { return render.load (std::memory_order_relaxed); }

    // What the message thread should say of a render switch in the debug log.
    enum class Notice { none, switchedAtLocate, noLocate };
    Notice takeNotice() noexcept { return static_cast<Notice> (notice.exchange (static_cast<int> (Notice::none))); }

    //============================================================================== audio thread
    // The index a prepare starts the chain at.
    int startIndex (int playback) const noexcept { return wantsRender (playback) ? renderIndex() : playback; }
    // The index the chain should run at now, with `playback` the one the settings ask for.
    int target (int playback) const noexcept { return running && wantsRender (playback) ? renderIndex() : playback; }
    // Start of a host block, silentPoint when nothing of the stream has been heard yet or
    // the host's transport jumped: true when the chain should take the render factor now.
    bool switchAtBlock (bool silentPoint, int playback, int numSamples, double hostRate) noexcept;
    // A factor was applied to the chain (at prepare, a transition's silent point or a switch).
    void applied (int index, int playback) noexcept { running = wantsRender (playback) && index == renderIndex(); }
    // The chain runs at the render factor.
    bool isRendering() const noexcept { return running; }
    // Forgets a switch in waiting (the chain is prepared anew).
    void clearWaiting() noexcept { waiting = declined = false; }

private:
    bool wantsRender (int playback) const noexcept { return isNonRealtime() && renderIndex() > playback; }

    std::atomic<bool> nonRealtime { false };
    std::atomic<int> render { kPlayback };
    std::atomic<int> notice { static_cast<int> (Notice::none) };

    bool running = false;
    bool waiting = false;   // offline while running: a jump may still start the render
    bool declined = false;  // no jump came: this render stays at the playback factor
    double waitedSeconds = 0.0;
};
} // namespace orvane
