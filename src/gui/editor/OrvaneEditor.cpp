#include "gui/editor/OrvaneEditor.h"
#include "support/ResourceFolders.h"

#include "support/DebugLog.h"
#include "gui/skin/ControlsConfig.h"
#include "gui/editor/EditorTables.h"
#include "gui/skin/ImageResampler.h"
#include "gui/skin/KnobTable.h"
#include "gui/skin/SelectorTable.h"

#include <algorithm>
#include <cmath>

namespace orvane::gui
{
namespace
{
const juce::Colour kBackground (0xFF121212);
const juce::Colour kMissingSkinText (0xFFFFA500);
constexpr int kNeedleMargin = 80;
constexpr juce::uint32 kHostDriftWindowMs = 400;
constexpr int kDriftTolerancePx = 2;
constexpr int kStableTicksBeforeResampling = 4;

bool isValidSkinName (const juce::String& name)
{
    return name == "nevy" || name == "amok";
}

std::function<float()> gatedByEnable (std::function<float()> value, const std::atomic<float>* enable, float offValue)
{
    return [value = std::move (value), enable, offValue]
    {
        if (enable == nullptr || enable->load() < 0.5f)
            return offValue;
        return value();
    };
}
} // namespace

//==============================================================================
struct OrvaneEditor::DimVeil : public juce::Component
{
    DimVeil() { setInterceptsMouseClicks (true, false); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xAA000000)); }
};

struct OrvaneEditor::CornerResizeHandle : public juce::ResizableCornerComponent
{
    CornerResizeHandle (OrvaneEditor& e, juce::ComponentBoundsConstrainer* c, juce::Colour initialColour)
        : juce::ResizableCornerComponent (&e, c), colour (initialColour), editor (e), boundsConstrainer (c)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        dragStart = e.getScreenPosition();
        boundsAtStart = editor.getBounds();
        if (boundsConstrainer != nullptr)
            boundsConstrainer->resizeStart();
        editor.userResizing = true;
        editor.lastAppliedWidth = editor.getWidth();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        const auto delta = e.getScreenPosition() - dragStart;
        auto bounds = boundsAtStart.withWidth (juce::jmax (0, boundsAtStart.getWidth() + delta.x))
                          .withHeight (juce::jmax (0, boundsAtStart.getHeight() + delta.y));

        const auto wasSettingSize = editor.settingSize;
        editor.settingSize = true;
        if (boundsConstrainer != nullptr)
            boundsConstrainer->setBoundsForComponent (&editor, bounds, false, false, true, true);
        else
            editor.setBounds (bounds);
        editor.settingSize = wasSettingSize;
        editor.lastAppliedWidth = editor.getWidth();
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (boundsConstrainer != nullptr)
            boundsConstrainer->resizeEnd();
        editor.userResizing = false;
        editor.lastUserResizeEnd = juce::Time::getMillisecondCounter();
    }

    void paint (juce::Graphics& g) override
    {
        const auto c = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        g.setColour (colour);
        for (int i = 1; i <= 3; ++i)
        {
            const auto d = static_cast<float> (i) * c * 0.25f - c * 0.08f;
            g.drawLine (d, h, c, d, juce::jmax (0.1f * c, 1.5f));
        }
    }

    juce::Colour colour;
    OrvaneEditor& editor;
    juce::ComponentBoundsConstrainer* boundsConstrainer;
    juce::Point<int> dragStart;
    juce::Rectangle<int> boundsAtStart;
};

