#include "gui/editor/OrvaneEditor.h"

#include "gui/editor/EditorTables.h"
#include "gui/skin/ControlsConfig.h"
#include "support/DebugLog.h"
#include "support/ResourceFolders.h"

namespace orvane::gui
{
namespace
{
const juce::Colour kBackground (0xFF121212);
const juce::Colour kMissingSkinText (0xFFFFA500);

juce::Colour gripColourFor (const juce::String& skinName)
{
    return skinName == "nevy" ? juce::Colour (0xFFFFFFFF).withAlpha (0.3f) : juce::Colour (0xFF000000).withAlpha (0.35f);
}
} // namespace

OrvaneEditor::OrvaneEditor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& s,
                            MeteringTaps meteringTaps, SkinHooks skin, PreviousValueHooks previous,
                            PresetBarHooks presetHooks, SoundSwitcher& soundSwitcher, SkinCache* cache)
    : juce::AudioProcessorEditor (processorToEdit), processorRef (processorToEdit), state (s), taps (std::move (meteringTaps)),
      skinHooks (std::move (skin)), previousValueHooks (std::move (previous)), presetBarHooks (std::move (presetHooks)),
      sounds (soundSwitcher), skinLoader (cache)
{
    // 1. Skin: the stored choice, the controls file, then the "amok" fallback.
    if (skinHooks.getSkin)
        if (const auto stored = skinHooks.getSkin(); SkinLoader::isValidSkinName (stored))
            currentSkinName = stored;

    if (const auto configs = findConfigsFolder(); configs != juce::File())
        applyControlsConfig (configs.getChildFile ("gui_controls.json"));

    if (! loadSkin (currentSkinName))
    {
        const auto fallbackName = currentSkinName;
        if (loadSkin ("amok"))
            currentSkinName = fallbackName; // the stored choice stays; only the pictures fall back
        else
            SkinLoader::loadFromFolderRegardless ("amok", layout);
    }

    // 2. With the debug log on, every parameter is heard so that each change is logged;
    //    the list is complete before the first listener goes in, since callbacks may come
    //    from the audio thread at once. (The switches the pictures depend on are read
    //    from their atomics by the timer.)
    if (debugLog().isEnabled())
    {
        juce::StringArray ids;
        for (auto* parameter : processorToEdit.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.add (ranged->paramID);
        extraListenedIds = ids;
        for (const auto& id : extraListenedIds)
            state.addParameterListener (id, this);
    }

    // 3. Controls, in z-order.
    buildControls();

    // 3b. "Render at", under the oversampling lamps; drawn, so the same on every skin.
    if (skinHooks.getRenderAt && skinHooks.setRenderAt)
    {
        renderAtPill = std::make_unique<RenderAtPill> (skinHooks.getRenderAt, skinHooks.setRenderAt);
        addAndMakeVisible (*renderAtPill);
    }

    // 4. Veil and guide, hidden.
    addChildComponent (veil);
    addChildComponent (guide);
    guide.addComponentListener (this);

    // 5. Preset bar (first in the keyboard order), and the tooltips of the panel's
    //    switches and selectors, shown inside the editor so they follow the host's scale.
    presetBar = std::make_unique<PresetBar> (state, sounds, presetBarHooks);
    addAndMakeVisible (*presetBar);
    presetBar->toFront (false);
    presetBar->setExplicitFocusOrder (1);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // 6. The stored width (else half the canvas) and its revision.
    sizing.readStoredWidth();

    // 7. Corner grip.
    grip = std::make_unique<CornerResizeHandle> (*this, getConstrainer(), sizing, juce::Colour (0xFF000000).withAlpha (0.35f));
    addAndMakeVisible (*grip);
    grip->setAlwaysOnTop (true);

    // 8. The host may resize; our own grip replaces JUCE's corner resizer.
    setResizable (true, false);

    // 9. Limits and size.
    sizing.applyInitialSize();
    resized();

    // 10.
    setTitle ("Orvane 7");
    setOpaque (true);
    sizing.markConstructed();
    startTimerHz (30);
}

OrvaneEditor::~OrvaneEditor()
{
    stopTimer();
    for (const auto& id : extraListenedIds)
        state.removeParameterListener (id, this);
    guide.removeComponentListener (this);
    controls.clear();
}

//==============================================================================
bool OrvaneEditor::loadSkin (const juce::String& skinName)
{
    if (! skinLoader.load (skinName, layout))
        return false;
    currentSkinName = skinName;
    pictures.invalidate();
    return true;
}

void OrvaneEditor::toggleSkin()
{
    const auto target = currentSkinName == "nevy" ? juce::String ("amok") : juce::String ("nevy");
    if (! loadSkin (target))
        return;

    // A switch made from the keyboard keeps the focus on the (rebuilt) skin switch.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto focusedSkinSwitch = focused != nullptr && isParentOf (focused)
                                && dynamic_cast<OrvaneButton*> (focused) != nullptr
                                && static_cast<OrvaneButton*> (focused)->getElement().shortName == kSkinSwitchArea;

    rebuildControls();
    if (focusedSkinSwitch && isShowing())
        if (auto* area = controls.findClickArea (kSkinSwitchArea))
            area->grabKeyboardFocus();
    if (skinHooks.setSkin)
        skinHooks.setSkin (currentSkinName);
    processorRef.updateHostDisplay (juce::AudioProcessor::ChangeDetails()
                                        .withLatencyChanged (true)
                                        .withParameterInfoChanged (true)
                                        .withProgramChanged (true)
                                        .withNonParameterStateChanged (false));
}

void OrvaneEditor::buildControls()
{
    juce::Component::SafePointer<OrvaneEditor> safeThis (this);
    EditorControls::EditorActions actions;
    actions.toggleSkin = [safeThis]
    {
        // The switch deletes this very click area, so it runs after the click has returned.
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->toggleSkin();
        });
    };
    actions.toggleGuide = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->guide.toggleVisibility();
    };
    controls.build (layout, currentSkinName, actions);
    pictures.collect (layout, controls.getLampRectangles());
}

