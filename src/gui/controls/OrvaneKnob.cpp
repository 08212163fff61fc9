/*
 * Turns a skin image into a rotary control for one plugin parameter and shows its value in a
 * floating read-out. The knob reads the parameter's plain value through its raw atomic and a timer
 * polls it (with any acting-time dependencies) to repaint, announce and refresh the read-out.
 * Drags, wheel notches, arrow keys, recall and typed entries write the value inside host change
 * gestures, and report previous and committed values through four optional callbacks so that
 * recall can go back. On the input and output gain knobs, Shift-drag or Shift-wheel also moves the
 * other gain by the opposite amount in its own gesture. The inline entry listens to the whole
 * top-level window while open, and it is detached at once and deleted later from the message loop.
 */
#include "gui/controls/OrvaneKnob.h"

#include "session/SuppressionWindow.h"
#include "gui/controls/CompressorTimes.h"
#include "gui/editor/EditorTables.h"
#include "gui/controls/FocusRing.h"
#include "gui/skin/ImageResampler.h"
#include "gui/skin/UiFont.h"
#include "gui/controls/ValueText.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
constexpr double kDragSensitivity = 0.004;    // of the range per pixel: 250 px span the range
// Used instead when Shift is held and the knob has no linked gain: a tenth of the normal rate, so
// 2500 px span the range.
constexpr double kFineDragSensitivity = 0.0004;
// Wheel notches or key steps closer together than this count as one burst: the wheel keeps its
// leftover fraction of a step, and keys record the previous value only at the start of a burst.
constexpr juce::uint32 kWheelGestureGapMs = 250;
// Within this, recall treats two values as equal and does not move.
constexpr double kRecallTolerance = 0.0001;
// Smaller changes from a key step or a typed entry are neither written nor recorded.
constexpr double kCommitTolerance = 0.000001;
constexpr double kArrowStep = 0.01;       // of the normalised travel
constexpr double kFineArrowStep = 0.001;
constexpr double kPageStep = 0.1;
// After a key step or a typed commit the read-out stays up for this long, unless the pointer or a
// drag still holds it.
constexpr juce::uint32 kReadoutHoldMs = 1500;
constexpr float kNameHeightRatio = 0.62f; // the name line of the read-out, relative to the value
const juce::Colour kEntryBackground (250, 247, 240);
// A lower bound on the width of the read-out and the entry, so they do not jump in size as the
// value's text changes.
const char* const kWidestReadout = "-18.0 dB";
// Letters and signs of the read-out forms ("18 kHz", "-3 dB", "4:1", "250ms", "40 %").
const char* const kEntryCharacters = "0123456789.,-+ kKhHzZdDbBmMsS%:";

// Pairs the two gain ids both ways; any other id gives an empty string, and the knob then has no
// linked parameter.
juce::String linkedGainId (const juce::String& id)
{
    if (id == "input-gain")
        return "output-gain";
    if (id == "output-gain")
        return "input-gain";
    return {};
}

// The component read-outs are shown in: the editor, so they follow the host's scale
// factor (set on the editor as a transform); the top-level window without one.
juce::Component* readoutParent (juce::Component& knob)
{
    // The editor comes first, so the read-out is a child of it and shares its transform.
    if (auto* editor = knob.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    // Returns null when the knob is itself the top level, and then no read-out is shown.
    auto* top = knob.getTopLevelComponent();
    return top != &knob ? top : nullptr;
}
} // namespace

// The inline value entry. It reports how it lost the focus: a mouse click elsewhere
// commits (the click-outside rule), any other loss cancels.
class OrvaneKnob::ValueEntry : public juce::TextEditor
{
public:
    // Receives the cause of each focus loss; the knob sets it and clears it before the entry is
    // retired.
    std::function<void (FocusChangeType)> onLostFocus;

    void focusLost (FocusChangeType cause) override
    {
        // The base handling runs first; the callback may then commit or cancel, which detaches and
        // removes this entry.
        juce::TextEditor::focusLost (cause);
        if (onLostFocus)
            onLostFocus (cause);
    }
};

// What a screen reader reads and sets: the value as the read-out shows it, the range.
class OrvaneKnob::AccessibleValue : public juce::AccessibilityValueInterface
{
public:
    explicit AccessibleValue (OrvaneKnob& k) : knob (k) {}

    // Without a parameter the value lives only in the knob, and a screen reader is told it cannot
    // set it.
    bool isReadOnly() const override { return knob.ownParameter == nullptr; }
    double getCurrentValue() const override { return knob.getValue(); }
    juce::String getCurrentValueAsString() const override { return knob.getValueText(); }
    // Snapped to range and grid, and sent as one host gesture unless one is already open.
    void setValue (double newValue) override { knob.setValueInGesture (knob.clampAndSnap (newValue)); }
    void setValueAsString (const juce::String& text) override
    {
        // Text is read in the knob's own unit; text that does not parse changes nothing.
        if (const auto value = parseValueText (text, valueUnitFor (knob.knobEntry), knob.rangeStart(), knob.rangeEnd()))
            setValue (*value);
    }
    AccessibleValueRange getRange() const override
    {
        // An empty or inverted range is reported as no range at all.
        if (! (knob.rangeEnd() > knob.rangeStart()))
            return {};
        return { { knob.rangeStart(), knob.rangeEnd() }, knob.interval() };
    }

private:
    OrvaneKnob& knob;
};

