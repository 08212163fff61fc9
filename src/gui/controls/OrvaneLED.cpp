/*
 * Drives one lamp's brightness from its mode. The constructor reads a number from the element's
 * short name to set a level threshold or a gain-reduction step. targetBrightness maps the metered
 * value or the parameter's atomic to a target in 0..1, and stepFade moves the shown brightness
 * toward that target by a fixed fraction per step. setLevel and setInactive recompute the target
 * from outside, while the timer re-reads the atomic, takes kFadeStepsPerTick fade steps per tick
 * and stops once a value lamp has settled. A clickable switch lamp flips its parameter inside a
 * change gesture that mouseUp, or else the destructor, closes.
 */
#include "gui/controls/OrvaneLED.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Once the gap between shown and target falls below this, the fade snaps to the target instead of
// shrinking the gap by a fraction forever.
constexpr float kSnapGap = 0.0001f;
constexpr float kInactiveBrightness = 0.2f;
} // namespace

OrvaneLED::OrvaneLED (juce::AudioProcessorValueTreeState& s, const SkinElement& e, const LedEntry& configuration)
    : state (s), element (e), ledEntry (configuration)
{
    // A level lamp whose name holds the part "6" gets a threshold of -6 dB, and a name with no
    // digit-only part leaves the threshold NaN, which keeps the lamp dark. A gain-reduction lamp
    // takes the number as its step, or 0 without one.
    const auto n = numberInName (element.shortName);
    if (ledEntry.mode == LedMode::LevelMeter)
        threshold = n >= 0 ? -static_cast<float> (n) : std::numeric_limits<float>::quiet_NaN();
    else if (ledEntry.mode == LedMode::GainReductionStep)
        ledEntry.stepIndex = n >= 0 ? n : 0;

    // raw stays null when no id is given or the tree has no such parameter; such a lamp is fed
    // through setLevel, and its timer may stop at rest.
    const auto* parameter = ledEntry.parameterId.isNotEmpty() ? state.getParameter (ledEntry.parameterId) : nullptr;
    if (parameter != nullptr)
        raw = state.getRawParameterValue (ledEntry.parameterId);

    updateTarget();
    // Starting shown at the target brings the lamp up in its current state without a fade from
    // dark.
    shown = target;
    setInterceptsMouseClicks (ledEntry.clickable, false);
    setTitle (describe (element.shortName, ledEntry, parameter));
    keepTimerForState();
}

OrvaneLED::~OrvaneLED()
{
    stopTimer();
    // A lamp deleted between mouseDown and mouseUp still ends the gesture it began.
    if (clickedParameter != nullptr)
        clickedParameter->endChangeGesture();
}

// Splits on "-" and returns the first token made only of digits. Tokens longer than six digits
// return 999999, so getIntValue never sees a number that overflows. "input-L-12" gives 12; a name
// with no such token gives -1.
int OrvaneLED::numberInName (const juce::String& shortName)
{
    for (const auto& part : juce::StringArray::fromTokens (shortName, "-", ""))
        if (part.isNotEmpty() && part.containsOnly ("0123456789"))
            return part.length() > 6 ? 999999 : part.getIntValue();
    return -1;
}