//==============================================================================
OrvaneEditor::OrvaneEditor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& s,
                            MeteringTaps meteringTaps, SkinHooks skin, PreviousValueHooks previous,
                            PresetBarHooks presetHooks, SoundSwitcher& soundSwitcher, SkinCache* cache)
    : juce::AudioProcessorEditor (processorToEdit), processorRef (processorToEdit), state (s), taps (std::move (meteringTaps)),
      skinHooks (std::move (skin)), previousValueHooks (std::move (previous)), presetBarHooks (std::move (presetHooks)),
      sounds (soundSwitcher), skinCache (cache)
{
    // 1. Skin: the stored choice, the controls file, then the "amok" fallback.
    if (skinHooks.getSkin)
        if (const auto stored = skinHooks.getSkin(); isValidSkinName (stored))
            currentSkinName = stored;

    if (const auto configs = findConfigsFolder(); configs != juce::File())
        applyControlsConfig (configs.getChildFile ("gui_controls.json"));

    if (! loadSkin (currentSkinName))
    {
        const auto fallbackName = currentSkinName;
        if (loadSkin ("amok"))
        {
            currentSkinName = fallbackName; // the stored choice stays; only the pictures fall back
        }
        else if (const auto skins = findSkinsFolder(); skins.getChildFile ("amok").isDirectory())
        {
            loadSkinLayout (layout, skins.getChildFile ("amok"));
        }
    }

    // 2. The switches whose pictures depend on them are read from their atomics by the
    //    timer (no listener, so opening and closing takes no lock the audio thread holds).
    //    With the debug log on, every parameter is heard so that each change is logged;
    //    the list is complete before the first listener goes in, since callbacks may come
    //    from the audio thread at once.
    for (const auto* id : repaintParameterIds())
        if (const auto* raw = state.getRawParameterValue (id))
            watchedSwitches.push_back ({ raw, raw->load() });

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
    runBuilders();

    // 4. Veil and guide, hidden.
    veil = std::make_unique<DimVeil>();
    addChildComponent (*veil);
    addChildComponent (guide);
    guide.addComponentListener (this);

    // 5. Preset bar (first in the keyboard order), and the tooltips of the panel's
    //    switches and selectors, shown inside the editor so they follow the host's scale.
    presetBar = std::make_unique<PresetBar> (state, sounds, presetBarHooks);
    addAndMakeVisible (*presetBar);
    presetBar->toFront (false);
    presetBar->setExplicitFocusOrder (1);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // 6. Width restore bookkeeping.
    if (skinHooks.getEditorWidthRevision)
        widthRevision = skinHooks.getEditorWidthRevision();

    // 7. Initial width: the stored one, else half the canvas.
    const auto storedWidth = skinHooks.getEditorWidth ? skinHooks.getEditorWidth() : 0;
    initialWidth = storedWidth >= 1 ? storedWidth : juce::roundToInt (canvasWidth() * 0.5);

    // 8. Corner grip.
    grip = std::make_unique<CornerResizeHandle> (*this, getConstrainer(), juce::Colour (0xFF000000).withAlpha (0.35f));
    addAndMakeVisible (*grip);
    grip->setAlwaysOnTop (true);

    // 9. The host may resize; our own grip replaces JUCE's corner resizer.
    setResizable (true, false);

    // 10. Limits and size.
    updateSizeLimits();
    applyWidth (initialWidth);
    resized();

    // 11.
    setTitle ("Orvane 7");
    setOpaque (true);
    constructed = true;
    startTimerHz (30);
}

OrvaneEditor::~OrvaneEditor()
{
    stopTimer();
    for (const auto& id : extraListenedIds)
        state.removeParameterListener (id, this);
    guide.removeComponentListener (this);
    clearControls();
}

juce::Component& OrvaneEditor::getVeil() noexcept
{
    return *veil;
}

juce::Component& OrvaneEditor::getResizeGrip() noexcept
{
    return *grip;
}

int OrvaneEditor::canvasWidth() const noexcept
{
    return layout.loaded ? juce::jmax (1, layout.canvasWidth) : SkinLayout::kDefaultCanvasWidth;
}

int OrvaneEditor::canvasHeight() const noexcept
{
    return layout.loaded ? juce::jmax (1, layout.canvasHeight) : SkinLayout::kDefaultCanvasHeight;
}

//==============================================================================
bool OrvaneEditor::loadSkin (const juce::String& skinName)
{
    SkinLayout fresh;
    bool ok = false;

    if (skinCache != nullptr)
    {
        ok = skinCache->getLayout (skinName, fresh);
    }
    else if (const auto it = ownSkins.find (skinName); it != ownSkins.end())
    {
        fresh = it->second;
        ok = true;
    }
    else if (const auto skins = findSkinsFolder(); skins.isDirectory() && skins.getChildFile (skinName).isDirectory())
    {
        if (loadSkinLayout (fresh, skins.getChildFile (skinName)) && fresh.loaded)
        {
            ownSkins.emplace (skinName, fresh);
            ok = true;
        }
    }

    if (! ok || ! fresh.loaded)
        return false;

    layout = std::move (fresh);
    currentSkinName = skinName;
    invalidateScaledPictures();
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
    if (focusedSkinSwitch)
        for (auto* area : clickAreas)
            if (area->getElement().shortName == kSkinSwitchArea && isShowing())
                area->grabKeyboardFocus();
    if (skinHooks.setSkin)
        skinHooks.setSkin (currentSkinName);
    processorRef.updateHostDisplay (juce::AudioProcessor::ChangeDetails()
                                        .withLatencyChanged (true)
                                        .withParameterInfoChanged (true)
                                        .withProgramChanged (true)
                                        .withNonParameterStateChanged (false));
}

