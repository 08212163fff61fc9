/*
 * Turns a loaded skin layout into live controls on the editor. build runs the builders in a fixed
 * order: knobs, lamps, needles and their covers, transformer pictures, selectors, then click
 * areas. Since each group is added to the editor after the one before, later groups sit above
 * earlier ones. Each builder first empties its own array and adds nothing when the layout is not
 * loaded. Elements are matched to parameters by their short names through the lookup tables.
 * layOut later maps each element's canvas rectangle, widened by a margin that depends on the kind
 * of control, to pixels at the display scale.
 */
#include "gui/editor/EditorControls.h"

#include "gui/editor/EditorTables.h"
#include "gui/skin/KnobTable.h"
#include "gui/skin/SelectorTable.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace orvane::gui
{
EditorControls::EditorControls (juce::Component& e, juce::AudioProcessorValueTreeState& s, const MeteringTaps& meteringTaps,
                                const PreviousValueHooks& previous, LampFeeds& feeds)
    : editor (e), state (s), taps (meteringTaps), previousValueHooks (previous), lampFeeds (feeds)
{
}

void EditorControls::build (const SkinLayout& layout, const juce::String& skinName, const EditorActions& actions)
{
    buildKnobs (layout);
    buildLamps (layout);
    buildNeedles (layout, skinName);
    buildTransformerVisuals (layout);
    buildSelectors (layout);
    buildClickAreas (layout, skinName, actions);
    // Runs last because it reads the knobs, selectors and click areas just built.
    assignFocusOrder();
}

void EditorControls::clear()
{
    // The feeds are emptied before the lamps: they were handed references to lamps that the clears
    // below destroy.
    lampFeeds.clear();
    lampRectangles.clear();

    clickAreas.clear();
    selectors.clear();
    transformerLayers.clear();
    needleCovers.clear();
    needles.clear();
    lamps.clear();
    knobs.clear();
}

OrvaneButton* EditorControls::findClickArea (const juce::String& shortName) const
{
    // buildClickAreas keeps at most one area per short name, so the first match here is the only
    // one.
    for (auto* area : clickAreas)
        if (area->getElement().shortName == shortName)
            return area;
    return nullptr;
}

//==============================================================================
namespace
{
juce::Rectangle<int> controlBounds (const SkinElement& element, double s, int marginX, int marginY)
{
    // The element's rectangle is grown by the margins on every side, then scaled. For example, x =
    // 100 and width = 50 with marginX = 10 at s = 0.5 gives a left edge of 45 and a width of 35.
    return { juce::roundToInt ((element.x - marginX) * s), juce::roundToInt ((element.y - marginY) * s),
             juce::roundToInt ((element.width + 2 * marginX) * s), juce::roundToInt ((element.height + 2 * marginY) * s) };
}
} // namespace

void EditorControls::layOut (float displayScale)
{
    const auto s = static_cast<double> (displayScale);
    for (auto* knob : knobs)
        knob->setBounds (controlBounds (knob->getElement(), s, OrvaneKnob::kMarginX, OrvaneKnob::kMarginY));
    for (auto* lamp : lamps)
        lamp->setBounds (controlBounds (lamp->getElement(), s, 0, 0));
    for (auto* needle : needles)
        needle->setBounds (controlBounds (needle->getElement(), s, kNeedleMargin, kNeedleMargin));
    for (auto* cover : needleCovers)
        cover->setBounds (controlBounds (cover->getElement(), s, 0, 0));
    for (auto* layer : transformerLayers)
        layer->setBounds (controlBounds (layer->getElement(), s, 0, 0));
    for (auto* selector : selectors)
    {
        const auto& element = selector->getElement();
        // Selectors get half their width as side margin and 30% of their height above and below. A
        // 60×40 element becomes 120×64 canvas units before scaling.
        selector->setBounds (controlBounds (element, s, element.width / 2, static_cast<int> (0.3 * element.height)));
    }
    for (auto* area : clickAreas)
        area->setBounds (controlBounds (area->getElement(), s, 0, 0));
}

//==============================================================================
void EditorControls::buildKnobs (const SkinLayout& layout)
{
    knobs.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
    {
        if (! element.shortName.endsWith ("-knob"))
            continue;
        // Dropping the five characters of "-knob" leaves the id that is looked up in the knob
        // table.
        auto id = element.shortName.dropLastCharacters (5);
        // "eq-midhigh-" is 11 characters, so "eq-midhigh-<rest>" becomes "eq-mid-<rest>" and
        // shares the eq-mid entries.
        if (id.startsWith ("eq-midhigh-"))
            id = "eq-mid-" + id.substring (11);

        const auto* config = findKnobEntry (id);
        // An element ending in "-knob" with no table entry gets no control.
        if (config == nullptr)
            continue;

        auto* knob = knobs.add (std::make_unique<OrvaneKnob> (state, *config, element));
        // Every knob shares the same previous-value and committed-value hooks.
        knob->setPreviousValueFunctions (previousValueHooks.getPreviousValue, previousValueHooks.setPreviousValue,
                                         previousValueHooks.getCommittedValue, previousValueHooks.setCommittedValue);
        editor.addAndMakeVisible (knob);
    }
}

void EditorControls::buildLamps (const SkinLayout& layout)
{
    lamps.clear();
    lampFeeds.clear();
    lampRectangles.clear();
    if (! layout.loaded)
        return;

    // Creates and shows a lamp and pushes its canvas rectangle, so lampRectangles stays in the
    // same order as lamps.
    auto addLamp = [this] (const SkinElement& element, const LedEntry& config) -> OrvaneLED&
    {
        auto* lamp = lamps.add (std::make_unique<OrvaneLED> (state, element, config));
        editor.addAndMakeVisible (lamp);
        lampRectangles.push_back (element.bounds());
        return *lamp;
    };

    // The checks below run in order, and an element becomes at most one lamp, of the first kind it
    // matches.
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
            lampFeeds.addSwitchLamp (addLamp (element, config));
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
            // Set up like a stage switch lamp but never registered with the feeds.
            addLamp (element, config);
            continue;
        }

        // 3. Choice lamps.
        for (const auto& entry : choiceLampTable())
        {
            // A name's position in the entry's list is the choice it lights for: the third name
            // lights choice 2. Once it matches, done ends this loop and the break below ends the
            // outer one.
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
            lampFeeds.addLevelLamp (addLamp (element, config), name);
            continue;
        }

        // 5. Clip lamps.
        if (name.endsWith ("clip-led"))
        {
            LedEntry config;
            config.mode = LedMode::ClipIndicator;
            lampFeeds.addClipLamp (addLamp (element, config), name);
            continue;
        }

        // 6. Gain-reduction lamps.
        if ((name.startsWith ("subcomp-") || name.startsWith ("hfcomp-") || name.startsWith ("hfsoftclip-")
             || name.startsWith ("compressor-"))
            && (name.endsWith ("-led-L") || name.endsWith ("-led-R")) && ! name.contains ("enable"))
        {
            LedEntry config;
            config.mode = LedMode::GainReductionStep;
            lampFeeds.addGainReductionLamp (addLamp (element, config), name);
            continue;
        }

        // 7. Correlation lamps.
        if (name.startsWith ("width-") && name.endsWith ("-led") && ! name.contains ("enable"))
        {
            LedEntry config;
            config.mode = LedMode::CorrelationPosition;
            // A name not listed keeps LedEntry's default position. If a name is listed twice, the
            // later position wins.
            for (const auto& [lampName, position] : correlationLampPositions())
                if (name == lampName)
                    config.correlationPosition = position;
            lampFeeds.addCorrelationLamp (addLamp (element, config));
            continue;
        }
    }

    // Called once every lamp exists, so it can act on all the clip lamps.
    lampFeeds.bringClipLampsToFront();
}

