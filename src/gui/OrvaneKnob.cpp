/*
 * A rotary knob drawn from a skin image, whose value lives in a hidden slider attached to a host
 * parameter. Vertical drags, wheel steps, alt-click recall and a double-click text entry all
 * change that slider inside host change gestures. Caller-supplied functions keep a previous and a
 * committed value per parameter id, which alt-click returns to. The input and output gain knobs
 * are paired: with shift, a drag or wheel step moves the other gain by the opposite amount. A
 * value read-out is placed in the top-level component beside the picture while hovering or
 * dragging.
 */
#include "gui/OrvaneKnob.h"

#include "core/SuppressionWindow.h"
#include "gui/ImageResampler.h"
#include "gui/UiFont.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Travel is scaled by the full range: 50 px up on a -18..18 range adds 50 * 0.004 * 36 = 7.2.
constexpr double kDragSensitivity = 0.004;    // of the range per pixel: 250 px span the range
// Used with shift only on knobs without a paired gain.
constexpr double kFineDragSensitivity = 0.0004;
// Wheel events further apart than this start a new wheel gesture. The remainder is dropped and a
// previous value is recorded.
constexpr juce::uint32 kWheelGestureGapMs = 250;
constexpr double kRecallTolerance = 0.0001;
// Recall treats values within the first tolerance as equal. A commit within the second tolerance
// of the value at open changes nothing.
constexpr double kCommitTolerance = 0.000001;
const juce::Colour kEntryBackground (250, 247, 240);
// The read-out and the entry are at least as wide as this text, so their width holds as the digits
// change.
const char* const kWidestReadout = "-18.0 dB";

// Only the two gains are paired. Any other id returns empty, which leaves linkedParameter null and
// turns every linked move off.
juce::String linkedGainId (const juce::String& id)
{
    if (id == "input-gain")
        return "output-gain";
    if (id == "output-gain")
        return "input-gain";
    return {};
}
} // namespace

// The inline value entry. It reports how it lost the focus: a mouse click elsewhere
// commits (the click-outside rule), any other loss cancels.
class OrvaneKnob::ValueEntry : public juce::TextEditor
{
public:
    std::function<void (FocusChangeType)> onLostFocus;

    void focusLost (FocusChangeType cause) override
    {
        // The base class handles the loss first, because the callback may detach this entry from
        // its knob.
        juce::TextEditor::focusLost (cause);
        if (onLostFocus)
            onLostFocus (cause);
    }
};

OrvaneKnob::OrvaneKnob (juce::AudioProcessorValueTreeState& s, const KnobEntry& tableEntry, const SkinElement& e)
    : state (s), knobEntry (tableEntry), element (e)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addChildComponent (slider); // never shown: it only holds the value and talks to the host
    slider.addListener (this);

    // An unknown id leaves ownParameter null and makes no attachment. pointerAngle then uses the
    // slider's own range.
    ownParameter = state.getParameter (knobEntry.parameterId);
    if (ownParameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*ownParameter, slider, nullptr);

    linkedParameterId = linkedGainId (knobEntry.parameterId);
    if (linkedParameterId.isNotEmpty())
        linkedParameter = state.getParameter (linkedParameterId);

    setInterceptsMouseClicks (true, true);
}

OrvaneKnob::~OrvaneKnob()
{
    // Top-level presses stop first. Resetting dragNotification ends the slider's drag gesture
    // while the attachment still exists to pass that to the host.
    stopListeningToTopLevel();
    if (linkedGesture && linkedParameter != nullptr)
        linkedParameter->endChangeGesture();
    dragNotification.reset();
    slider.removeListener (this);
    attachment.reset();
    // The entry is destroyed after this body and may lose focus then. The cleared callback keeps
    // that from reaching this knob.
    if (valueEditor != nullptr)
        valueEditor->onLostFocus = nullptr;
}

