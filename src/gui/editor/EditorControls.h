#pragma once

#include "gui/controls/OrvaneButton.h"
#include "gui/controls/OrvaneKnob.h"
#include "gui/controls/OrvaneLED.h"
#include "gui/controls/OrvaneSelector.h"
#include "gui/controls/OrvaneTransformerVisual.h"
#include "gui/controls/OrvaneVUNeedle.h"
#include "gui/controls/VuNeedleCoverLayer.h"
#include "gui/editor/LampFeeds.h"
#include "gui/skin/SkinLayout.h"
#include "session/EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvane::gui
{
// The panel's controls, one for each skin element the editor recognises: knobs, lamps
// (bound to their feeds), VU needles and the covers above them, transformer pictures,
// model selectors and click areas, built in z-order onto the editor, placed at the
// display scale and given a keyboard order that follows the signal.
class EditorControls
{
public:
    // What the two click areas that act on the editor itself do.
    struct EditorActions
    {
        std::function<void()> toggleSkin;
        std::function<void()> toggleGuide;
    };

    EditorControls (juce::Component& editor, juce::AudioProcessorValueTreeState& state, const MeteringTaps& taps,
                    const PreviousValueHooks& previousValueHooks, LampFeeds& lampFeeds);

    void build (const SkinLayout& layout, const juce::String& skinName, const EditorActions& actions);
    void clear();
    // Every control at its element's place at this display scale.
    void layOut (float displayScale);

    const juce::OwnedArray<OrvaneKnob>& getKnobs() const noexcept { return knobs; }
    const juce::OwnedArray<OrvaneLED>& getLamps() const noexcept { return lamps; }
    const juce::OwnedArray<OrvaneVUNeedle>& getNeedles() const noexcept { return needles; }
    const juce::OwnedArray<VuNeedleCoverLayer>& getNeedleCovers() const noexcept { return needleCovers; }
    const juce::OwnedArray<OrvaneTransformerVisual>& getTransformerLayers() const noexcept { return transformerLayers; }
    const juce::OwnedArray<OrvaneButton>& getClickAreas() const noexcept { return clickAreas; }
    const juce::OwnedArray<OrvaneSelector>& getSelectors() const noexcept { return selectors; }
    // Where the lamps are, in canvas units (their pictures are theirs to draw).
    const std::vector<juce::Rectangle<int>>& getLampRectangles() const noexcept { return lampRectangles; }

    // The click area of this element, or nullptr.
    OrvaneButton* findClickArea (const juce::String& shortName) const;

    static constexpr int kNeedleMargin = 80;

private:
    void buildKnobs (const SkinLayout&);
    void buildLamps (const SkinLayout&);
    void buildNeedles (const SkinLayout&, const juce::String& skinName);
    void buildTransformerVisuals (const SkinLayout&);
    void buildSelectors (const SkinLayout&);
    void buildClickAreas (const SkinLayout&, const juce::String& skinName, const EditorActions&);
    void assignFocusOrder();

    juce::Component& editor;
    juce::AudioProcessorValueTreeState& state;
    const MeteringTaps& taps;
    const PreviousValueHooks& previousValueHooks;
    LampFeeds& lampFeeds;

    juce::OwnedArray<OrvaneKnob> knobs;
    juce::OwnedArray<OrvaneLED> lamps;
    juce::OwnedArray<OrvaneVUNeedle> needles;
    juce::OwnedArray<VuNeedleCoverLayer> needleCovers;
    juce::OwnedArray<OrvaneTransformerVisual> transformerLayers;
    juce::OwnedArray<OrvaneButton> clickAreas;
    juce::OwnedArray<OrvaneSelector> selectors;
    std::vector<juce::Rectangle<int>> lampRectangles;
};
} // namespace orvane::gui