//==============================================================================
void OrvaneEditor::clearControls()
{
    levelLamps.clear();
    clipLamps.clear();
    gainReductionLamps.clear();
    correlationLamps.clear();
    switchLamps.clear();
    lampRectangles.clear();

    clickAreas.clear();
    selectors.clear();
    transformerLayers.clear();
    needleCovers.clear();
    needles.clear();
    lamps.clear();
    knobs.clear();
}

void OrvaneEditor::runBuilders()
{
    buildKnobs();
    buildLEDs();
    buildVUNeedles();
    buildTransformerVisuals();
    buildSelectors();
    buildButtons();
    collectSecondPass();
    assignFocusOrder();
}

void OrvaneEditor::assignFocusOrder()
{
    // Tab follows the signal: stage by stage in the order the signal meets them, and
    // inside a stage row by row (rows of 80 canvas units), left to right. The preset
    // bar comes first (order 1).
    struct Focusable
    {
        juce::Component* component;
        const SkinElement* element;
    };
    std::vector<Focusable> controls;
    for (auto* knob : knobs)
        controls.push_back ({ knob, &knob->getElement() });
    for (auto* selector : selectors)
        controls.push_back ({ selector, &selector->getElement() });
    for (auto* area : clickAreas)
        controls.push_back ({ area, &area->getElement() });

    // A model selector and the names around it are read as one control, where the
    // selector stands: the names along the arc in the order of their choices, then the
    // selector itself.
    std::map<juce::String, const SkinElement*> selectorOf;
    for (auto* selector : selectors)
        selectorOf[selector->getEntry().parameterId] = &selector->getElement();
    const auto key = [&selectorOf] (const Focusable& f)
    {
        const auto* anchor = f.element;
        auto within = 0;
        if (const auto* area = dynamic_cast<const OrvaneButton*> (f.component);
            area != nullptr && area->getMode() == OrvaneButton::Mode::Choice)
        {
            if (const auto it = selectorOf.find (area->getParameterId()); it != selectorOf.end())
            {
                anchor = it->second;
                within = area->getChoiceIndex() - 1000;
            }
        }
        const auto stage = signalFlowStage (anchor->shortName);
        const auto centreY = anchor->y + anchor->height / 2;
        const auto centreX = anchor->x + anchor->width / 2;
        return std::make_tuple (stage < 0 ? 99 : stage, centreY / 80, centreX, within);
    };
    std::stable_sort (controls.begin(), controls.end(), [&key] (const Focusable& a, const Focusable& b) { return key (a) < key (b); });

    int order = 2;
    for (auto& control : controls)
        control.component->setExplicitFocusOrder (order++);
}

void OrvaneEditor::rebuildControls()
{
    clearControls();
    runBuilders();
    if (veil != nullptr)
        veil->toFront (false);
    guide.toFront (false);
    if (grip != nullptr)
        grip->toFront (false);
    updateSizeLimits();
    resized();
    repaint();
}

void OrvaneEditor::buildKnobs()
{
    knobs.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
    {
        if (! element.shortName.endsWith ("-knob"))
            continue;
        auto id = element.shortName.dropLastCharacters (5);
        if (id.startsWith ("eq-midhigh-"))
            id = "eq-mid-" + id.substring (11);

        const auto* config = findKnobEntry (id);
        if (config == nullptr)
            continue;

        auto* knob = knobs.add (std::make_unique<OrvaneKnob> (state, *config, element));
        knob->setPreviousValueFunctions (previousValueHooks.getPreviousValue, previousValueHooks.setPreviousValue,
                                         previousValueHooks.getCommittedValue, previousValueHooks.setCommittedValue);
        addAndMakeVisible (knob);
    }
}

std::function<float()> OrvaneEditor::levelLampValue (const juce::String& name) const
{
    const auto isInput = name.startsWith ("input-");
    const auto isRight = name.startsWith ("input-R-") || name.startsWith ("output-R-");
    const auto& peak = isInput ? taps.inputPeak : taps.outputPeak;
    if (! peak)
        return {};
    if (! isRight)
        return [peak] { return peak (0); };
    return [peak, isStereo = taps.isStereo]
    {
        if (isStereo && ! isStereo())
            return -120.0f;
        return peak (1);
    };
}