void EditorControls::buildNeedles (const SkinLayout& layout, const juce::String& skinName)
{
    needles.clear();
    needleCovers.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
    {
        if (! element.shortName.contains ("vuneedle-meter"))
            continue;
        // A needle named with neither "input-" nor "output-" gets an empty value function.
        std::function<float()> value;
        if (element.shortName.startsWith ("input-"))
            value = taps.inputVu;
        else if (element.shortName.startsWith ("output-"))
            value = taps.outputVu;
        editor.addAndMakeVisible (needles.add (std::make_unique<OrvaneVUNeedle> (element, value, skinName)));
    }

    // Covers are added in a second pass after every needle, so each cover sits above all needles.
    for (const auto& element : layout.elements)
        if (element.shortName.contains ("vuneedlecover-visualfix"))
            editor.addAndMakeVisible (needleCovers.add (std::make_unique<VuNeedleCoverLayer> (element)));
}

void EditorControls::buildTransformerVisuals (const SkinLayout& layout)
{
    transformerLayers.clear();
    if (! layout.loaded)
        return;

    const char* prefixes[] = { "inputtransformer", "outputtransformer" };
    for (const auto* prefix : prefixes)
    {
        const auto modelId = juce::String (prefix) + "-model";
        const auto driveId = juce::String (prefix) + "-drive";
        // Each transformer can have up to 4 models × 3 heat levels, giving names of the form
        // "<prefix>-<model>-<heat>-visual". Names missing from the layout are skipped. Each layer
        // gets both parameter ids plus its own model and heat index.
        for (int model = 0; model < 4; ++model)
        {
            for (int heat = 0; heat < 3; ++heat)
            {
                const auto name = juce::String (prefix) + "-" + kTransformerModelNames[model] + "-"
                                + kTransformerHeatNames[heat] + "-visual";
                const auto* element = layout.find (name);
                if (element == nullptr)
                    continue;
                editor.addAndMakeVisible (transformerLayers.add (
                    std::make_unique<OrvaneTransformerVisual> (state, *element, modelId, driveId, model, heat)));
            }
        }
    }
}