void OrvaneEditor::rebuildControls()
{
    controls.clear();
    buildControls();
    if (renderAtPill != nullptr)
        renderAtPill->toFront (false);
    veil.toFront (false);
    guide.toFront (false);
    if (grip != nullptr)
        grip->toFront (false);
    updateSizeLimits();
    resized();
    repaint();
}

//==============================================================================
void OrvaneEditor::resized()
{
    displayScale = static_cast<float> (getWidth()) / static_cast<float> (sizing.canvasWidth());
    sizing.resized();
    controls.layOut (displayScale);
    layOutOverlays();
    pictures.sizeChanged();
}

void OrvaneEditor::layOutOverlays()
{
    if (presetBar != nullptr)
    {
        const auto s2 = 2.0f * displayScale;
        auto margin = juce::roundToInt (8.0f * s2);
        if (margin < 5)
            margin = 4;
        const auto barHeight = juce::jmax (juce::roundToInt (34.0f * s2), 28);
        presetBar->setScale (s2);
        presetBar->setBounds (margin, margin, juce::jmax (getWidth() - 2 * margin, 200), barHeight);
    }

    const auto k = juce::jmin (static_cast<float> (getHeight()) / kOverlayHeight,
                               static_cast<float> (getWidth()) / kOverlayWidth);
    const auto overlay = juce::AffineTransform::scale (k).translated ((getWidth() - kOverlayWidth * k) * 0.5f,
                                                                      (getHeight() - kOverlayHeight * k) * 0.5f);

    veil.setBounds (getLocalBounds());
    layOutRenderAtPill();

    if (grip != nullptr)
    {
        auto size = juce::roundToInt (72.0f * displayScale);
        if (size < 37)
            size = 36;
        grip->setBounds (getWidth() - size, getHeight() - size, size, size);
        grip->setColour (gripColourFor (currentSkinName));
    }

    // The guide in fixed units, scaled to fit; in a small window the units shrink (and
    // the panel takes more of them) so that its text is never drawn smaller than
    // kMinimumGuideTextPx.
    const auto legibleScale = kMinimumGuideTextPx / OrvaneGuidePopup::kTextHeight;
    if (k >= legibleScale)
    {
        guide.setBounds (0, 0, kOverlayWidth, kOverlayHeight);
        guide.setTransform (overlay);
        guide.setPanelFractions (0.5f, 0.8f);
    }
    else
    {
        const auto unitsW = static_cast<float> (getWidth()) / legibleScale;
        const auto unitsH = static_cast<float> (getHeight()) / legibleScale;
        guide.setBounds (0, 0, juce::roundToInt (unitsW), juce::roundToInt (unitsH));
        guide.setTransform (juce::AffineTransform::scale (legibleScale));
        guide.setPanelFractions (juce::jmin (0.94f, 0.5f * kOverlayWidth / unitsW),
                                 juce::jmin (0.94f, 0.8f * kOverlayHeight / unitsH));
    }
}