// When the id is unknown, both the parameter and the raw value are null, and the knob then works
// on detachedValue over the range 0 to 1.
OrvaneKnob::OrvaneKnob (juce::AudioProcessorValueTreeState& s, const KnobEntry& tableEntry, const SkinElement& e)
    : state (s), knobEntry (tableEntry), element (e)
{
    ownParameter = state.getParameter (knobEntry.parameterId);
    rawValue = state.getRawParameterValue (knobEntry.parameterId);
    // Called by the panel's own caption, as printed under it.
    parameterName = knobTitle (knobEntry.parameterId);
    // Seeded so the first timer tick does not report a change.
    lastSeenValue = getValue();

    // Each dependency that has a raw value is pushed together with its current value, so the two
    // vectors stay index for index the same length; their changes refresh the read-out like the
    // knob's own value.
    for (const auto& id : actingTimeDependencies (knobEntry.parameterId))
        if (const auto* raw = state.getRawParameterValue (id))
        {
            dependencies.push_back (raw);
            lastSeenDependencies.push_back (raw->load());
        }

    // Only the gain knobs get a linked parameter; it stays null if the state has no parameter with
    // that id.
    linkedParameterId = linkedGainId (knobEntry.parameterId);
    if (linkedParameterId.isNotEmpty())
        linkedParameter = state.getParameter (linkedParameterId);

    setTitle (parameterName);
    setHelpText ("Arrow keys step the value (Shift: finer), Page Up/Down in large steps, Home/End to the limits, "
                 "Return to type a value");
    setWantsKeyboardFocus (true);
    // A click does not take the focus by itself: mouseDown grabs it only after filtering out
    // context clicks from other components.
    setMouseClickGrabsKeyboardFocus (false);
    // Children receive clicks too, which the inline entry needs.
    setInterceptsMouseClicks (true, true);
    // The raw value is polled rather than listened to, so host and automation changes show within
    // one tick.
    startTimerHz (kPollHz);
}

// Any open own or linked gesture is ended so the host never keeps an unmatched begin, and the
// entry's focus callback is cleared so a late focus loss cannot reach a knob being destroyed.
OrvaneKnob::~OrvaneKnob()
{
    stopTimer();
    stopListeningToTopLevel();
    if (linkedGesture && linkedParameter != nullptr)
        linkedParameter->endChangeGesture();
    endGesture();
    if (valueEditor != nullptr)
        valueEditor->onLostFocus = nullptr;
    hideValueTooltip();
}

// Previous is the value recall returns to, committed the value after the last finished edit, both
// kept per parameter id outside the knob; any of the four may be empty.
void OrvaneKnob::setPreviousValueFunctions (GetValueFunction getPrevious, SetValueFunction setPrevious,
                                            GetValueFunction getCommitted, SetValueFunction setCommitted)
{
    getPreviousValue = std::move (getPrevious);
    setPreviousValue = std::move (setPrevious);
    getCommittedValue = std::move (getCommitted);
    setCommittedValue = std::move (setCommitted);
}

juce::TextEditor* OrvaneKnob::getValueEditor() const noexcept
{
    return valueEditor.get();
}

//==============================================================================
double OrvaneKnob::getValue() const
{
    // The raw atomic holds the plain, not normalised, value.
    return rawValue != nullptr ? static_cast<double> (rawValue->load()) : detachedValue;
}

juce::String OrvaneKnob::getValueText() const
{
    // When the compressor time actually acting differs in its formatted text, it is appended after
    // a separator sign.
    const auto value = getValue();
    auto text = formatKnobValue (knobEntry, value);
    if (const auto acting = actingCompressorTime (state, knobEntry.parameterId, value))
    {
        const auto actingText = formatKnobValue (knobEntry, *acting);
        if (actingText != text)
            text << " " << juce::String::fromUTF8 ("\xe2\x86\x92") << " " << actingText;
    }
    return text;
}

// These three give 0, 1 and no grid when the knob has no parameter.
double OrvaneKnob::rangeStart() const
{
    return ownParameter != nullptr ? static_cast<double> (ownParameter->getNormalisableRange().start) : 0.0;
}

double OrvaneKnob::rangeEnd() const
{
    return ownParameter != nullptr ? static_cast<double> (ownParameter->getNormalisableRange().end) : 1.0;
}

double OrvaneKnob::interval() const
{
    return ownParameter != nullptr ? static_cast<double> (ownParameter->getNormalisableRange().interval) : 0.0;
}

// Any number of changed values within one tick lead to a single valueChanged call.
void OrvaneKnob::refreshFromParameter()
{
    auto changed = false;
    const auto value = getValue();
    if (value != lastSeenValue)
    {
        lastSeenValue = value;
        changed = true;
    }
    for (size_t i = 0; i < dependencies.size(); ++i)
    {
        const auto dependency = dependencies[i]->load();
        if (dependency != lastSeenDependencies[i])
        {
            lastSeenDependencies[i] = dependency;
            changed = true;
        }
    }
    if (changed)
        valueChanged();
}