std::function<float()> OrvaneEditor::clipLampValue (const juce::String& name) const
{
    // The input and output clip lamps watch both channels (the right one only while
    // the processor has two).
    const auto louderChannel = [isStereo = taps.isStereo] (std::function<float (int)> peak) -> std::function<float()>
    {
        return [peak = std::move (peak), isStereo]
        {
            const auto left = peak (0);
            return (isStereo && ! isStereo()) ? left : juce::jmax (left, peak (1));
        };
    };

    if (name.startsWith ("input-"))
    {
        if (! taps.inputPeak)
            return {};
        return louderChannel (taps.inputPeak);
    }

    const std::function<float()>* stageLevels[] = { &taps.inputTransformerLevel, &taps.filterLevel, &taps.subCompLevel,
                                                    &taps.hfCompLevel,          &taps.softClipLevel, &taps.mainCompLevel,
                                                    &taps.eqLevel,              &taps.widthLevel,
                                                    &taps.outputTransformerLevel };
    const auto& stages = clipStagePrefixes();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        if (! name.startsWith (stages[i].prefix))
            continue;
        if (! *stageLevels[i])
            return {};
        return gatedByEnable (*stageLevels[i], state.getRawParameterValue (stages[i].enableId), -120.0f);
    }

    if (name.startsWith ("output-"))
    {
        if (! taps.outputPeak)
            return {};
        return louderChannel (taps.outputPeak);
    }
    return {};
}

std::function<float()> OrvaneEditor::gainReductionLampValue (const juce::String& name) const
{
    const std::function<float()>* sides[][2] = {
        { &taps.subCompGainReductionLeft, &taps.subCompGainReductionRight },
        { &taps.hfCompGainReductionLeft, &taps.hfCompGainReductionRight },
        { &taps.softClipGainReductionLeft, &taps.softClipGainReductionRight },
        { &taps.mainCompGainReductionLeft, &taps.mainCompGainReductionRight },
    };
    const auto& stages = gainReductionStagePrefixes();
    for (size_t i = 0; i < stages.size(); ++i)
    {
        if (! name.startsWith (stages[i].prefix))
            continue;
        const auto& left = *sides[i][0];
        const auto& right = *sides[i][1];
        const auto* enable = state.getRawParameterValue (stages[i].enableId);

        std::function<float()> value;
        if (name.endsWith ("-led-L"))
        {
            if (left)
                value = left;
            else if (right)
                value = right;
        }
        else if (right)
        {
            value = [right, isStereo = taps.isStereo]
            {
                if (isStereo && ! isStereo())
                    return 0.0f;
                return right();
            };
        }
        if (! value)
            return {};
        return gatedByEnable (std::move (value), enable, 0.0f);
    }
    return {};
}

void OrvaneEditor::buildLEDs()
{
    lamps.clear();
    levelLamps.clear();
    clipLamps.clear();
    gainReductionLamps.clear();
    correlationLamps.clear();
    switchLamps.clear();
    lampRectangles.clear();
    if (! layout.loaded)
        return;

    auto addLamp = [this] (const SkinElement& element, const LedEntry& config)
    {
        auto* lamp = lamps.add (std::make_unique<OrvaneLED> (state, element, config));
        addAndMakeVisible (lamp);
        lampRectangles.push_back (element.bounds());
        return lamp;
    };

    for (const auto& element : layout.elements)
    {
        const auto& name = element.shortName;

        // 1. Stage switch lamps (dimmed while the unit is off).
        bool done = false;
        for (const auto& entry : switchLampTable())
        {
            if (name != entry.element)
                continue;
            LedEntry config;
            config.mode = LedMode::ParameterSwitch;
            config.parameterId = entry.parameterId;
            config.fastFade = true;
            config.clickable = true;
            switchLamps.push_back (addLamp (element, config));
            done = true;
            break;
        }
        if (done)
            continue;

        // 2. The auto-gain lamp.
        if (name == kAutoGainLamp.element)
        {
            LedEntry config;
            config.mode = LedMode::ParameterSwitch;
            config.parameterId = kAutoGainLamp.parameterId;
            config.fastFade = true;
            config.clickable = true;
            addLamp (element, config);
            continue;
        }

        // 3. Choice lamps.
        for (const auto& entry : choiceLampTable())
        {
            for (size_t index = 0; index < entry.elements.size() && ! done; ++index)
            {
                if (name != entry.elements[index])
                    continue;
                LedEntry config;
                config.mode = LedMode::ChoiceIndicator;
                config.parameterId = entry.parameterId;
                config.choiceIndex = static_cast<int> (index);
                config.fastFade = true;
                addLamp (element, config);
                done = true;
            }
            if (done)
                break;
        }
        if (done)
            continue;

        // 4. Level lamps.
        if ((name.startsWith ("input-L-") || name.startsWith ("input-R-") || name.startsWith ("output-L-")
             || name.startsWith ("output-R-"))
            && name.endsWith ("-led"))
        {
            LedEntry config;
            config.mode = LedMode::LevelMeter;
            auto* lamp = addLamp (element, config);
            if (auto value = levelLampValue (name))
                levelLamps.push_back ({ lamp, std::move (value) });
            continue;
        }

        // 5. Clip lamps.
        if (name.endsWith ("clip-led"))
        {
            LedEntry config;
            config.mode = LedMode::ClipIndicator;
            auto* lamp = addLamp (element, config);
            if (auto value = clipLampValue (name))
                clipLamps.push_back ({ lamp, std::move (value) });
            continue;
        }

        // 6. Gain-reduction lamps.
        if ((name.startsWith ("subcomp-") || name.startsWith ("hfcomp-") || name.startsWith ("hfsoftclip-")
             || name.startsWith ("compressor-"))
            && (name.endsWith ("-led-L") || name.endsWith ("-led-R")) && ! name.contains ("enable"))
        {
            LedEntry config;
            config.mode = LedMode::GainReductionStep;
            auto* lamp = addLamp (element, config);
            if (auto value = gainReductionLampValue (name))
                gainReductionLamps.push_back ({ lamp, std::move (value) });
            continue;
        }

        // 7. Correlation lamps.
        if (name.startsWith ("width-") && name.endsWith ("-led") && ! name.contains ("enable"))
        {
            LedEntry config;
            config.mode = LedMode::CorrelationPosition;
            for (const auto& [lampName, position] : correlationLampPositions())
                if (name == lampName)
                    config.correlationPosition = position;
            correlationLamps.push_back (addLamp (element, config));
            continue;
        }
    }

    for (const auto& binding : clipLamps)
        binding.lamp->toFront (false);
}

