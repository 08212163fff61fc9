/*
 * Drives one transformer layer's opacity from two parameters. The constructor reads their atomics
 * and starts at the target with no fade. Each tick of the shared timer recomputes the target only
 * when either value has changed, then eases the shown opacity towards it. paint draws the picture
 * stretched at that opacity. targetOpacity is static and pure, so the rule for which layer shows
 * can be checked without a component.
 */
#include "gui/controls/OrvaneTransformerVisual.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Each 60 Hz tick closes 22 % of the gap between shown and target opacity: going from 0 towards 1,
// the layer reads 0.22, 0.39, then 0.53 after three ticks.
constexpr float kFadeRate = 0.22f;
// Below this gap the fade jumps to the target, so the endless exponential approach ends and the
// timer can drop back to its resting rate.
constexpr float kSnapGap = 0.0001f;
} // namespace

OrvaneTransformerVisual::OrvaneTransformerVisual (juce::AudioProcessorValueTreeState& s, const SkinElement& e,
                                                  const juce::String& modelId, const juce::String& driveId,
                                                  int model, int heat)
    : state (s), element (e), modelParameterId (modelId), driveParameterId (driveId), modelIndex (model),
      heatLevel (heat)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // a picture that the transformer's model buttons describe
    // Null when the tree has no parameter with that ID; every read below then uses 0.
    modelRaw = state.getRawParameterValue (modelParameterId);
    driveRaw = state.getRawParameterValue (driveParameterId);
    updateTarget();
    // Starts at the target so a freshly opened editor shows the right layer at once instead of
    // fading it in.
    shown = target;
    startTimerHz (kRestingPollHz);
}

OrvaneTransformerVisual::~OrvaneTransformerVisual()
{
    stopTimer();
}

float OrvaneTransformerVisual::targetOpacity (int layerModel, int layerHeat, float selectedModel, float drive)
{
    // The model value is clamped before the cast so a huge value cannot overflow int; 2.7
    // truncates to 2, so this layer shows when the integer part equals its model.
    if (! std::isfinite (selectedModel) || static_cast<int> (juce::jlimit (-1.0e6f, 1.0e6f, selectedModel)) != layerModel)
        return 0.0f;
    // A non-finite drive counts as 0 %, which leaves only the model's cold layer showing.
    if (! std::isfinite (drive))
        drive = 0.0f;

    // At drive 150: cold 0, warm 1, hot 0.5. At drive 40: cold 1, warm 0.4, hot 0 (clamped up from
    // -0.6).
    switch (layerHeat)
    {
        case cold: return drive <= 100.0f ? 1.0f : 0.0f;
        case warm: return drive > 100.0f ? 1.0f : juce::jlimit (0.0f, 1.0f, drive * 0.01f);
        case hot: return juce::jlimit (0.0f, 1.0f, (drive - 100.0f) * 0.01f);
        default: return 0.0f;
    }
}

void OrvaneTransformerVisual::updateTarget()
{
    lastModel = modelRaw != nullptr ? modelRaw->load() : 0.0f;
    lastDrive = driveRaw != nullptr ? driveRaw->load() : 0.0f;
    target = targetOpacity (modelIndex, heatLevel, lastModel, lastDrive);
}

void OrvaneTransformerVisual::timerCallback()
{
    // Comparing with the last values read skips recomputing the target when nothing moved.
    if ((modelRaw != nullptr && modelRaw->load() != lastModel) || (driveRaw != nullptr && driveRaw->load() != lastDrive))
        updateTarget();

    const auto gap = target - shown;
    if (gap != 0.0f)
    {
        if (std::abs (gap) >= kSnapGap)
            shown += gap * kFadeRate;
        else
            shown = target;
        repaint();
    }
    // Fades at 60 Hz; at rest it only watches its two parameters.
    startTimerHz (shown != target ? kMotionHz : kRestingPollHz);
}

void OrvaneTransformerVisual::paint (juce::Graphics& g)
{
    // A layer this close to invisible is not drawn at all.
    if (! element.image.isValid() || shown <= 0.001f)
        return;
    g.setOpacity (juce::jmin (shown, 1.0f));
    g.drawImage (element.image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace orvane::gui
