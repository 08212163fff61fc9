#pragma once

// The editor window and what it alone needs: OrvaneEditor puts the skin's controls and
// pictures together with the preset bar, the guide and the corner grip; EditorControls
// builds and places the controls, LampFeeds feeds the metering lamps, FacePictures paints
// the pictures no control draws, EditorSizing keeps the window's size, and EditorTables
// names the skin elements the editor recognises. The skins as data live in gui/skin, the
// controls themselves in gui/controls, the preset bar in gui/presetbar.

#include "gui/controls/RenderAtPill.h"
#include "gui/controls/SharedTimer.h"
#include "gui/editor/CornerResizeHandle.h"
#include "gui/editor/DimVeil.h"
#include "gui/editor/EditorControls.h"
#include "gui/editor/EditorSizing.h"
#include "gui/editor/FacePictures.h"
#include "gui/editor/LampFeeds.h"
#include "gui/editor/OrvaneGuidePopup.h"
#include "gui/presetbar/PresetBar.h"
#include "gui/skin/SkinCache.h"
#include "gui/skin/SkinLayout.h"
#include "gui/skin/SkinLoader.h"
#include "session/EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvane::gui
{
// The plug-in window: one control per recognised skin element, every other element
// painted as a picture, kept at the canvas aspect ratio between a minimum and 1.25 x
// the canvas, with its width remembered through the skin hooks, lamps fed at 30 Hz,
// and the preset bar, guide, dimming veil and corner grip on top.
class OrvaneEditor : public juce::AudioProcessorEditor,
                     public SharedTimer,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::ComponentListener
{
public:
    // The fixed layout units of the overlays (the guide), scaled to fit the window.
    static constexpr int kOverlayWidth = 1388;
    static constexpr int kOverlayHeight = 686;
    static constexpr double kMaximumScale = EditorSizing::kMaximumScale;
    // The guide's text is never drawn smaller than this, in logical pixels.
    static constexpr float kMinimumGuideTextPx = 12.0f;

    OrvaneEditor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& state, MeteringTaps meteringTaps,
                  SkinHooks skinHooks, PreviousValueHooks previousValueHooks, PresetBarHooks presetBarHooks,
                  SoundSwitcher& sounds, SkinCache* skinCache);
    ~OrvaneEditor() override;

    //==============================================================================
    // Loads a skin by name into the editor's layout (cache or editor-owned map).
    bool loadSkin (const juce::String& skinName);
    // Switches between "nevy" and "amok" and rebuilds the controls.
    void toggleSkin();
    void rebuildControls();
    void applyWidth (int requestedWidth) { sizing.applyWidth (requestedWidth); }
    void updateSizeLimits() { sizing.updateSizeLimits(); }

    // The smallest scale at which the preset bar leaves the skin switch (at canvas y) free.
    static double minimumScaleForSkinSwitch (int skinSwitchY) { return EditorSizing::minimumScaleForSkinSwitch (skinSwitchY); }

    // One tick of the 30 Hz feed: lamps, power state, width restore.
    void timerCallback() override;

    //==============================================================================
    const SkinLayout& getLayout() const noexcept { return layout; }
    const juce::String& getCurrentSkinName() const noexcept { return currentSkinName; }
    float getDisplayScale() const noexcept { return displayScale; }
    float getMinimumScale() const noexcept { return sizing.getMinimumScale(); }
    const juce::OwnedArray<OrvaneKnob>& getKnobs() const noexcept { return controls.getKnobs(); }
    const juce::OwnedArray<OrvaneLED>& getLamps() const noexcept { return controls.getLamps(); }
    const juce::OwnedArray<OrvaneVUNeedle>& getNeedles() const noexcept { return controls.getNeedles(); }
    const juce::OwnedArray<VuNeedleCoverLayer>& getNeedleCovers() const noexcept { return controls.getNeedleCovers(); }
    const juce::OwnedArray<OrvaneTransformerVisual>& getTransformerLayers() const noexcept { return controls.getTransformerLayers(); }
    const juce::OwnedArray<OrvaneButton>& getClickAreas() const noexcept { return controls.getClickAreas(); }
    const juce::OwnedArray<OrvaneSelector>& getSelectors() const noexcept { return controls.getSelectors(); }
    juce::Component& getVeil() noexcept { return veil; }
    OrvaneGuidePopup& getGuide() noexcept { return guide; }
    PresetBar& getPresetBar() noexcept { return *presetBar; }
    juce::Component& getResizeGrip() noexcept { return *grip; }
    // Null when the editor's hooks offer no render setting.
    RenderAtPill* getRenderAtPill() noexcept { return renderAtPill.get(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void componentVisibilityChanged (juce::Component&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void buildControls();
    void layOutOverlays();
    void layOutRenderAtPill();

    //==============================================================================
    juce::AudioProcessor& processorRef;
    juce::AudioProcessorValueTreeState& state;
    MeteringTaps taps;
    SkinHooks skinHooks;
    PreviousValueHooks previousValueHooks;
    PresetBarHooks presetBarHooks;
    SoundSwitcher& sounds;

    SkinLayout layout;
    SkinLoader skinLoader;
    juce::String currentSkinName { "nevy" };
    float displayScale = 0.5f;

    EditorSizing sizing { *this, layout, skinHooks };
    LampFeeds lampFeeds { state, taps };
    EditorControls controls { *this, state, taps, previousValueHooks, lampFeeds };
    FacePictures pictures { state };

    juce::StringArray extraListenedIds;

    DimVeil veil;
    OrvaneGuidePopup guide;
    std::unique_ptr<PresetBar> presetBar;
    std::unique_ptr<CornerResizeHandle> grip;
    std::unique_ptr<RenderAtPill> renderAtPill;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
} // namespace orvane::gui