void OrvaneEditor::buildVUNeedles()
{
    needles.clear();
    needleCovers.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
    {
        if (! element.shortName.contains ("vuneedle-meter"))
            continue;
        std::function<float()> value;
        if (element.shortName.startsWith ("input-"))
            value = taps.inputVu;
        else if (element.shortName.startsWith ("output-"))
            value = taps.outputVu;
        addAndMakeVisible (needles.add (std::make_unique<OrvaneVUNeedle> (element, value, currentSkinName)));
    }

    for (const auto& element : layout.elements)
        if (element.shortName.contains ("vuneedlecover-visualfix"))
            addAndMakeVisible (needleCovers.add (std::make_unique<VuNeedleCoverLayer> (element)));
}

void OrvaneEditor::buildTransformerVisuals()
{
    transformerLayers.clear();
    if (! layout.loaded)
        return;

    const char* prefixes[] = { "inputtransformer", "outputtransformer" };
    for (const auto* prefix : prefixes)
    {
        const auto modelId = juce::String (prefix) + "-model";
        const auto driveId = juce::String (prefix) + "-drive";
        for (int model = 0; model < 4; ++model)
        {
            for (int heat = 0; heat < 3; ++heat)
            {
                const auto name = juce::String (prefix) + "-" + kTransformerModelNames[model] + "-"
                                + kTransformerHeatNames[heat] + "-visual";
                const auto* element = layout.find (name);
                if (element == nullptr)
                    continue;
                addAndMakeVisible (transformerLayers.add (
                    std::make_unique<OrvaneTransformerVisual> (state, *element, modelId, driveId, model, heat)));
            }
        }
    }
}

void OrvaneEditor::buildSelectors()
{
    selectors.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
        if (const auto* config = findSelectorEntry (element.shortName))
            addAndMakeVisible (selectors.add (std::make_unique<OrvaneSelector> (state, *config, element)));
}

void OrvaneEditor::buildButtons()
{
    clickAreas.clear();
    if (! layout.loaded)
        return;

    juce::Component::SafePointer<OrvaneEditor> safeThis (this);

    for (const auto& element : layout.elements)
    {
        const auto& name = element.shortName;
        std::unique_ptr<OrvaneButton> area;

        if (name == kSkinSwitchArea)
        {
            // The switch deletes this very click area, so it runs after the click has returned.
            area = std::make_unique<OrvaneButton> (element, [safeThis]
            {
                juce::MessageManager::callAsync ([safeThis]
                {
                    if (safeThis != nullptr)
                        safeThis->toggleSkin();
                });
            }, currentSkinName == "nevy" ? "Switch skin to Amok" : "Switch skin to Nevy");
        }
        else if (name == kGuideArea)
        {
            area = std::make_unique<OrvaneButton> (element, [safeThis]
            {
                if (safeThis != nullptr)
                    safeThis->guide.toggleVisibility();
            }, "Guide");
        }
        else if (name == kSoftClipModelSwitch)
        {
            if (state.getParameter (kSoftClipModelParameter) != nullptr)
                area = std::make_unique<OrvaneButton> (state, element, OrvaneButton::Mode::Cycle,
                                                       kSoftClipModelParameter, 0);
        }
        else
        {
            for (const auto& entry : toggleAreaTable())
            {
                if (name == entry.element && state.getParameter (entry.parameterId) != nullptr)
                {
                    area = std::make_unique<OrvaneButton> (state, element, OrvaneButton::Mode::Toggle,
                                                           entry.parameterId, 0);
                    break;
                }
            }
            for (const auto& entry : choiceAreaTable())
            {
                if (area != nullptr)
                    break;
                for (size_t index = 0; index < entry.elements.size(); ++index)
                {
                    if (name == entry.elements[index] && state.getParameter (entry.parameterId) != nullptr)
                    {
                        area = std::make_unique<OrvaneButton> (state, element, OrvaneButton::Mode::Choice,
                                                               entry.parameterId, static_cast<int> (index));
                        break;
                    }
                }
            }
        }

        if (area == nullptr)
            continue;

        // A switch drawn as two elements of one name (its lit picture and its click area)
        // gets one click area, from the later element, as lookups by name find the later
        // one: two stacked areas would be two tab stops for one switch.
        for (int i = clickAreas.size(); --i >= 0;)
            if (clickAreas[i]->getElement().shortName == name)
                clickAreas.remove (i);
        auto* added = clickAreas.add (std::move (area));
        addAndMakeVisible (added);
        added->toFront (false);
    }
}

