// What the editor costs while it shows a running processor. The processor plays the demo
// mix in real time on its own thread (as an audio device would drive it) while its editor
// is open in a window; after a settling time the process's CPU over a window is printed,
// split into the audio thread and everything else (the message thread: the editor and
// JUCE). With "silent" no audio runs, as in a standalone without an audio device.
//
// Usage: OrvaneEditorLoad [demo|silent] [settle seconds] [window seconds]
// Needs a display: run under xvfb-run on a headless machine. It is built beside the
// standalone so that it finds the same skins.

#include "DemoSignal.h"
#include "plugin/Orvane7Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace juce;

namespace
{
constexpr int kBlockSize = 512;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& v) { return static_cast<double> (v.tv_sec) + 1.0e-6 * static_cast<double> (v.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Feeds the processor the demo mix, one block per block period, looping.
class Playback : public Thread
{
public:
    Playback (AudioProcessor& p, const AudioBuffer<float>& m) : Thread ("playback"), processor (p), mix (m) {}

    std::atomic<double> cpuSeconds { 0.0 };

    void run() override
    {
        AudioBuffer<float> block (2, kBlockSize);
        MidiBuffer midi;
        const auto period = 1000.0 * kBlockSize / orvane::demo::kSampleRate;
        auto next = Time::getMillisecondCounterHiRes();
        int position = 0;
        while (! threadShouldExit())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                    block.setSample (channel, i, mix.getSample (channel, (position + i) % mix.getNumSamples()));
            position = (position + kBlockSize) % mix.getNumSamples();
            {
                const ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (block, midi);
            }
            cpuSeconds = threadCpuSeconds();
            next += period;
            const auto wait = next - Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                Thread::sleep (static_cast<int> (wait));
        }
    }

private:
    AudioProcessor& processor;
    const AudioBuffer<float>& mix;
};
} // namespace

// A JUCE application, so that JUCE installs its X error handlers as in the standalone.
class EditorLoadApplication : public JUCEApplication
{
public:
    const String getApplicationName() override { return "OrvaneEditorLoad"; }
    const String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        playing = arguments.isEmpty() || arguments[0] != "silent";
        const auto settleSeconds = arguments.size() > 1 ? arguments[1].getIntValue() : 5;
        windowSeconds = arguments.size() > 2 ? arguments[2].getIntValue() : 20;

        processor.setPlayConfigDetails (2, 2, orvane::demo::kSampleRate, kBlockSize);
        processor.prepareToPlay (orvane::demo::kSampleRate, kBlockSize);

        window = std::make_unique<DocumentWindow> ("Orvane 7", Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (processor.createEditorIfNeeded(), true);
        window->setVisible (true);

        if (playing)
            playback.startThread (Thread::Priority::high);

        Timer::callAfterDelay (settleSeconds * 1000, [this]
        {
            processStart = processCpuSeconds();
            audioStart = playback.cpuSeconds;
        });
        Timer::callAfterDelay ((settleSeconds + windowSeconds) * 1000, [this]
        {
            const auto total = processCpuSeconds() - processStart;
            const auto audio = playing ? playback.cpuSeconds - audioStart : 0.0;
            std::printf ("%s: process %.2f %%, audio thread %.2f %%, rest %.2f %% of a core over %d s\n",
                         playing ? "demo" : "silent", 100.0 * total / windowSeconds, 100.0 * audio / windowSeconds,
                         100.0 * (total - audio) / windowSeconds, windowSeconds);
            std::fflush (stdout);
            quit();
        });
    }

    void shutdown() override
    {
        playback.stopThread (2000);
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        processor.releaseResources();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const String&) override {}

private:
    const AudioBuffer<float> mix = orvane::demo::makeDemoSignal();
    orvane::Orvane7Processor processor;
    Playback playback { processor, mix };
    std::unique_ptr<DocumentWindow> window;
    bool playing = true;
    int windowSeconds = 20;
    double processStart = 0.0, audioStart = 0.0;
};

START_JUCE_APPLICATION (EditorLoadApplication)
JUCE_MAIN_FUNCTION_DEFINITION