// Static and free of component state, so the mapping can be checked on its own; previousTarget is
// what a parameter mode keeps when the parameter does not exist.
float OrvaneLED::targetBrightness (const LedEntry& ledEntry, float threshold, float v, float raw, bool parameterExists,
                                   bool inactive, float previousTarget)
{
    float result = 0.0f;
    switch (ledEntry.mode)
    {
        case LedMode::ParameterSwitch:
            // Lit when the raw value is at least 0.5, with the test flipped by invert.
            result = parameterExists ? (((raw >= 0.5f) != ledEntry.invert) ? 1.0f : 0.0f) : previousTarget;
            break;
        case LedMode::ChoiceIndicator:
            // The raw value is clamped to ±1e6 before the int cast so the cast stays in range; a
            // non-finite value with a parameter present gives 0.
            result = parameterExists && std::isfinite (raw)
                         && static_cast<int> (juce::jlimit (-1.0e6f, 1.0e6f, raw)) == ledEntry.choiceIndex
                         ? 1.0f
                         : (parameterExists ? 0.0f : previousTarget);
            break;
        case LedMode::LevelMeter:
            if (std::isfinite (threshold) && std::isfinite (v))
            {
                // Brightness rises linearly over the 3 dB below the threshold: with threshold -6,
                // v = -7.5 gives 0.5, v = -9 or lower gives 0, and -6 or above clamps to 1. A NaN
                // threshold or value leaves 0.
                const auto b = (v - threshold) / 3.0f + 1.0f;
                result = b >= 0.0f ? juce::jlimit (0.0f, 1.0f, b) : 0.0f;
            }
            break;
        case LedMode::GainReductionStep:
        {
            const auto k = static_cast<float> (ledEntry.stepIndex);
            // With step k = 3, v = 2.4 gives 0.4, v at or below 2 gives 0, and v at or above 3
            // gives 1; NaN stays dark.
            if (! std::isfinite (v) || v <= k - 1.0f)
                result = 0.0f;
            else if (v >= k)
                result = 1.0f;
            else
                result = v - (k - 1.0f);
            break;
        }
        case LedMode::CorrelationPosition:
            if (std::isfinite (v) && v >= -1.0f)
            {
                // Maps v from -1..1 onto 0..8 and lights positions within 1.5 of it: v = 0 maps to
                // 4, so position 4 gets 1, positions 3 and 5 get 0.5, and the rest stay dark.
                // Values below -1 stay dark.
                const auto d = std::abs ((v + 1.0f) * 4.0f - static_cast<float> (ledEntry.correlationPosition));
                result = d < 1.5f ? juce::jmin (1.5f - d, 1.0f) : 0.0f;
            }
            break;
        case LedMode::ClipIndicator:
            // An infinite value is fully lit only when positive; NaN compares false and stays
            // dark. Between -5 and -3 dB the lamp ramps, so -4 dB gives 0.5.
            if (! std::isfinite (v))
                result = v > 0.0f ? 1.0f : 0.0f;
            else if (v >= -3.0f)
                result = 1.0f;
            else if (v >= -5.0f)
                result = (v + 5.0f) / 2.0f;
            break;
    }

    // Inactivity overrides only switch lamps, whatever their computed state.
    if (ledEntry.mode == LedMode::ParameterSwitch && inactive)
        result = kInactiveBrightness;
    return result;
}

void OrvaneLED::updateTarget()
{
    // lastRaw keeps the value this target came from, so the timer recomputes only when the atomic
    // changes.
    lastRaw = raw != nullptr ? raw->load() : 0.0f;
    target = targetBrightness (ledEntry, threshold, value, lastRaw, raw != nullptr, inactive, target);
    keepTimerForState();
}

void OrvaneLED::keepTimerForState()
{
    // A fade, and a parameter lamp at rest polling its parameter, tick at the editor's
    // 30 Hz, with the meters; a value lamp at rest (the editor feeds it) needs no timer.
    if (target != shown || raw != nullptr)
        startTimerHz (kRestingPollHz);
    else
        stopTimer();
}

void OrvaneLED::setLevel (float newValue)
{
    value = newValue;
    updateTarget();
}

void OrvaneLED::setInactive (bool shouldBeInactive)
{
    if (inactive == shouldBeInactive)
        return;
    inactive = shouldBeInactive;
    updateTarget();
}

bool OrvaneLED::stepFade()
{
    // False only when shown already equals target, which the snap below makes sure will happen.
    const auto gap = target - shown;
    if (gap == 0.0f)
        return false;
    if (std::abs (gap) >= kSnapGap)
    {
        const auto rising = gap > 0.0f;
        // Each step closes a fixed fraction of the gap. A slow lamp rising from 0 toward 1 shows
        // 0.22 after one step and about 0.39 after two, and it falls at only 8 % per step.
        const auto rate = ledEntry.fastFade ? (rising ? 0.55f : 0.45f) : (rising ? 0.22f : 0.08f);
        shown += gap * rate;
    }
    else
    {
        shown = target;
    }
    return true;
}

void OrvaneLED::advanceFade()
{
    if (stepFade())
        repaint();
}

void OrvaneLED::timerCallback()
{
    // An unchanged atomic costs one load per tick; a changed one recomputes the target and tells a
    // screen reader.
    if (raw != nullptr && raw->load() != lastRaw)
    {
        updateTarget();
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }
    // The fade's steps are those of a 60 Hz fade, shown at the timer's 30 Hz: a lamp then
    // repaints in the same frame as the needles and the other lamps, not in one of its own.
    auto moved = false;
    for (int step = 0; step < kFadeStepsPerTick; ++step)
        moved = stepFade() || moved;
    if (moved)
        repaint();
    // Rechecked after the fade, so the timer stops on the tick a value lamp reaches its target.
    keepTimerForState();
}