//==============================================================================
double OrvaneEditor::minimumScaleForSkinSwitch (int y)
{
    if (y <= 0)
        return 0.25;
    const auto g = 1.0 + juce::jmin (y / 2.0 - 42.0, 0.0);
    for (int step = 0;; ++step)
    {
        const auto s = 0.25 + 0.005 * step;
        if (s > 0.5 + 1.0e-9)
            break;
        const auto gap = s * y - (juce::jmax (68.0 * s, 28.0) + juce::jmax (16.0 * s, 4.0));
        if (gap >= g)
            return s;
    }
    return 0.5;
}

void OrvaneEditor::updateSizeLimits()
{
    const auto cw = canvasWidth();
    const auto ch = canvasHeight();

    double scale = 0.25;
    for (const auto& element : layout.elements)
    {
        if (element.shortName == kSkinSwitchArea)
        {
            scale = minimumScaleForSkinSwitch (element.y);
            break;
        }
    }
    minimumScale = static_cast<float> (juce::jmax (scale, 0.25));

    setResizeLimits (juce::roundToInt (cw * minimumScale), juce::roundToInt (ch * minimumScale),
                     juce::roundToInt (cw * kMaximumScale), juce::roundToInt (ch * kMaximumScale));
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (static_cast<double> (cw) / static_cast<double> (ch));

    applyWidth (getWidth() > 0 ? getWidth() : juce::roundToInt (cw * 0.5));
}

void OrvaneEditor::applyWidth (int requestedWidth)
{
    const auto cw = canvasWidth();
    const auto ch = canvasHeight();
    const auto minW = juce::roundToInt (juce::jmax (static_cast<double> (minimumScale), 0.25) * cw);
    const auto maxW = juce::roundToInt (cw * kMaximumScale);

    // Never larger than the work area of the display the window is on.
    auto largest = maxW;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
    {
        const auto area = display->userArea;
        largest = juce::jmin (largest, area.getWidth(), juce::roundToInt (static_cast<double> (area.getHeight()) * cw / ch));
    }
    largest = juce::jmax (largest, minW);

    const auto w = requestedWidth < minW ? minW : juce::jmin (requestedWidth, largest);
    const auto h = juce::roundToInt (static_cast<double> (w) * ch / cw);

    lastAppliedWidth = w;
    if (getWidth() == w && getHeight() == h)
        return;

    const auto wasSettingSize = settingSize;
    settingSize = true;
    const juce::ScopeGuard restore { [this, wasSettingSize] { settingSize = wasSettingSize; } };
    setSize (w, h);
    repaint();
}

//==============================================================================
juce::Rectangle<int> OrvaneEditor::controlBounds (const SkinElement& element, int marginX, int marginY) const
{
    const auto s = static_cast<double> (displayScale);
    return { juce::roundToInt ((element.x - marginX) * s), juce::roundToInt ((element.y - marginY) * s),
             juce::roundToInt ((element.width + 2 * marginX) * s), juce::roundToInt ((element.height + 2 * marginY) * s) };
}