void OrvaneKnob::valueChanged()
{
    // Refresh a read-out on screen; a hidden one stays hidden (automation must not pop it up).
    if (tooltip != nullptr && tooltip->isVisible() && tooltip->getParentComponent() != nullptr)
        showValueTooltip();
    // Screen readers hear every change, including ones from the host.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    repaint();
}

void OrvaneKnob::timerCallback()
{
    refreshFromParameter();

    // When wheelBurst.expire reports true for the current time, the wheel gesture left open by the
    // last notch is closed.
    if (wheelBurst.expire (juce::Time::getMillisecondCounter()))
        endWheelGesture();

    // Zero means no hold; once the hold runs out the read-out goes only if no pointer, drag or
    // entry keeps it.
    if (readoutHoldUntil != 0 && juce::Time::getMillisecondCounter() > readoutHoldUntil)
    {
        readoutHoldUntil = 0;
        if (! mouseOver && ! dragging && valueEditor == nullptr)
            hideValueTooltip();
    }
}

// The plain value is converted to 0..1 and sent only if it differs, so setting the same value
// again notifies nothing.
void OrvaneKnob::setValue (double value)
{
    if (ownParameter == nullptr)
    {
        detachedValue = value;
    }
    else
    {
        const auto normalised = ownParameter->convertTo0to1 (static_cast<float> (value));
        if (ownParameter->getValue() != normalised)
            ownParameter->setValueNotifyingHost (normalised);
    }
    // Updating lastSeenValue here keeps the next poll from firing valueChanged a second time.
    lastSeenValue = getValue();
    valueChanged();
}

// The flag keeps begin and end paired: a second begin while open does nothing, as does an end
// while closed.
void OrvaneKnob::beginGesture()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    if (ownParameter != nullptr)
        ownParameter->beginChangeGesture();
}

void OrvaneKnob::endGesture()
{
    if (! gestureOpen)
        return;
    gestureOpen = false;
    if (ownParameter != nullptr)
        ownParameter->endChangeGesture();
}

//==============================================================================
float OrvaneKnob::scaleX() const
{
    // The component is laid out as the element plus a margin on each side; a design span of 200
    // drawn 300 wide gives 1.5, and a span of zero or less gives 1.
    const auto span = element.width + 2 * kMarginX;
    return span > 0 ? static_cast<float> (getWidth()) / static_cast<float> (span) : 1.0f;
}

float OrvaneKnob::scaleY() const
{
    const auto span = element.height + 2 * kMarginY;
    return span > 0 ? static_cast<float> (getHeight()) / static_cast<float> (span) : 1.0f;
}

juce::Rectangle<float> OrvaneKnob::pictureArea() const
{
    const auto sx = scaleX();
    const auto sy = scaleY();
    return { kMarginX * sx, kMarginY * sy, static_cast<float> (element.width) * sx,
             static_cast<float> (element.height) * sy };
}

juce::Font OrvaneKnob::uiFont() const
{
    // 32 design units at the current scale, at least 8; at a scale of 0.5 that is 16.
    const auto height = static_cast<float> (juce::jmax (juce::roundToInt (32.0f * scaleX()), 8));
    return juce::Font (uiFontName(), height, juce::Font::bold);
}

float OrvaneKnob::pointerAngle() const
{
    // Through the parameter's normalisation, so skewed ranges turn evenly.
    const auto value = getValue();
    if (ownParameter != nullptr)
        return knobPointerAngle (knobEntry, ownParameter->convertTo0to1 (static_cast<float> (value)));
    const auto span = rangeEnd() - rangeStart();
    // Without a parameter the position is linear, and a zero span gives the start position.
    return knobPointerAngle (knobEntry, span > 0.0 ? (value - rangeStart()) / span : 0.0);
}

bool OrvaneKnob::hitTest (int x, int y)
{
    // Only the picture, or the open entry, takes clicks; with a degenerate element the whole
    // bounds do.
    if (valueEditor != nullptr && valueEditor->getBounds().contains (x, y))
        return true;
    if (element.width + 2 * kMarginX <= 0 || element.height + 2 * kMarginY <= 0)
        return true;
    return pictureArea().contains (static_cast<float> (x), static_cast<float> (y));
}