juce::String OrvaneLED::describe (const juce::String& shortName, const LedEntry& entry,
                                  const juce::RangedAudioParameter* parameter)
{
    // Turns "-" into spaces and capitalises the first letter: "input-on" gives "Input on".
    const auto words = [] (juce::String text)
    {
        text = text.replaceCharacter ('-', ' ').trim();
        return text.substring (0, 1).toUpperCase() + text.substring (1);
    };
    const auto n = numberInName (shortName);
    switch (entry.mode)
    {
        case LedMode::ParameterSwitch:
            return parameter != nullptr ? parameter->getName (64) : words (shortName);
        case LedMode::ChoiceIndicator:
            if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter);
                choice != nullptr && juce::isPositiveAndBelow (entry.choiceIndex, choice->choices.size()))
                return choice->getName (64) + " " + choice->choices[entry.choiceIndex];
            return words (shortName);
        case LedMode::LevelMeter:
            // The side comes from an "input" prefix and the channel from a "-R-" part; n = 6 gives
            // "peak -6 dB", and a name without a number gives "0 dB".
            return juce::String (shortName.startsWith ("input") ? "Input " : "Output ")
                 + (shortName.contains ("-R-") ? "R" : "L") + " peak " + (n > 0 ? "-" : "") + juce::String (juce::jmax (n, 0))
                 + " dB";
        case LedMode::ClipIndicator:
            return words (shortName.upToLastOccurrenceOf ("clip-led", false, false)) + " clip";
        case LedMode::GainReductionStep:
            return words (shortName.upToFirstOccurrenceOf ("-", false, false)) + " gain reduction "
                 + (shortName.endsWith ("-R") ? "R " : "L ") + juce::String (entry.stepIndex) + " dB";
        case LedMode::CorrelationPosition:
            // Position p reads 180 - 22.5·p degrees, so position 0 gives 180.0 and position 8
            // gives 0.0.
            return "Correlation " + juce::String (180.0 - 22.5 * entry.correlationPosition, 1) + juce::String::fromUTF8 ("\xc2\xb0");
    }
    return words (shortName);
}

std::unique_ptr<juce::AccessibilityHandler> OrvaneLED::createAccessibilityHandler()
{
    // A read-only picture whose value says whether it is lit.
    struct LitState : public juce::AccessibilityTextValueInterface
    {
        explicit LitState (OrvaneLED& l) : lamp (l) {}
        bool isReadOnly() const override { return true; }
        // Judged on the target, not the fading brightness, so a screen reader hears the state the
        // lamp is heading for.
        juce::String getCurrentValueAsString() const override { return lamp.target >= 0.5f ? "lit" : "dark"; }
        void setValueAsString (const juce::String&) override {}
        OrvaneLED& lamp;
    };
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<LitState> (*this) });
}

void OrvaneLED::paint (juce::Graphics& g)
{
    // Near-zero brightness draws nothing, and brightness above 1 is capped as an opacity.
    if (! element.image.isValid() || shown <= 0.001f)
        return;
    g.setOpacity (juce::jmin (shown, 1.0f));
    g.drawImage (element.image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void OrvaneLED::mouseDown (const juce::MouseEvent&)
{
    // Only clickable switch lamps toggle, and a press while a gesture is still open is ignored.
    if (! ledEntry.clickable || ledEntry.mode != LedMode::ParameterSwitch || clickedParameter != nullptr)
        return;
    auto* parameter = state.getParameter (ledEntry.parameterId);
    if (parameter == nullptr)
        return;
    clickedParameter = parameter;
    // The new value is the opposite of the current normalised state, so the press flips the switch
    // at once.
    clickedValue = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (clickedValue);
}

void OrvaneLED::mouseUp (const juce::MouseEvent&)
{
    if (clickedParameter == nullptr)
        return;
    // clickedParameter is cleared before the calls so the gesture is ended once; the value chosen
    // at press is sent again before it ends.
    auto* parameter = clickedParameter;
    clickedParameter = nullptr;
    parameter->setValueNotifyingHost (clickedValue);
    parameter->endChangeGesture();
}
} // namespace orvane::gui
