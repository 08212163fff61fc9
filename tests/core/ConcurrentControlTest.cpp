// The message thread saves, restores, loads programs and presets, changes parameters
// and reads the meters while the audio thread plays and a host automates switches on
// it, as in a DAW. Run under ThreadSanitizer ("./run sanitize") this is where a race
// between the two shows; in the ordinary suite it checks that the audio stays finite
// and that the last load is what remains.
#include "support/ProcessorFixture.h"

#include "presets/PresetFiles.h"

#include <atomic>
#include <thread>

using namespace orvane;
using namespace orvane::test;

TEST (ConcurrentControl, TheMessageThreadLoadsAndChangesWhileAudioRuns)
{
    Orvane7Processor p;
    prepare (p, 48000.0, 128);

    Orvane7Processor source;
    setParameter (source, "eq-enable", 0.0f);
    setParameter (source, "output-gain", -2.0f);
    juce::MemoryBlock stateA;
    source.getStateInformation (stateA);
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvane-concurrent.orv7preset");
    ASSERT_TRUE (presets::writePresetFile (presetFile, "Concurrent", "", source.getValueTreeState(), "", ""));

    std::atomic<bool> stop { false };
    std::atomic<bool> automate { true };
    std::atomic<int> nonFinite { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 128);
        juce::MidiBuffer midi;
        auto* widthSwitch = p.getValueTreeState().getParameter ("width-enable");
        auto* drive = p.getValueTreeState().getParameter ("inputtransformer-drive");
        for (int block = 0; ! stop.load(); ++block)
        {
            fillSine (b, 440.0, 48000.0, 0.3f, block * 128);
            // Host automation arrives on the audio thread.
            if (automate.load())
            {
                widthSwitch->setValueNotifyingHost ((block / 3) % 2 == 0 ? 1.0f : 0.0f);
                drive->setValueNotifyingHost (static_cast<float> (block % 50) / 50.0f);
            }
            p.processBlock (b, midi);
            for (int ch = 0; ch < 2; ++ch)
                if (! std::isfinite (b.getSample (ch, 0)) || ! std::isfinite (b.getSample (ch, 127)))
                    nonFinite.fetch_add (1);
        }
    });

    const auto taps = p.makeMeteringTaps();
    juce::Random random (5);
    for (int round = 0; round < 40; ++round)
    {
        for (auto* id : { "input-gain", "subcomp-threshold", "eq-enable", "input-enable", "filter-enable" })
        {
            auto* parameter = p.getValueTreeState().getParameter (id);
            parameter->setValueNotifyingHost (random.nextFloat());
        }
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        switch (round % 4)
        {
            case 0: p.setStateInformation (stateA.getData(), static_cast<int> (stateA.getSize())); break;
            case 1: p.setCurrentProgram (round % p.getNumPrograms()); break;
            case 2:
                p.requestPresetFade();
                presets::loadPresetFile (presetFile, p.getValueTreeState());
                break;
            default: p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); break;
        }
        p.serviceMessageThread();
        juce::ignoreUnused (taps.inputVu(), taps.outputVu(), taps.correlation(), taps.inputPeak (0), taps.outputPeak (1));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // The host stops automating; the last restore is what remains once everything
    // queued has been taken up.
    automate = false;
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    p.setStateInformation (stateA.getData(), static_cast<int> (stateA.getSize()));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    p.serviceMessageThread();
    stop = true;
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    for (auto* parameter : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_NEAR (p.getValueTreeState().getParameter (ranged->paramID)->getValue(), ranged->getValue(), 1.0e-5f) << ranged->paramID;
    }
    presetFile.deleteFile();
}