void OrvaneEditor::resized()
{
    displayScale = static_cast<float> (getWidth()) / static_cast<float> (canvasWidth());

    const auto now = juce::Time::getMillisecondCounter();
    const auto recentlyResizedByUser = userResizing || (lastUserResizeEnd != 0 && now - lastUserResizeEnd < kHostDriftWindowMs);
    const auto drift = constructed && ! settingSize && recentlyResizedByUser && lastAppliedWidth > 0
                    && std::abs (getWidth() - lastAppliedWidth) > kDriftTolerancePx;

    if (! drift && constructed && skinHooks.setEditorWidth && getWidth() > 0)
        skinHooks.setEditorWidth (getWidth());

    if (drift && ! snapPending)
    {
        // The host answered the drag with a size of its own: put the dragged width back.
        snapPending = true;
        juce::Component::SafePointer<OrvaneEditor> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis == nullptr)
                return;
            auto& editor = *safeThis;
            editor.snapPending = false;
            const auto sinceRelease = juce::Time::getMillisecondCounter() - editor.lastUserResizeEnd;
            if (! editor.userResizing && sinceRelease > 399)
                return;
            if (std::abs (editor.getWidth() - editor.lastAppliedWidth) > kDriftTolerancePx)
                editor.applyWidth (editor.lastAppliedWidth);
        });
    }

    for (auto* knob : knobs)
        knob->setBounds (controlBounds (knob->getElement(), OrvaneKnob::kMarginX, OrvaneKnob::kMarginY));
    for (auto* lamp : lamps)
        lamp->setBounds (controlBounds (lamp->getElement(), 0, 0));
    for (auto* needle : needles)
        needle->setBounds (controlBounds (needle->getElement(), kNeedleMargin, kNeedleMargin));
    for (auto* cover : needleCovers)
        cover->setBounds (controlBounds (cover->getElement(), 0, 0));
    for (auto* layer : transformerLayers)
        layer->setBounds (controlBounds (layer->getElement(), 0, 0));
    for (auto* selector : selectors)
    {
        const auto& element = selector->getElement();
        selector->setBounds (controlBounds (element, element.width / 2, static_cast<int> (0.3 * element.height)));
    }
    for (auto* area : clickAreas)
        area->setBounds (controlBounds (area->getElement(), 0, 0));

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

    if (veil != nullptr)
        veil->setBounds (getLocalBounds());

    if (grip != nullptr)
    {
        auto size = juce::roundToInt (72.0f * displayScale);
        if (size < 37)
            size = 36;
        grip->setBounds (getWidth() - size, getHeight() - size, size, size);
        grip->colour = currentSkinName == "nevy" ? juce::Colour (0xFFFFFFFF).withAlpha (0.3f)
                                                 : juce::Colour (0xFF000000).withAlpha (0.35f);
        grip->repaint();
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

    sizeStableTicks = 0;
}

//==============================================================================
bool OrvaneEditor::isSkippedInSecondPass (const SkinElement& element) const
{
    const auto& name = element.shortName;
    if (name.contains ("faceplate") || name.contains ("vuneedlecover-visualfix") || name.endsWith ("-knob")
        || name.contains ("vuneedle-meter") || findSelectorEntry (name) != nullptr)
        return true;
    if (name.endsWith ("-visual") && (name.contains ("-cold-") || name.contains ("-warm-") || name.contains ("-hot-")))
        return true;
    const auto bounds = element.bounds();
    for (const auto& lampBounds : lampRectangles)
        if (lampBounds == bounds)
            return true;
    return false;
}

void OrvaneEditor::invalidateScaledPictures()
{
    scaledPictures.clear();
    scaledPicturesWidth = 0;
    scaledPicturesPixelScale = 0.0f;
    sizeStableTicks = 0;
}

void OrvaneEditor::drawPicture (juce::Graphics& g, size_t index)
{
    const auto& element = layout.elements[index];
    if (! element.image.isValid())
        return;

    const auto s = displayScale;
    const juce::Rectangle<float> area (element.x * s, element.y * s, element.width * s, element.height * s);

    if (scaledPicturesWidth == getWidth() && scaledPicturesPixelScale == paintPixelScale)
    {
        if (const auto it = scaledPictures.find (index); it != scaledPictures.end() && it->second.isValid())
        {
            g.drawImage (it->second, area, juce::RectanglePlacement::stretchToFit);
            return;
        }
    }
    // Straight from the full-resolution artwork until the resampled copy is ready (and
    // always where the screen has as many pixels as the artwork or more).
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (element.image, area, juce::RectanglePlacement::stretchToFit);
}

void OrvaneEditor::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);

    // Physical pixels per logical pixel: the display's scale times the host's (which
    // JUCE applies to the editor as a transform). Pictures are resampled for it.
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (pixelScale != paintPixelScale)
    {
        paintPixelScale = pixelScale;
        sizeStableTicks = 0;
    }

    if (! layout.loaded)
    {
        g.setColour (kMissingSkinText);
        g.setFont (18.0f);
        g.drawFittedText ("Orvane 7 - skin 'amok' not found", getLocalBounds(), juce::Justification::centred, 2);
        return;
    }

    for (size_t i = 0; i < layout.elements.size(); ++i)
        if (layout.elements[i].shortName.contains ("faceplate"))
            drawPicture (g, i);

    for (const auto& picture : secondPass)
    {
        if (picture.condition == PictureCondition::whileSwitchOn && picture.raw->load() < 0.5f)
            continue;
        if (picture.condition == PictureCondition::whileSecondChoice && std::lround (picture.raw->load()) != 1)
            continue;
        drawPicture (g, picture.index);
    }
}