void OrvaneKnob::paint (juce::Graphics& g)
{
    const auto area = pictureArea();
    // Over the picture, so that the knob cannot hide it.
    const auto drawFocus = [this, &g, area]
    {
        if (hasKeyboardFocus (false))
            FocusRing::drawEllipse (g, area);
    };

    if (! element.image.isValid())
    {
        drawFocus();
        return;
    }

    // Whole pixels, and any size below 2 drops to 1.
    auto w = static_cast<float> (juce::roundToInt (area.getWidth()));
    auto h = static_cast<float> (juce::roundToInt (area.getHeight()));
    if (w < 2.0f)
        w = 1.0f;
    if (h < 2.0f)
        h = 1.0f;

    // The picture is shrunk once (area-averaged) to its size in physical pixels (the
    // drawn size times the display's and the host's scale), so turning it resamples at
    // 1:1 and the knurling and pointer stay crisp on any screen.
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto wi = juce::jmax (1, juce::roundToInt (w * pixelScale));
    const auto hi = juce::jmax (1, juce::roundToInt (h * pixelScale));
    // The cached copy is rebuilt only when the target pixel size changes, and only shrunk: a
    // source not larger in both dimensions is kept and the transform scales it.
    if (scaledImage.getWidth() != wi || scaledImage.getHeight() != hi)
        scaledImage = (element.image.getWidth() > wi && element.image.getHeight() > hi)
                          ? resampleImage (element.image, wi, hi)
                          : element.image;
    const auto& picture = scaledImage;

    const auto imageW = static_cast<float> (juce::jmax (picture.getWidth(), 1));
    const auto imageH = static_cast<float> (juce::jmax (picture.getHeight(), 1));
    // The image is drawn with its pointer at imageAngleDeg, so rotating by the difference puts the
    // pointer at the value's angle.
    const auto turn = juce::degreesToRadians (pointerAngle() - knobEntry.imageAngleDeg);

    // Scaled to the drawn size, moved to the area, then turned about the pivot, which is given as
    // a fraction of the drawn size: 0.5 and 0.5 turn it about its centre.
    const auto transform = juce::AffineTransform::scale (w / imageW, h / imageH)
                               .translated (area.getX(), area.getY())
                               .rotated (turn, area.getX() + w * element.pivotX, area.getY() + h * element.pivotY);
    g.drawImageTransformed (picture, transform, false);
    drawFocus();
}

//==============================================================================
double OrvaneKnob::clampAndSnap (double value) const
{
    const auto start = rangeStart();
    const auto end = rangeEnd();
    // A non-finite value goes to the start of the range.
    value = juce::jlimit (start, end, std::isfinite (value) ? value : start);
    const auto step = interval();
    if (step > 0.0)
        value = juce::jlimit (start, end, start + std::round ((value - start) / step) * step);
    return value;
}

void OrvaneKnob::setValueInGesture (double value)
{
    // The host sees one gesture around the change.
    if (gestureOpen)
    {
        setValue (value);
        return;
    }
    beginGesture();
    setValue (value);
    endGesture();
}

double OrvaneKnob::committedOr (const juce::String& id, double fallback) const
{
    // Without a committed-value callback the given fallback is used.
    return getCommittedValue ? static_cast<double> (getCommittedValue (id)) : fallback;
}

void OrvaneKnob::recordPreviousValue()
{
    // The committed value, or the value at the press when there is none, becomes the one recall
    // goes back to.
    if (setPreviousValue)
        setPreviousValue (knobEntry.parameterId, static_cast<float> (committedOr (knobEntry.parameterId, valueAtPress)));
    // Set even without a callback, so a drag records at most once and mouseUp knows that something
    // moved.
    previousRecorded = true;
}

void OrvaneKnob::beginLinkedGesture()
{
    // Opened once per drag or burst; values are taken when it starts, which may be partway through
    // a drag when Shift is pressed late.
    if (linkedParameter == nullptr || linkedGesture)
        return;
    linkedGesture = true;
    linkedParameter->beginChangeGesture();
    ownStartValue = getValue();
    linkedStartValue = linkedParameter->convertFrom0to1 (linkedParameter->getValue());
    if (setPreviousValue)
        setPreviousValue (linkedParameterId, static_cast<float> (committedOr (linkedParameterId, linkedStartValue)));
}

void OrvaneKnob::endLinkedGesture()
{
    if (! linkedGesture || linkedParameter == nullptr)
        return;
    linkedGesture = false;
    if (setCommittedValue)
        setCommittedValue (linkedParameterId, linkedParameter->convertFrom0to1 (linkedParameter->getValue()));
    linkedParameter->endChangeGesture();
}

// The linked gain moves by the opposite of the knob's change since the linked gesture began: own
// start -6, linked start 0, own now -3 gives a target of -3, clamped to the linked range.
void OrvaneKnob::moveLinkedParameter (double newOwnValue)
{
    if (! linkedGesture || linkedParameter == nullptr)
        return;
    const auto& range = linkedParameter->getNormalisableRange();
    const auto target = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end),
                                      linkedStartValue - (newOwnValue - ownStartValue));
    linkedParameter->setValueNotifyingHost (linkedParameter->convertTo0to1 (static_cast<float> (target)));
}

//==============================================================================
void OrvaneKnob::mouseEnter (const juce::MouseEvent& e)
{
    // Events from the top-level listener arrive with another eventComponent and are ignored here.
    if (e.eventComponent != this)
        return;
    mouseOver = true;
    showValueTooltip();
}

void OrvaneKnob::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    mouseOver = false;
    if (! dragging)
        hideValueTooltip();
}