// Any of the four may be empty. The matching bookkeeping is then skipped, and committedOr uses its
// fallback.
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
float OrvaneKnob::scaleX() const
{
    const auto span = element.width + 2 * kMarginX;
    // The element plus a margin on each side fills the component: a 200-unit span drawn 100 px
    // wide scales by 0.5. An empty span gives 1.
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
    // The font is 32 skin units, scaled, with a floor of 8 px: at scale 0.5 it is 16 px.
    const auto height = static_cast<float> (juce::jmax (juce::roundToInt (32.0f * scaleX()), 8));
    return juce::Font (uiFontName(), height, juce::Font::bold);
}

float OrvaneKnob::pointerAngle() const
{
    // Through the parameter's normalisation, so skewed ranges turn evenly.
    const auto value = slider.getValue();
    if (ownParameter != nullptr)
        return knobPointerAngle (knobEntry, ownParameter->convertTo0to1 (static_cast<float> (value)));
    const auto span = rangeEnd() - rangeStart();
    // Without a parameter the position is linear in the slider's range. An empty range passes 0.
    return knobPointerAngle (knobEntry, span > 0.0 ? (value - rangeStart()) / span : 0.0);
}

bool OrvaneKnob::hitTest (int x, int y)
{
    // The open entry takes its clicks even where it overhangs the picture.
    if (valueEditor != nullptr && valueEditor->getBounds().contains (x, y))
        return true;
    // A degenerate skin size makes the whole component clickable. Otherwise only the picture is.
    if (element.width + 2 * kMarginX <= 0 || element.height + 2 * kMarginY <= 0)
        return true;
    return pictureArea().contains (static_cast<float> (x), static_cast<float> (y));
}

void OrvaneKnob::paint (juce::Graphics& g)
{
    if (! element.image.isValid())
        return;

    const auto area = pictureArea();
    auto w = static_cast<float> (juce::roundToInt (area.getWidth()));
    auto h = static_cast<float> (juce::roundToInt (area.getHeight()));
    // Drawn sizes under 2 px are treated as 1 px.
    if (w < 2.0f)
        w = 1.0f;
    if (h < 2.0f)
        h = 1.0f;

    // The picture is shrunk to its drawn size once (area-averaged), so turning it
    // resamples at 1:1 and the knurling and pointer stay crisp.
    const auto wi = static_cast<int> (w);
    const auto hi = static_cast<int> (h);
    // The picture is resampled only when the drawn size changes. An image not larger in both
    // directions is used as it is and scaled by the transform.
    if (scaledImage.getWidth() != wi || scaledImage.getHeight() != hi)
        scaledImage = (element.image.getWidth() > wi && element.image.getHeight() > hi)
                          ? resampleImage (element.image, wi, hi)
                          : element.image;
    const auto& picture = scaledImage;

    const auto imageW = static_cast<float> (juce::jmax (picture.getWidth(), 1));
    const auto imageH = static_cast<float> (juce::jmax (picture.getHeight(), 1));
    // The turn is measured from the angle at which the image is drawn.
    const auto turn = juce::degreesToRadians (pointerAngle() - knobEntry.imageAngleDeg);

    // The image is scaled to the drawn size, moved into the area, then rotated around the pivot,
    // given as fractions of the drawn width and height.
    const auto transform = juce::AffineTransform::scale (w / imageW, h / imageH)
                               .translated (area.getX(), area.getY())
                               .rotated (turn, area.getX() + w * element.pivotX, area.getY() + h * element.pivotY);
    g.drawImageTransformed (picture, transform, false);
}

void OrvaneKnob::resized()
{
    slider.setBounds (getLocalBounds());
}

//==============================================================================
double OrvaneKnob::clampAndSnap (double value) const
{
    const auto start = rangeStart();
    const auto end = rangeEnd();
    // A non-finite value falls to the start.
    value = juce::jlimit (start, end, std::isfinite (value) ? value : start);
    const auto interval = slider.getInterval();
    if (interval > 0.0)
        value = juce::jlimit (start, end, start + std::round ((value - start) / interval) * interval);
    return value;
}

