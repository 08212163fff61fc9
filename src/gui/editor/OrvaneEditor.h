#pragma once

#include "session/EditorHooks.h"
#include "gui/controls/OrvaneButton.h"
#include "gui/editor/OrvaneGuidePopup.h"
#include "gui/controls/OrvaneKnob.h"
#include "gui/controls/OrvaneLED.h"
#include "gui/controls/OrvaneSelector.h"
#include "gui/controls/OrvaneTransformerVisual.h"
#include "gui/controls/OrvaneVUNeedle.h"
#include "gui/controls/SharedTimer.h"
#include "gui/presetbar/PresetBar.h"
#include "gui/skin/SkinCache.h"
#include "gui/skin/SkinLayout.h"
#include "gui/controls/VuNeedleCoverLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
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
    static constexpr double kMaximumScale = 1.25;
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
    void applyWidth (int requestedWidth);
    void updateSizeLimits();

    // The smallest scale at which the preset bar leaves the skin switch (at canvas y) free.
    static double minimumScaleForSkinSwitch (int skinSwitchY);

    // One tick of the 30 Hz feed: lamps, power state, width restore.
    void timerCallback() override;

    //==============================================================================
    const SkinLayout& getLayout() const noexcept { return layout; }
    const juce::String& getCurrentSkinName() const noexcept { return currentSkinName; }
    float getDisplayScale() const noexcept { return displayScale; }
    float getMinimumScale() const noexcept { return minimumScale; }
    const juce::OwnedArray<OrvaneKnob>& getKnobs() const noexcept { return knobs; }
    const juce::OwnedArray<OrvaneLED>& getLamps() const noexcept { return lamps; }
    const juce::OwnedArray<OrvaneVUNeedle>& getNeedles() const noexcept { return needles; }
    const juce::OwnedArray<VuNeedleCoverLayer>& getNeedleCovers() const noexcept { return needleCovers; }
    const juce::OwnedArray<OrvaneTransformerVisual>& getTransformerLayers() const noexcept { return transformerLayers; }
    const juce::OwnedArray<OrvaneButton>& getClickAreas() const noexcept { return clickAreas; }
    const juce::OwnedArray<OrvaneSelector>& getSelectors() const noexcept { return selectors; }
    juce::Component& getVeil() noexcept;
    OrvaneGuidePopup& getGuide() noexcept { return guide; }
    PresetBar& getPresetBar() noexcept { return *presetBar; }
    juce::Component& getResizeGrip() noexcept;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void componentVisibilityChanged (juce::Component&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct DimVeil;
    struct CornerResizeHandle;

    struct LampBinding
    {
        OrvaneLED* lamp;
        std::function<float()> value;
    };

    void buildKnobs();
    void buildLEDs();
    void buildVUNeedles();
    void buildTransformerVisuals();
    void buildSelectors();
    void buildButtons();
    void clearControls();
    void runBuilders();
    void assignFocusOrder();

    std::function<float()> levelLampValue (const juce::String& shortName) const;
    std::function<float()> clipLampValue (const juce::String& shortName) const;
    std::function<float()> gainReductionLampValue (const juce::String& shortName) const;

    bool isSkippedInSecondPass (const SkinElement&) const;
    void collectSecondPass();
    void drawPicture (juce::Graphics&, size_t elementIndex);
    void invalidateScaledPictures();
    juce::Rectangle<int> controlBounds (const SkinElement&, int marginX, int marginY) const;

    int canvasWidth() const noexcept;
    int canvasHeight() const noexcept;

    //==============================================================================
    juce::AudioProcessor& processorRef;
    juce::AudioProcessorValueTreeState& state;
    MeteringTaps taps;
    SkinHooks skinHooks;
    PreviousValueHooks previousValueHooks;
    PresetBarHooks presetBarHooks;
    SoundSwitcher& sounds;

    SkinLayout layout;
    SkinCache* skinCache = nullptr;
    std::map<juce::String, SkinLayout> ownSkins; // stands in for the cache when there is none
    juce::String currentSkinName { "nevy" };

    float displayScale = 0.5f;
    float minimumScale = 0.25f;
    int initialWidth = 0;
    unsigned int widthRevision = 0;
    int lastAppliedWidth = 0;
    juce::uint32 lastUserResizeEnd = 0;
    bool constructed = false;
    bool settingSize = false;
    bool userResizing = false;
    bool snapPending = false;
    bool firstTickDone = false;

    juce::OwnedArray<OrvaneKnob> knobs;
    juce::OwnedArray<OrvaneLED> lamps;
    juce::OwnedArray<OrvaneVUNeedle> needles;
    juce::OwnedArray<VuNeedleCoverLayer> needleCovers;
    juce::OwnedArray<OrvaneTransformerVisual> transformerLayers;
    juce::OwnedArray<OrvaneButton> clickAreas;
    juce::OwnedArray<OrvaneSelector> selectors;

    std::vector<LampBinding> levelLamps, clipLamps, gainReductionLamps;
    std::vector<OrvaneLED*> correlationLamps;
    std::vector<OrvaneLED*> switchLamps;
    std::vector<juce::Rectangle<int>> lampRectangles;

    enum class PictureCondition { always, whileSwitchOn, whileSecondChoice };
    struct PaintedPicture
    {
        size_t index;
        PictureCondition condition;
        const std::atomic<float>* raw;
    };
    std::vector<PaintedPicture> secondPass;

    juce::StringArray extraListenedIds;

    // Pictures resampled once to their on-screen size (sharper than resampling while painting).
    std::map<size_t, juce::Image> scaledPictures;
    int scaledPicturesWidth = 0;
    float scaledPicturesPixelScale = 0.0f;
    float paintPixelScale = 1.0f; // physical pixels per logical pixel at the last paint
    int sizeStableTicks = 0;

    // The switches whose pictures the editor paints, read by the timer.
    struct WatchedSwitch
    {
        const std::atomic<float>* raw;
        float lastValue;
    };
    std::vector<WatchedSwitch> watchedSwitches;

    std::unique_ptr<DimVeil> veil;
    OrvaneGuidePopup guide;
    std::unique_ptr<PresetBar> presetBar;
    std::unique_ptr<CornerResizeHandle> grip;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
} // namespace orvane::gui