void OrvaneKnob::mouseDown (const juce::MouseEvent& e)
{
    // Any press off the entry commits it, and the press does nothing else.
    if (valueEditor != nullptr)
    {
        // While the entry is open this also hears presses anywhere in the top-level window.
        auto* clicked = e.eventComponent;
        const auto onEntry = clicked == valueEditor.get()
                          || (clicked != nullptr && valueEditor->isParentOf (clicked));
        if (! onEntry)
            commitValueEditor();
        return;
    }

    // The press whose focus change just committed the entry is recognised by its time and does not
    // start a drag.
    if (e.eventComponent != this || e.mouseDownTime == clickCommitTime)
        return;

    // The keys act on what was clicked last.
    if (isShowing())
        grabKeyboardFocus();
    // A new press ends any wheel gesture still open.
    if (wheelBurst.close())
        endWheelGesture();

    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }

    // Alt-click is taken by many Linux window managers (to move windows), so Ctrl-click
    // does the same.
    if (e.mods.isAltDown() || e.mods.isCtrlDown())
    {
        recallPreviousValue();
        return;
    }

    // The previous value is recorded only on the first drag movement, so a plain click leaves the
    // history alone.
    dragging = true;
    valueAtPress = getValue();
    pressY = e.getPosition().y;
    previousRecorded = false;
    beginGesture();
    showValueTooltip();
}

void OrvaneKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || e.eventComponent != this)
        return;

    const auto shift = e.mods.isShiftDown();
    // Shift links the gains on a gain knob and gives the fine rate on any other.
    const auto linkedMode = shift && linkedParameter != nullptr;
    const auto sensitivity = (shift && linkedParameter == nullptr) ? kFineDragSensitivity : kDragSensitivity;

    if (! previousRecorded)
        recordPreviousValue();

    // Screen y grows downwards, so moving up is positive: over a range of -18 to 18, 50 px up adds
    // 50 × 0.004 × 36 = 7.2 to the value at the press.
    const auto travel = static_cast<double> (pressY - e.getPosition().y);
    const auto newValue = clampAndSnap (valueAtPress + travel * sensitivity * (rangeEnd() - rangeStart()));

    // Pressing or releasing Shift mid-drag starts or ends the linked gesture.
    if (linkedMode)
        beginLinkedGesture();
    else if (linkedGesture)
        endLinkedGesture();

    setValue (newValue);
    // The linked gain follows the snapped value actually set.
    if (linkedGesture)
        moveLinkedParameter (getValue());
}

void OrvaneKnob::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || ! dragging)
        return;

    dragging = false;
    // Committed only if the drag moved, so a click with no motion changes nothing in the history.
    if (previousRecorded && setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (getValue()));
    endGesture();
    endLinkedGesture();
    // The read-out stays while the pointer is still over the knob or a child.
    if (! isMouseOver (true))
    {
        mouseOver = false;
        hideValueTooltip();
    }
    repaint();
}

void OrvaneKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || insideSuppressionWindow())
        return;

    // A double-click while the entry is open refocuses it and selects its text.
    if (valueEditor != nullptr)
    {
        valueEditor->grabKeyboardFocus();
        valueEditor->selectAll();
        return;
    }

    // The first click of the double-click has begun a drag; its gestures end before the entry
    // opens.
    if (dragging)
    {
        dragging = false;
        endGesture();
        endLinkedGesture();
    }
    // An entry opened by the mouse gives the focus away on closing instead of returning it here.
    openedFromKeyboard = false;
    openValueEditor();
}

void OrvaneKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;
    const auto dy = static_cast<double> (wheel.deltaY);
    // Zero and non-finite deltas are ignored.
    if (dy == 0.0 || ! std::isfinite (dy))
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // After a pause, the leftover fraction of a step is dropped.
    if (now - lastWheelTime > kWheelGestureGapMs)
        wheelAccumulator = 0.0;
    // When wheelBurst.notch starts a new burst, the value is recorded for recall and a gesture
    // opens; it stays open until the burst ends in the timer or a press.
    if (wheelBurst.notch (now))
    {
        valueAtPress = getValue();
        recordPreviousValue();
        beginGesture();
    }
    lastWheelTime = now;

    const auto range = rangeEnd() - rangeStart();
    const auto magnitude = std::abs (dy);
    // The step in range fractions grows with the notch size, capped at 0.1: a delta of 0.5 gives
    // 0.5 × (0.019 + 0.02) = 0.0195.
    const auto step = juce::jmin (magnitude * (magnitude * 0.038 + 0.02), 0.1);
    // The parameter's grid, or 1% of the range without one; a zero range leaves nothing to step.
    const auto unit = interval() > 0.0 ? interval() : 0.01 * range;
    if (unit <= 0.0)
        return;
    // Counted in units: over a range of 36 with interval 0.1, 0.0195 adds 7.02 units, so 7 steps
    // (0.7) are taken and 0.02 carries over.
    wheelAccumulator += (dy > 0.0 ? 1.0 : -1.0) * step * range / unit;

    // A sum within rounding error of the next whole step counts as reaching it.
    const auto whole = std::trunc (wheelAccumulator + std::copysign (1.0e-6, wheelAccumulator));
    if (whole == 0.0)
        return;
    wheelAccumulator -= whole;

    const auto oldValue = getValue();
    const auto newValue = clampAndSnap (oldValue + whole * unit);
    const auto linked = e.mods.isShiftDown() && linkedParameter != nullptr;
    if (linked)
        beginLinkedGesture();
    else if (linkedGesture)
        endLinkedGesture();

    setValueInGesture (newValue);
    // Each notch is committed at once, as the burst has no release event.
    if (setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (getValue()));

    if (linked)
        moveLinkedParameter (getValue());
}