void OrvaneKnob::setValueInGesture (double value)
{
    // The host sees one gesture around the change. Synchronous notification keeps the
    // change inside it (an asynchronous one would arrive after the gesture ended).
    if (dragNotification != nullptr)
    {
        // A drag already holds a gesture open, so no nested gesture is made.
        slider.setValue (value, juce::sendNotificationSync);
        return;
    }
    // The scoped notification opens the gesture here and closes it when the function returns.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (value, juce::sendNotificationSync);
}

double OrvaneKnob::committedOr (const juce::String& id, double fallback) const
{
    return getCommittedValue ? static_cast<double> (getCommittedValue (id)) : fallback;
}

void OrvaneKnob::recordPreviousValue()
{
    // Saves the committed value, or the value at press, as the one alt-click returns to. mouseDrag
    // calls this on the first movement only, so a click without a drag leaves the previous value
    // alone.
    if (setPreviousValue)
        setPreviousValue (knobEntry.parameterId, static_cast<float> (committedOr (knobEntry.parameterId, valueAtPress)));
    previousRecorded = true;
}

void OrvaneKnob::beginLinkedGesture()
{
    // One linked gesture at a time; later calls do nothing until it ends.
    if (linkedParameter == nullptr || linkedGesture)
        return;
    linkedGesture = true;
    linkedParameter->beginChangeGesture();
    // Both start values are kept, so the paired gain moves by the difference from here. Its
    // previous value is recorded like the knob's own.
    ownStartValue = slider.getValue();
    linkedStartValue = linkedParameter->convertFrom0to1 (linkedParameter->getValue());
    if (setPreviousValue)
        setPreviousValue (linkedParameterId, static_cast<float> (committedOr (linkedParameterId, linkedStartValue)));
}

void OrvaneKnob::endLinkedGesture()
{
    if (! linkedGesture || linkedParameter == nullptr)
        return;
    linkedGesture = false;
    // The paired gain's final value is committed before its gesture closes.
    if (setCommittedValue)
        setCommittedValue (linkedParameterId, linkedParameter->convertFrom0to1 (linkedParameter->getValue()));
    linkedParameter->endChangeGesture();
}

void OrvaneKnob::moveLinkedParameter (double newOwnValue)
{
    if (! linkedGesture || linkedParameter == nullptr)
        return;
    const auto& range = linkedParameter->getNormalisableRange();
    // The paired gain moves opposite to this one, clamped to its range: this knob going from 0 to
    // +3 takes a paired start of -6 to -9.
    const auto target = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end),
                                      linkedStartValue - (newOwnValue - ownStartValue));
    linkedParameter->setValueNotifyingHost (linkedParameter->convertTo0to1 (static_cast<float> (target)));
}

//==============================================================================
void OrvaneKnob::mouseEnter (const juce::MouseEvent& e)
{
    // Events that the top-level listener passes on from other components are ignored.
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
    // During a drag the read-out stays until the release.
    if (! dragging)
        hideValueTooltip();
}

void OrvaneKnob::mouseDown (const juce::MouseEvent& e)
{
    if (valueEditor != nullptr)
    {
        // While the entry is open this also hears presses anywhere in the top-level window.
        auto* clicked = e.eventComponent;
        const auto onEntry = clicked == valueEditor.get()
                          || (clicked != nullptr && valueEditor->isParentOf (clicked));
        // A press outside the entry commits it and starts no drag.
        if (! onEntry)
            commitValueEditor();
        return;
    }

    // The press whose focus loss already committed the entry carries the stored time and is
    // ignored.
    if (e.eventComponent != this || e.mouseDownTime == clickCommitTime)
        return;

    if (e.mods.isAltDown())
    {
        recallPreviousValue();
        return;
    }

    dragging = true;
    valueAtPress = slider.getValue();
    pressY = e.getPosition().y;
    previousRecorded = false;
    // Opens the host gesture for the whole drag. mouseUp or a double-click releases it.
    dragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (slider);
    showValueTooltip();
}

void OrvaneKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || e.eventComponent != this)
        return;

    const auto shift = e.mods.isShiftDown();
    const auto linkedMode = shift && linkedParameter != nullptr;
    // On the gain knobs shift means a linked move at normal speed. Elsewhere it means fine
    // movement.
    const auto sensitivity = (shift && linkedParameter == nullptr) ? kFineDragSensitivity : kDragSensitivity;

    if (! previousRecorded)
        recordPreviousValue();

    // Travel is measured from the press point, upward positive, and added to the value at press,
    // so earlier events add no rounding error.
    const auto travel = static_cast<double> (pressY - e.getPosition().y);
    const auto newValue = clampAndSnap (valueAtPress + travel * sensitivity * (rangeEnd() - rangeStart()));

    // Pressing or releasing shift mid-drag starts or ends the linked move.
    if (linkedMode)
        beginLinkedGesture();
    else if (linkedGesture)
        endLinkedGesture();

    // The change is sent synchronously, so it arrives inside the open gesture.
    slider.setValue (newValue, juce::sendNotificationSync);
    // The paired gain follows the clamped, snapped value the slider kept.
    if (linkedGesture)
        moveLinkedParameter (slider.getValue());
    repaint();
}

void OrvaneKnob::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || ! dragging)
        return;

    dragging = false;
    // Only a drag that actually moved commits a value.
    if (previousRecorded && setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (slider.getValue()));
    dragNotification.reset();
    endLinkedGesture();
    // The read-out stays if the pointer is still over the knob or its children.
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

    if (valueEditor != nullptr)
    {
        valueEditor->grabKeyboardFocus();
        valueEditor->selectAll();
        return;
    }

    // The first press of the double-click began a drag. Its gestures are closed before the entry
    // opens.
    if (dragging)
    {
        dragging = false;
        dragNotification.reset();
        endLinkedGesture();
    }
    openValueEditor();
}

void OrvaneKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;
    const auto dy = static_cast<double> (wheel.deltaY);
    if (dy == 0.0 || ! std::isfinite (dy))
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction keeps the gap right across a counter wraparound.
    if (now - lastWheelTime > kWheelGestureGapMs)
    {
        wheelAccumulator = 0.0;
        valueAtPress = slider.getValue();
        recordPreviousValue();
    }
    lastWheelTime = now;

    const auto range = rangeEnd() - rangeStart();
    const auto magnitude = std::abs (dy);
    // The step, as a fraction of the range, grows faster than the delta and is capped at a tenth:
    // 0.5 gives 0.0195 and 1.0 gives 0.058.
    const auto step = juce::jmin (magnitude * (magnitude * 0.038 + 0.02), 0.1);
    const auto interval = slider.getInterval();
    // Steps are counted in the slider's interval, or in a hundredth of the range when it has none.
    // An empty range does nothing.
    const auto unit = interval > 0.0 ? interval : 0.01 * range;
    if (unit <= 0.0)
        return;
    // Units build up across events. A range of 36 with interval 0.1 and delta 0.5 adds 0.0195 * 36
    // / 0.1 = 7.02, so 7 units move now and 0.02 carries over.
    wheelAccumulator += (dy > 0.0 ? 1.0 : -1.0) * step * range / unit;

    // A sum within rounding error of the next whole step counts as reaching it.
    const auto whole = std::trunc (wheelAccumulator + std::copysign (1.0e-6, wheelAccumulator));
    if (whole == 0.0)
        return;
    wheelAccumulator -= whole;

    const auto oldValue = slider.getValue();
    const auto newValue = clampAndSnap (oldValue + whole * unit);
    const auto linked = e.mods.isShiftDown() && linkedParameter != nullptr;
    // With shift, a linked gesture is opened and closed around this single event.
    if (linked)
        beginLinkedGesture();

    // Each applied wheel step is its own host gesture and is committed at once.
    setValueInGesture (newValue);
    if (setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (slider.getValue()));

    if (linked)
    {
        moveLinkedParameter (slider.getValue());
        endLinkedGesture();
    }
}

