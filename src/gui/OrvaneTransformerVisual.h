#pragma once

#include "gui/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvane::gui
{
// One of the twelve stacked pictures of a transformer (four models x cold, warm,
// hot). Only the selected model's layers show; up to 100 % drive the warm layer
// fades in over the cold one, above it the cold one goes and the hot one fades in.
class OrvaneTransformerVisual : public juce::Component,
                                private juce::AudioProcessorValueTreeState::Listener,
                                private juce::Timer
{
public:
    enum Heat { cold = 0, warm = 1, hot = 2 };

    OrvaneTransformerVisual (juce::AudioProcessorValueTreeState& state, const SkinElement& element,
                             const juce::String& modelParameterId, const juce::String& driveParameterId,
                             int modelIndex, int heatLevel);
    ~OrvaneTransformerVisual() override;

    // Opacity this layer should have for a model index and drive (percent).
    static float targetOpacity (int layerModel, int layerHeat, float selectedModel, float drivePercent);

    float getTargetOpacity() const noexcept { return target; }
    float getShownOpacity() const noexcept { return shown; }
    int getModelIndex() const noexcept { return modelIndex; }
    int getHeatLevel() const noexcept { return heatLevel; }
    const SkinElement& getElement() const noexcept { return element; }

    void paint (juce::Graphics&) override;

private:
    void parameterChanged (const juce::String&, float) override;
    void timerCallback() override;
    void updateTarget();
    float readParameter (const juce::String& id) const;

    juce::AudioProcessorValueTreeState& state;
    SkinElement element;
    juce::String modelParameterId, driveParameterId;
    int modelIndex = 0, heatLevel = 0;
    float target = 0.0f, shown = 0.0f;
    std::atomic<bool> targetPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneTransformerVisual)
};
} // namespace orvane::gui
