#pragma once

#include "gui/controls/SharedTimer.h"
#include "gui/skin/SkinLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvane::gui
{
// One of the twelve stacked pictures of a transformer (four models x cold, warm,
// hot). Only the selected model's layers show; up to 100 % drive the warm layer
// fades in over the cold one, above it the cold one goes and the hot one fades in.
// Reads both parameters from the tree's atomics on its timer (no listeners): 30 times a
// second at rest, 60 while fading.
class OrvaneTransformerVisual : public juce::Component,
                                private SharedTimer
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
    void timerCallback() override;
    void updateTarget();

    juce::AudioProcessorValueTreeState& state;
    SkinElement element;
    juce::String modelParameterId, driveParameterId;
    int modelIndex = 0, heatLevel = 0;
    const std::atomic<float>* modelRaw = nullptr;
    const std::atomic<float>* driveRaw = nullptr;
    float lastModel = 0.0f, lastDrive = 0.0f;
    float target = 0.0f, shown = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneTransformerVisual)
};
} // namespace orvane::gui