//==============================================================================
void OrvaneKnob::recallPreviousValue()
{
    const auto current = slider.getValue();
    const auto committed = committedOr (knobEntry.parameterId, current);
    double target = 0.0;

    // If the value has moved away from the committed one, alt-click returns to the committed value
    // and saves it as previous. Otherwise it goes to the stored previous value, if that differs.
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

    // A non-finite target falls back to the current value.
    setValueInGesture (juce::jlimit (rangeStart(), rangeEnd(), std::isfinite (target) ? target : current));
    if (setCommittedValue)
        setCommittedValue (knobEntry.parameterId, static_cast<float> (slider.getValue()));
    repaint();
}

void OrvaneKnob::sliderValueChanged (juce::Slider*)
{
    // Refresh a read-out on screen; a hidden one stays hidden (automation must not pop it up).
    if (tooltip != nullptr && tooltip->isVisible() && tooltip->getParentComponent() != nullptr)
        showValueTooltip();
    repaint();
}

//==============================================================================
void OrvaneKnob::showValueTooltip()
{
    auto* top = getTopLevelComponent();
    // The read-out is placed in the top-level component, so it needs one other than this knob.
    if (top == nullptr || top == this || insideSuppressionWindow())
        return;

    if (tooltip == nullptr)
        tooltip = std::make_unique<OrvaneValueTooltip>();

    const auto sx = scaleX();
    const auto text = formatKnobValue (knobEntry, slider.getValue());
    const auto font = uiFont();
    // The padding and the corner follow the skin scale, with floors that keep them visible at
    // small sizes.
    const auto padX = juce::jmax (16.0f * sx, 4.0f);
    const auto padY = juce::jmax (8.0f * sx, 2.0f);
    const auto corner = juce::jmax (4.0f * 2.6666667f * sx, 1.5f);

    const auto width = juce::jmax (font.getStringWidthFloat (text) + 2.0f * padX,
                                   font.getStringWidthFloat (kWidestReadout) + 2.0f * padX);
    const auto height = font.getHeight() + 2.0f * padY;
    tooltip->setContent (text, font, corner);
    tooltip->repaint();

    // Positions are in the top-level's coordinates because the read-out is its child.
    const auto picture = top->getLocalArea (this, pictureArea());
    const auto gap = static_cast<float> (juce::roundToInt (juce::jmax (8.0f * sx, 3.0f)));

    juce::Rectangle<int> allowed = top->getLocalBounds();
    // Inside an editor, placement is limited to the editor's area.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        allowed = top->getLocalArea (editor, editor->getLocalBounds());

    const auto w = juce::roundToInt (width);
    const auto h = juce::roundToInt (height);
    auto x = juce::roundToInt (picture.getCentreX() - width * 0.5f);
    auto y = juce::roundToInt (picture.getBottom() + gap);
    // The read-out goes below the picture, or above it when it would pass the bottom.
    if (y + h > allowed.getBottom())
        y = juce::roundToInt (picture.getY() - height - gap);
    // It is centred, then clamped sideways. The jmax pins a read-out wider than the area to the
    // left edge.
    x = juce::jlimit (allowed.getX(), juce::jmax (allowed.getX(), allowed.getRight() - w), x);
    tooltip->setBounds (x, y, w, h);

    // An attached read-out is only shown. Otherwise it is attached, kept above its siblings and
    // raised.
    if (tooltip->getParentComponent() == top)
    {
        tooltip->setVisible (true);
    }
    else
    {
        top->addAndMakeVisible (*tooltip);
        tooltip->setAlwaysOnTop (true);
        tooltip->toFront (false);
    }
}

void OrvaneKnob::hideValueTooltip()
{
    if (tooltip == nullptr)
        return;
    // Once detached, sliderValueChanged leaves it hidden.
    if (auto* parent = tooltip->getParentComponent())
        parent->removeChildComponent (tooltip.get());
    tooltip->setVisible (false);
}