void OrvaneEditor::layOutRenderAtPill()
{
    if (renderAtPill == nullptr)
        return;
    // The oversampling lamps' row, in canvas units, and the device-age row under it: the
    // pill sits centred under the two, as wide as the oversampling row.
    const auto rowOf = [this] (const juce::String& prefix) {
        juce::Rectangle<int> row;
        for (const auto& element : layout.elements)
            if (element.shortName.startsWith (prefix) && element.shortName.endsWith ("-led"))
                row = row.isEmpty() ? element.bounds() : row.getUnion (element.bounds());
        return row;
    };
    const auto row = rowOf ("output-oversampling-");
    renderAtPill->setVisible (! row.isEmpty());
    if (row.isEmpty())
        return;
    const auto age = rowOf ("output-age-");
    const auto top = juce::jmax (row.getBottom(), age.isEmpty() ? 0 : age.getBottom()) + 14;
    const auto width = juce::jmax (170, row.getWidth());
    const juce::Rectangle<float> canvas (static_cast<float> (row.getCentreX() - width / 2), static_cast<float> (top),
                                         static_cast<float> (width), 30.0f);
    renderAtPill->setBounds ((canvas * displayScale).getSmallestIntegerContainer());
}

void OrvaneEditor::paint (juce::Graphics& g)
{
    pictures.paint (g, layout, displayScale, getLocalBounds(), kBackground);

    if (! layout.loaded)
    {
        g.setColour (kMissingSkinText);
        g.setFont (18.0f);
        g.drawFittedText ("Orvane 7 - skin 'amok' not found", getLocalBounds(), juce::Justification::centred, 2);
    }
}

//==============================================================================
void OrvaneEditor::timerCallback()
{
    lampFeeds.tick();
    sizing.tick();
    if (renderAtPill != nullptr)
        renderAtPill->refresh();
    if (pictures.tick (layout, displayScale, getWidth(), sizing.isUserResizing()))
        repaint();
}

void OrvaneEditor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // May run on the audio thread (host automation): there nothing is logged (the line
    // would be built before the log could refuse it).
    if (juce::MessageManager::existsAndIsCurrentThread() && debugLog().isEnabled())
        debugLog().logParam (parameterId, newValue);
}

void OrvaneEditor::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &guide)
        return;
    veil.setVisible (guide.isVisible());
    if (guide.isVisible())
    {
        veil.toFront (false);
        guide.toFront (false);
        return;
    }

    // Closed: the keyboard focus goes back to the control that opens it.
    if (isShowing())
        if (auto* area = controls.findClickArea (kGuideArea))
            area->grabKeyboardFocus();
}

bool OrvaneEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && guide.isVisible())
    {
        guide.setVisible (false);
        return true;
    }
    return false;
}
} // namespace orvane::gui
