#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane
{
// JUCE's parameter tree belongs to an audio processor, which lists its parameters and
// carries their host notifications. Whatever holds the parameters without being the
// plug-in (a session of the renderer, a tool, a test) derives from this owner for that
// alone: it has no buses in use, is never prepared and processes nothing.
class ParameterOwner : public juce::AudioProcessor
{
public:
    explicit ParameterOwner (juce::String name = "Orvane 7 settings");

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::String name;
};
} // namespace orvane