//==============================================================================
void OrvaneKnob::openValueEditor()
{
    if (valueEditor != nullptr)
        return;

    // Kept so that a commit with an unchanged number changes nothing.
    valueAtOpen = slider.getValue();
    // Frequencies are shown as whole numbers, other values with the knob's decimals; a negative
    // count means none.
    const auto initialText = knobEntry.isFrequency ? juce::String (juce::roundToInt (valueAtOpen))
                                              : juce::String (valueAtOpen, juce::jmax (knobEntry.decimals, 0));
    const auto font = uiFont();

    valueEditor = std::make_unique<ValueEntry>();
    auto& entry = *valueEditor;
    // At most 16 characters: digits, the point and the minus sign.
    entry.setInputRestrictions (16, "0123456789.-");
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
    entry.setBounds (juce::roundToInt ((static_cast<float> (getWidth()) - width) * 0.5f),
                     juce::roundToInt ((static_cast<float> (getHeight()) - height) * 0.5f),
                     juce::roundToInt (width), juce::roundToInt (height));

    entry.setText (initialText, false);
    entry.selectAll();

    // Each callback checks a SafePointer, so a deleted knob is not called.
    juce::Component::SafePointer<OrvaneKnob> safeThis (this);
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
            // Any other focus loss, such as by the tab key, cancels.
            safeThis->cancelValueEditor();
        }
    };

    addAndMakeVisible (entry);
    entry.grabKeyboardFocus();
    hideValueTooltip();

    // Hearing every press in the top-level window lets mouseDown commit the entry on a click
    // anywhere outside it.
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

    const auto text = valueEditor->getText().trim();
    // Text without a digit, or only a sign or a point, closes the entry unchanged.
    const auto unusable = text.isEmpty() || text == "-" || text == "." || text == "-."
                       || ! text.containsAnyOf ("0123456789");
    if (! unusable)
    {
        const auto parsed = text.getDoubleValue();
        if (std::isfinite (parsed))
        {
            const auto newValue = juce::jlimit (rangeStart(), rangeEnd(), parsed);
            if (std::abs (newValue - valueAtOpen) > kCommitTolerance)
            {
                // The old committed value becomes the previous one before the change.
                if (setPreviousValue)
                    setPreviousValue (knobEntry.parameterId, static_cast<float> (committedOr (knobEntry.parameterId, valueAtOpen)));
                setValueInGesture (newValue);
                if (setCommittedValue)
                    setCommittedValue (knobEntry.parameterId, static_cast<float> (slider.getValue()));
            }
        }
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
    // While this flag is set, commit, cancel and the focus callback ignore calls made as the entry
    // is taken down.
    closing = true;

    // The entry may be running one of its own callbacks: detach it now, delete it later.
    retiredEditor = std::move (valueEditor);
    // The callbacks are cleared first, so the focus handover below cannot commit or cancel again.
    retiredEditor->onReturnKey = nullptr;
    retiredEditor->onEscapeKey = nullptr;
    retiredEditor->onLostFocus = nullptr;
    stopListeningToTopLevel();
    if (retiredEditor->hasKeyboardFocus (true))
        retiredEditor->giveAwayKeyboardFocus();
    removeChildComponent (retiredEditor.get());

    juce::Component::SafePointer<OrvaneKnob> safeThis (this);
    // The entry is deleted on a later message-loop turn, after any of its callbacks has returned.
    // A knob deleted meanwhile is skipped.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->retiredEditor.reset();
    });

    closing = false;
    // The read-out comes back if the pointer is over the knob.
    if (mouseOver || isMouseOver (true))
        showValueTooltip();
    repaint();
}

void OrvaneKnob::stopListeningToTopLevel()
{
    // The watched top-level may already be gone, in which case the SafePointer yields null.
    if (auto* top = topLevelWatch.getComponent())
        top->removeMouseListener (this);
    topLevelWatch = nullptr;
}
} // namespace orvane::gui