void OrvaneKnob::endWheelGesture()
{
    endLinkedGesture();
    // During a drag the own gesture belongs to the drag and stays open.
    if (! dragging)
        endGesture();
}

//==============================================================================
void OrvaneKnob::stepByKey (double normalisedStep, bool toStart, bool toEnd)
{
    const auto now = juce::Time::getMillisecondCounter();
    // A key press after a pause starts a burst, which records the previous value once; each step
    // is still its own host gesture.
    if (now - lastKeyTime > kWheelGestureGapMs)
    {
        valueAtPress = getValue();
        recordPreviousValue();
    }
    lastKeyTime = now;

    const auto current = getValue();
    double target = current;
    if (toStart)
    {
        target = rangeStart();
    }
    else if (toEnd)
    {
        target = rangeEnd();
    }
    else if (ownParameter != nullptr)
    {
        // In normalised steps, so skewed ranges step evenly along the travel; at least one
        // step of the parameter's grid, so a fine step always moves.
        const auto position = static_cast<double> (ownParameter->convertTo0to1 (static_cast<float> (current)));
        target = clampAndSnap (ownParameter->convertFrom0to1 (static_cast<float> (juce::jlimit (0.0, 1.0, position + normalisedStep))));
        // When the normalised step rounds back onto the same grid point, one interval is forced:
        // over 0 to 100 with interval 1, 50 plus 0.001 of travel gives 50.1, snaps to 50, and so
        // becomes 51.
        if (std::abs (target - current) < 0.5 * interval())
            target = clampAndSnap (current + std::copysign (interval(), normalisedStep));
    }
    else
    {
        // Without a parameter the step is a fraction of the linear range.
        target = clampAndSnap (current + normalisedStep * (rangeEnd() - rangeStart()));
    }

    // At a limit nothing is written, but the read-out still shows.
    if (std::abs (target - current) > kCommitTolerance)
    {
        setValueInGesture (target);
        if (setCommittedValue)
            setCommittedValue (knobEntry.parameterId, static_cast<float> (getValue()));
    }
    showValueTooltip();
    readoutHoldUntil = now + kReadoutHoldMs;
}

bool OrvaneKnob::keyPressed (const juce::KeyPress& key)
{
    // While the entry is open its keys are left to it.
    if (valueEditor != nullptr)
        return false;

    const auto code = key.getKeyCode();
    const auto fine = key.getModifiers().isShiftDown();
    const auto arrow = fine ? kFineArrowStep : kArrowStep;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        stepByKey (arrow, false, false);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        stepByKey (-arrow, false, false);
    else if (code == juce::KeyPress::pageUpKey)
        stepByKey (kPageStep, false, false);
    else if (code == juce::KeyPress::pageDownKey)
        stepByKey (-kPageStep, false, false);
    else if (code == juce::KeyPress::homeKey)
        stepByKey (0.0, true, false);
    else if (code == juce::KeyPress::endKey)
        stepByKey (0.0, false, true);
    else if (code == juce::KeyPress::returnKey)
    {
        // An entry opened by Return hands the focus back to the knob on closing.
        openedFromKeyboard = true;
        openValueEditor();
    }
    else
        return false;
    return true;
}

void OrvaneKnob::focusGained (FocusChangeType)
{
    repaint();
}

void OrvaneKnob::focusLost (FocusChangeType)
{
    // Losing the focus drops a read-out held by keys, unless the pointer or a drag still needs it.
    if (readoutHoldUntil != 0 && ! mouseOver && ! dragging)
    {
        readoutHoldUntil = 0;
        hideValueTooltip();
    }
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> OrvaneKnob::createAccessibilityHandler()
{
    // Announced as a slider whose menu action opens the typed entry.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this] { openValueEditor(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<AccessibleValue> (*this) });
}

//==============================================================================
void OrvaneKnob::showContextMenu()
{
    // Item ids start at 1 because a dismissed menu returns 0.
    enum { recallItem = 1, typeItem };
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader (getTitle());
    menu.addItem (recallItem, "Back to previous value");
    menu.addItem (typeItem, "Type a value...");
    // The menu returns later, when the knob may be gone, so the callback checks its pointer first.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<OrvaneKnob> (this)] (int result)
                        {
                            if (safeThis == nullptr)
                                return;
                            if (result == recallItem)
                                safeThis->recallPreviousValue();
                            else if (result == typeItem)
                                safeThis->openValueEditor();
                        });
}