void EditorControls::buildSelectors (const SkinLayout& layout)
{
    selectors.clear();
    if (! layout.loaded)
        return;

    // Any element whose name has a selector table entry becomes a selector.
    for (const auto& element : layout.elements)
        if (const auto* config = findSelectorEntry (element.shortName))
            editor.addAndMakeVisible (selectors.add (std::make_unique<OrvaneSelector> (state, *config, element)));
}

void EditorControls::buildClickAreas (const SkinLayout& layout, const juce::String& skinName, const EditorActions& actions)
{
    clickAreas.clear();
    if (! layout.loaded)
        return;

    for (const auto& element : layout.elements)
    {
        const auto& name = element.shortName;
        std::unique_ptr<OrvaneButton> area;

        if (name == kSkinSwitchArea)
        {
            // The label names the other skin: any skin name other than "nevy" is offered a switch
            // to Nevy.
            area = std::make_unique<OrvaneButton> (element, actions.toggleSkin,
                                                   skinName == "nevy" ? "Switch skin to Amok" : "Switch skin to Nevy");
        }
        else if (name == kGuideArea)
        {
            area = std::make_unique<OrvaneButton> (element, actions.toggleGuide, "Guide");
        }
        else if (name == kSoftClipModelSwitch)
        {
            // No area is made when the plug-in has no such parameter. The same holds for the table
            // lookups below.
            if (state.getParameter (kSoftClipModelParameter) != nullptr)
                area = std::make_unique<OrvaneButton> (state, element, OrvaneButton::Mode::Cycle,
                                                       kSoftClipModelParameter, 0);
        }
        else
        {
            // The toggle table is searched first. The choice table is only reached when no toggle
            // matched, which the check at the top of the next loop enforces.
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
                // As with the choice lamps, the name's index in the list is the choice the area
                // selects.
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
        editor.addAndMakeVisible (added);
        // toFront(false) raises the area without giving it keyboard focus.
        added->toFront (false);
    }
}

void EditorControls::assignFocusOrder()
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
                // Subtracting 1000 makes every name sort before its selector, whose within stays
                // 0, and keeps the names in choice order. Choice 2 gives −998, which comes before
                // 0.
                within = area->getChoiceIndex() - 1000;
            }
        }
        const auto stage = signalFlowStage (anchor->shortName);
        const auto centreY = anchor->y + anchor->height / 2;
        const auto centreX = anchor->x + anchor->width / 2;
        // Elements with no stage (stage < 0) get 99, after every stage. With rows of 80 units,
        // centres at y 70 and 150 fall in rows 0 and 1, so the first comes first whatever its x.
        return std::make_tuple (stage < 0 ? 99 : stage, centreY / 80, centreX, within);
    };
    // stable_sort keeps the build order (knobs, selectors, click areas) for controls whose keys
    // are equal.
    std::stable_sort (controls.begin(), controls.end(), [&key] (const Focusable& a, const Focusable& b) { return key (a) < key (b); });

    int order = 2;
    for (auto& control : controls)
        control.component->setExplicitFocusOrder (order++);
}
} // namespace orvane::gui