void OrvaneEditor::collectSecondPass()
{
    // Which pictures the editor paints over the faceplate, worked out once per build
    // rather than on every repaint.
    secondPass.clear();
    for (size_t i = 0; i < layout.elements.size(); ++i)
    {
        const auto& element = layout.elements[i];
        if (isSkippedInSecondPass (element))
            continue;

        PaintedPicture picture { i, PictureCondition::always, nullptr };
        if (element.shortName == kSoftClipModelSwitch)
        {
            picture.condition = PictureCondition::whileSecondChoice;
            picture.raw = state.getRawParameterValue (kSoftClipModelParameter);
        }
        else
        {
            for (const auto& sprite : switchSpriteTable())
            {
                if (element.shortName != sprite.element)
                    continue;
                picture.condition = PictureCondition::whileSwitchOn;
                picture.raw = state.getRawParameterValue (sprite.parameterId);
                break;
            }
        }
        if (picture.condition != PictureCondition::always && picture.raw == nullptr)
            continue; // its parameter does not exist
        secondPass.push_back (picture);
    }
}

//==============================================================================
void OrvaneEditor::timerCallback()
{
    for (auto& binding : levelLamps)
        binding.lamp->setLevel (binding.value());

    const auto powered = taps.isRunning ? taps.isRunning() : true;
    for (auto& binding : clipLamps)
        binding.lamp->setLevel (powered ? binding.value() : -120.0f);

    for (auto* lamp : switchLamps)
        lamp->setInactive (! powered);

    for (auto& binding : gainReductionLamps)
        binding.lamp->setLevel (binding.value());

    if (taps.correlation && ! correlationLamps.empty())
    {
        const auto correlation = taps.correlation();
        for (auto* lamp : correlationLamps)
            lamp->setLevel (correlation);
    }

    if (! firstTickDone)
    {
        firstTickDone = true;
        if (initialWidth > 0 && initialWidth != getWidth())
            applyWidth (initialWidth);
    }

    if (skinHooks.getEditorWidthRevision && skinHooks.getEditorWidth)
    {
        const auto revision = skinHooks.getEditorWidthRevision();
        if (revision != widthRevision)
        {
            widthRevision = revision;
            if (const auto width = skinHooks.getEditorWidth(); width > 0)
                applyWidth (width);
        }
    }

    auto switched = false;
    for (auto& watched : watchedSwitches)
    {
        const auto value = watched.raw->load();
        if (value != watched.lastValue)
        {
            watched.lastValue = value;
            switched = true;
        }
    }
    if (switched)
        repaint();

    // Once the size has settled, resample the pictures to it, in physical pixels, for a
    // sharper face.
    if (layout.loaded && (scaledPicturesWidth != getWidth() || scaledPicturesPixelScale != paintPixelScale)
        && getWidth() > 0 && ++sizeStableTicks >= kStableTicksBeforeResampling && ! userResizing)
    {
        scaledPictures.clear();
        const auto s = displayScale * paintPixelScale;
        auto resample = [this, s] (size_t i)
        {
            const auto& element = layout.elements[i];
            const auto w = juce::roundToInt (element.width * s);
            const auto h = juce::roundToInt (element.height * s);
            if (element.image.isValid() && (w < element.image.getWidth() || h < element.image.getHeight()))
                scaledPictures[i] = resampleImage (element.image, w, h);
        };
        for (size_t i = 0; i < layout.elements.size(); ++i)
            if (layout.elements[i].shortName.contains ("faceplate"))
                resample (i);
        for (const auto& picture : secondPass)
            resample (picture.index);
        scaledPicturesWidth = getWidth();
        scaledPicturesPixelScale = paintPixelScale;
        repaint();
    }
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
    if (&component != &guide || veil == nullptr)
        return;
    veil->setVisible (guide.isVisible());
    if (guide.isVisible())
    {
        veil->toFront (false);
        guide.toFront (false);
        return;
    }

    // Closed: the keyboard focus goes back to the control that opens it.
    for (auto* area : clickAreas)
    {
        if (area->getElement().shortName == kGuideArea && isShowing())
        {
            area->grabKeyboardFocus();
            break;
        }
    }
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