// When the current value differs from the committed one, as after a host change, recall goes to
// the committed value and stores it as previous; otherwise it goes to the stored previous value,
// and does nothing when that equals the current one.
void OrvaneKnob::recallPreviousValue()
{
    const auto current = getValue();
    const auto committed = committedOr (knobEntry.parameterId, current);
    double target = 0.0;

    if (std::abs (committed - current) > kRecallTolerance)
    {
        if (setPreviousValue)
            setPreviousValue (knobEntry.parameterId, static_cast<float> (committed));
        target = committed;
    }
    else
    {
        target = getPreviousValue ? static_cast<double> (getPreviousValue (knobEntry.parameterId)) : current;
        if (std::abs (target - current) <= kRecallTolerance)
            return;
    }

    // A non-finite target falls back to the current value; the result is clamped but not snapped,
    // then committed.
    setValueInGesture (juce::jlimit (rangeStart(), rangeEnd(), std::isfinite (target) ? target : current));
    if (setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (getValue()));
    repaint();
}

//==============================================================================
void OrvaneKnob::showValueTooltip()
{
    auto* parent = readoutParent (*this);
    // With no parent to show in, or inside the suppression window, no read-out is made.
    if (parent == nullptr || insideSuppressionWindow())
        return;

    if (tooltip == nullptr)
        tooltip = std::make_unique<OrvaneValueTooltip>();

    const auto sx = scaleX();
    const auto text = getValueText();
    const auto font = uiFont();
    // The name line is 62% of the value's height, at least 7, in plain style.
    const auto nameFont = font.withHeight (juce::jmax (7.0f, font.getHeight() * kNameHeightRatio)).withStyle (juce::Font::plain);
    const auto padX = juce::jmax (16.0f * sx, 4.0f);
    const auto padY = juce::jmax (8.0f * sx, 2.0f);
    const auto corner = juce::jmax (4.0f * 2.6666667f * sx, 1.5f);

    // Wide enough for the value, the widest sample read-out and the name, plus padding on both
    // sides.
    const auto width = juce::jmax (font.getStringWidthFloat (text), font.getStringWidthFloat (kWidestReadout),
                                   nameFont.getStringWidthFloat (parameterName))
                     + 2.0f * padX;
    const auto height = nameFont.getHeight() + font.getHeight() + 2.0f * padY;
    tooltip->setContent (parameterName, nameFont, text, font, corner);
    tooltip->repaint();

    // The picture's area in the parent's coordinates, so the read-out can be placed under it.
    const auto picture = parent->getLocalArea (this, pictureArea());
    const auto gap = static_cast<float> (juce::roundToInt (juce::jmax (8.0f * sx, 3.0f)));
    const auto allowed = parent->getLocalBounds();

    const auto w = juce::roundToInt (width);
    const auto h = juce::roundToInt (height);
    auto x = juce::roundToInt (picture.getCentreX() - width * 0.5f);
    auto y = juce::roundToInt (picture.getBottom() + gap);
    // Below the picture by default, above it when it would pass the parent's bottom.
    if (y + h > allowed.getBottom())
        y = juce::roundToInt (picture.getY() - height - gap);
    // Kept within the parent horizontally; one wider than the parent sits at its left edge.
    x = juce::jlimit (allowed.getX(), juce::jmax (allowed.getX(), allowed.getRight() - w), x);
    tooltip->setBounds (x, y, w, h);

    // A parent change, such as the knob moving into an editor, moves the read-out over to the new
    // parent and brings it to the front.
    if (tooltip->getParentComponent() == parent)
    {
        tooltip->setVisible (true);
    }
    else
    {
        if (auto* old = tooltip->getParentComponent())
            old->removeChildComponent (tooltip.get());
        parent->addAndMakeVisible (*tooltip);
        tooltip->setAlwaysOnTop (true);
        tooltip->toFront (false);
    }
}

void OrvaneKnob::hideValueTooltip()
{
    if (tooltip == nullptr)
        return;
    // Removed from its parent, so valueChanged sees it as hidden and does not bring it back.
    if (auto* parent = tooltip->getParentComponent())
        parent->removeChildComponent (tooltip.get());
    tooltip->setVisible (false);
}

//==============================================================================
void OrvaneKnob::openValueEditor()
{
    // Only one entry at a time; a second request does nothing.
    if (valueEditor != nullptr)
        return;

    valueAtOpen = getValue();
    // Frequencies start as whole numbers (1234.6 gives "1235"), other values with the entry's
    // decimals, negative counted as zero.
    const auto initialText = knobEntry.isFrequency ? juce::String (juce::roundToInt (valueAtOpen))
                                                   : juce::String (valueAtOpen, juce::jmax (knobEntry.decimals, 0));
    const auto font = uiFont();

    valueEditor = std::make_unique<ValueEntry>();
    auto& entry = *valueEditor;
    entry.setTitle (parameterName);
    // At most 16 characters, from the read-out's letters and signs only.
    entry.setInputRestrictions (16, kEntryCharacters);
    entry.setMultiLine (false);
    entry.setJustification (juce::Justification::centred);
    entry.setBorder ({});
    entry.setIndents (4, 2);
    entry.setWantsKeyboardFocus (true);
    entry.setColour (juce::TextEditor::backgroundColourId, kEntryBackground);
    entry.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    entry.setColour (juce::CaretComponent::caretColourId, juce::Colours::black);
    entry.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    entry.setColour (juce::TextEditor::highlightColourId, juce::Colours::black.withAlpha (0.2f));
    entry.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    entry.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black.withAlpha (0.3f));
    entry.setFont (font);

    const auto width = juce::jmax (font.getStringWidthFloat (kWidestReadout), font.getStringWidthFloat (initialText))
                     + 16.0f;
    const auto height = font.getHeight() + 8.0f;
    // Centred on the knob's bounds.
    entry.setBounds (juce::roundToInt ((static_cast<float> (getWidth()) - width) * 0.5f),
                     juce::roundToInt ((static_cast<float> (getHeight()) - height) * 0.5f),
                     juce::roundToInt (width), juce::roundToInt (height));

    entry.setText (initialText, false);
    entry.selectAll();

    juce::Component::SafePointer<OrvaneKnob> safeThis (this);
    // The entry's callbacks can fire after the knob is gone, so each one checks it first.
    entry.onReturnKey = [safeThis] { if (safeThis != nullptr) safeThis->commitValueEditor(); };
    entry.onEscapeKey = [safeThis] { if (safeThis != nullptr) safeThis->cancelValueEditor(); };
    entry.onLostFocus = [safeThis] (FocusChangeType cause)
    {
        if (safeThis == nullptr || safeThis->valueEditor == nullptr || safeThis->closing)
            return;
        if (cause == focusChangedByMouseClick)
        {
            // The press that took the focus is the click outside: it commits, and the
            // same press must not start a drag on this knob afterwards.
            safeThis->clickCommitTime = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
            safeThis->commitValueEditor();
        }
        else
        {
            safeThis->cancelValueEditor();
        }
    };

    addAndMakeVisible (entry);
    entry.grabKeyboardFocus();
    hideValueTooltip();

    // The whole top-level window is watched, so that a press anywhere off the entry commits it in
    // mouseDown.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
    {
        top->addMouseListener (this, true);
        topLevelWatch = top;
    }
    repaint();
}

void OrvaneKnob::commitValueEditor()
{
    if (closing || valueEditor == nullptr)
        return;

    // The read-out's own forms are understood ("18k", "-3 dB", "4:1", "250ms"); an
    // entry outside the range snaps to its end, and the read-out then shows where.
    const auto text = valueEditor->getText();
    // Text that does not parse closes the entry with no change.
    if (const auto parsed = parseValueText (text, valueUnitFor (knobEntry), rangeStart(), rangeEnd()))
    {
        const auto newValue = juce::jlimit (rangeStart(), rangeEnd(), *parsed);
        // A change of no more than kCommitTolerance writes nothing and records nothing.
        if (std::abs (newValue - valueAtOpen) > kCommitTolerance)
        {
            if (setPreviousValue)
                setPreviousValue (knobEntry.parameterId, static_cast<float> (committedOr (knobEntry.parameterId, valueAtOpen)));
            setValueInGesture (newValue);
            if (setCommittedValue)
                setCommittedValue (knobEntry.parameterId, static_cast<float> (getValue()));
        }
        // The read-out is held after any parsed entry, even an unchanged one, to show the result.
        readoutHoldUntil = juce::Time::getMillisecondCounter() + kReadoutHoldMs;
    }
    closeValueEditor();
}

void OrvaneKnob::cancelValueEditor()
{
    if (closing || valueEditor == nullptr)
        return;
    closeValueEditor();
}

void OrvaneKnob::closeValueEditor()
{
    // Blocks commit and cancel from running again while focus and children change below.
    closing = true;

    // The entry may be running one of its own callbacks: detach it now, delete it later.
    retiredEditor = std::move (valueEditor);
    retiredEditor->onReturnKey = nullptr;
    retiredEditor->onEscapeKey = nullptr;
    retiredEditor->onLostFocus = nullptr;
    stopListeningToTopLevel();
    // The focus goes back to the knob when the entry was opened by Return, and is given away
    // otherwise.
    if (retiredEditor->hasKeyboardFocus (true))
    {
        if (openedFromKeyboard && isShowing())
            grabKeyboardFocus(); // back to the knob the entry was opened from
        else
            retiredEditor->giveAwayKeyboardFocus();
    }
    removeChildComponent (retiredEditor.get());

    juce::Component::SafePointer<OrvaneKnob> safeThis (this);
    // Deleted from the message loop once the current callback has returned.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->retiredEditor.reset();
    });

    closing = false;
    // The read-out comes back if the pointer is over the knob or a hold is running.
    if (mouseOver || isMouseOver (true) || readoutHoldUntil != 0)
        showValueTooltip();
    repaint();
}

void OrvaneKnob::stopListeningToTopLevel()
{
    // The top level may already be gone; the pointer is cleared in either case.
    if (auto* top = topLevelWatch.getComponent())
        top->removeMouseListener (this);
    topLevelWatch = nullptr;
}
} // namespace orvane::gui
