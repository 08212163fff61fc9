#include "gui/presetbar/PresetBar.h"

#include "core/DebugLog.h"
#include "gui/FocusRing.h"
#include "gui/UiFont.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace orvane::gui
{
namespace
{
    int r (double v) { return juce::roundToInt (v); }

    // A spacing of the bar's layout: the scaled value, or `floor` when the scaled value
    // drops below `threshold` (so very small scales keep readable gaps).
    int scaledGap (float scale, double units, int threshold, int floor)
    {
        const auto v = r (units * scale);
        return v < threshold ? floor : v;
    }

    const juce::Colour kButtonColour { 0xFF2E3138 };
    const juce::Colour kButtonOnColour { 0xFF3B3F47 };
    const juce::Colour kButtonTextColour { 0xFFD8DBE0 };
    const juce::Colour kOutlineColour { 0xFF505358 };
    const juce::Colour kLabelColour { 0xFFEDEFF2 };
    const juce::Colour kAmber { 0xFFE7B04D };
    const juce::Colour kBlue { 0xFF3C6BA0 };
    const juce::Colour kPillOffColour { 0xFF2E3138 };
    const juce::Colour kDimText { 0xFF7A7D82 };
    const juce::Colour kFailureText { 0xFFE0705A };

    constexpr int kStatusTicks = 120; // how long a save failure stays in the name field (4 s at 30 Hz)
    constexpr int kDeletedRowId = 0x7fff0000; // beyond every list position: never loads anything

    juce::Font uiFont (float height)
    {
        return juce::Font (uiFontName(), height, juce::Font::plain);
    }

    void styleTextButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, kButtonColour);
        button.setColour (juce::TextButton::buttonOnColourId, kButtonOnColour);
        button.setColour (juce::TextButton::textColourOffId, kButtonTextColour);
        button.setColour (juce::TextButton::textColourOnId, kButtonTextColour);
    }

    // Black or white, whichever reads better on the fill.
    juce::Colour textOn (juce::Colour fill)
    {
        const auto luminance = 0.299f * fill.getFloatRed() + 0.587f * fill.getFloatGreen() + 0.114f * fill.getFloatBlue();
        return luminance > 0.55f ? juce::Colours::black : juce::Colours::white;
    }

    void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour outline,
                   juce::Colour textColour, const juce::String& text, bool highlighted)
    {
        const auto body = bounds.reduced (2.0f);
        g.setColour (highlighted ? fill.brighter (0.1f) : fill);
        g.fillRoundedRectangle (body, body.getHeight() * 0.5f);

        const auto edge = bounds.reduced (2.5f);
        g.setColour (outline);
        g.drawRoundedRectangle (edge, body.getHeight() * 0.5f, 1.0f);

        auto fontHeight = r (0.42 * bounds.getHeight());
        if (fontHeight < 10)
            fontHeight = 9;
        g.setColour (textColour);
        g.setFont (uiFont (static_cast<float> (fontHeight)));
        g.drawFittedText (text, bounds.toNearestInt(), juce::Justification::centred, 1);
    }

    struct PillEntry
    {
        const char* parameterId;
        const char* onText;
        const char* offText;
        juce::uint32 onColour;
        juce::uint32 offColour;
        const char* onTitle;
        const char* offTitle;
    };

    const PillEntry kNoisePill { "output-noise-enabled", "NOISE ON", "NOISE OFF", 0xFFE7B04D, 0xFF2E3138,
                                 "Noise on", "Noise off" };
    const PillEntry kLinkPills[] = {
        { "subcomp-link", "SUB COMP", "SUB COMP", 0xFF3C6BA0, 0xFF2E3138, "Sub compressor stereo link on",
          "Sub compressor stereo link off" },
        { "hfcomp-link", "HF COMP", "HF COMP", 0xFF3C6BA0, 0xFF2E3138, "HF compressor stereo link on",
          "HF compressor stereo link off" },
        { "hfsoftclip-link", "HF SOFTCLIP", "HF SOFTCLIP", 0xFF3C6BA0, 0xFF2E3138, "HF soft clipper stereo link on",
          "HF soft clipper stereo link off" },
        { "compressor-link", "COMP", "COMP", 0xFF3C6BA0, 0xFF2E3138, "Main compressor stereo link on",
          "Main compressor stereo link off" },
    };
    const PillEntry kMainsPill { "output-mains-60hz", "MAINS: 60HZ", "MAINS: 50HZ", 0xFFE7B04D, 0xFF3C6BA0,
                                 "Mains 60 Hz", "Mains 50 Hz" };

    // Sets a parameter as one complete gesture, as a host expects from a click.
    void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    juce::String compareSlotName (int slot) { return slot == 0 ? "A" : "B"; }

    const juce::uint32 kTerminationColours[] = { 0xFFE7B04D, 0xFF3C6BA0, 0xFF2E3138 };
} // namespace

//==============================================================================
PresetBar::NamePanel::NamePanel (PresetBar& owner) : bar (owner)
{
    setComponentID ("name");
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
    setHelpText ("Click or press Return for the preset menu; double-click or press F2 to rename");
}

bool PresetBar::NamePanel::keyPressed (const juce::KeyPress& key)
{
    if (bar.renaming)
        return false;
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey || key == juce::KeyPress::downKey)
    {
        bar.statusMessage.clear();
        bar.showPresetPopup();
        return true;
    }
    if (key == juce::KeyPress::F2Key)
    {
        bar.beginInlineRename();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> PresetBar::NamePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [this] { bar.showPresetPopup(); })
            .addAction (juce::AccessibilityActionType::showMenu, [this] { bar.showPresetPopup(); }));
}

void PresetBar::NamePanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (isMouseOver (true) ? 0xFF35383E : 0xFF2A2D32));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);

    if (bar.renaming)
        return;

    const auto failed = bar.statusMessage.isNotEmpty();
    const auto modified = bar.session.isPresetModified();
    g.setColour (failed ? kFailureText : juce::Colour (modified ? 0xFFD8AA48 : 0xFFEDEFF2));
    g.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * bar.scale)))));
    g.drawFittedText (failed ? bar.statusMessage : bar.displayedPresetName(), getLocalBounds().reduced (8, 0),
                      juce::Justification::centredLeft, 1);
    FocusRing::drawIfFocused (g, *this);
}

void PresetBar::NamePanel::mouseDown (const juce::MouseEvent&)
{
    // Remember what this press finds before anything reacts to it: a press that ends
    // store mode, or that lands while the menu is open (and so closes it), must not
    // open the menu again on release.
    pressedInStoreMode = bar.storeMode;
    pressedWithMenuOpen = bar.popupOpen;
}

void PresetBar::NamePanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() != 1 || bar.renaming)
        return;

    if (pressedInStoreMode || bar.storeMode)
    {
        bar.exitStoreMode();
        return;
    }

    if (pressedWithMenuOpen)
        return;

    bar.statusMessage.clear();
    bar.showPresetPopup();
}

void PresetBar::NamePanel::mouseDoubleClick (const juce::MouseEvent&)
{
    bar.beginInlineRename();
}

//==============================================================================
PresetBar::HeartButton::HeartButton (PresetBar& owner) : juce::Button ("Heart"), bar (owner)
{
    setComponentID ("heart");
}

void PresetBar::HeartButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (kButtonColour);
    g.fillRoundedRectangle (box, 3.0f);
    if (highlighted || down)
    {
        g.setColour (kButtonOnColour);
        g.fillRoundedRectangle (box, 3.0f);
    }
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const auto hw = juce::jmax (static_cast<float> (getWidth()) - 14.0f, 0.0f);
    const auto hh = juce::jmax (static_cast<float> (getHeight()) - 14.0f, 0.0f);
    const auto l = 7.0f + hw * 0.5f;
    const auto top = 7.0f;

    juce::Path heart;
    heart.startNewSubPath (l, top + 0.92f * hh);
    heart.cubicTo (l - 0.672f * hw, top + 0.6f * hh, l - 0.588f * hw, top - 0.1f * hh, l, top + 0.35f * hh);
    heart.cubicTo (l + 0.588f * hw, top - 0.1f * hh, l + 0.672f * hw, top + 0.6f * hh, l, top + 0.92f * hh);
    heart.closeSubPath();

    if (bar.storeMode)
    {
        g.setColour (kAmber);
        g.fillPath (heart);
        g.setColour (kAmber.darker (0.3f));
        g.strokePath (heart, juce::PathStrokeType (1.4f));
    }
    else
    {
        g.setColour (juce::Colour (0xFF9B9EA3));
        g.strokePath (heart, juce::PathStrokeType (1.6f));
    }
    FocusRing::drawIfFocused (g, *this);
}

//==============================================================================
PresetBar::SlotButton::SlotButton (PresetBar& owner, int slotNumber)
    : juce::Button (juce::String (slotNumber)), bar (owner), slot (slotNumber)
{
    setComponentID ("slot" + juce::String (slotNumber));
}

void PresetBar::SlotButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto view = bar.session.getFavouriteSlot (slot);

    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    auto fill = juce::Colour (view.occupied ? 0xFF33383F : 0xFF23252A);
    if (highlighted || down)
        fill = fill.brighter (0.1f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);

    const auto edge = getLocalBounds().toFloat().reduced (2.5f);
    if (bar.storeMode)
    {
        const auto alpha = 0.625 + 0.275 * std::sin (juce::MathConstants<double>::twoPi * bar.pulsePhase);
        g.setColour (kAmber.withAlpha (static_cast<float> (alpha)));
        g.drawRoundedRectangle (edge, 3.0f, 2.0f);
    }
    else
    {
        g.setColour (kOutlineColour);
        g.drawRoundedRectangle (edge, 3.0f, 1.0f);
    }

    auto fontHeight = r (0.55 * getHeight());
    if (fontHeight < 10)
        fontHeight = 9;
    g.setColour (juce::Colour (view.occupied ? 0xFFD8DBE0 : 0xFF7A7D82));
    g.setFont (uiFont (static_cast<float> (fontHeight)));
    g.drawFittedText (juce::String (slot), getLocalBounds(), juce::Justification::centred, 1);
    FocusRing::drawIfFocused (g, *this);
}

void PresetBar::SlotButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        bar.showSlotMenu (slot);
        return;
    }
    juce::Button::mouseDown (e);
}

void PresetBar::SlotButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    juce::Button::mouseUp (e);
}

bool PresetBar::SlotButton::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey
        || key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        bar.showSlotMenu (slot);
        return true;
    }
    return juce::Button::keyPressed (key);
}

//==============================================================================
PresetBar::PillToggle::PillToggle (juce::RangedAudioParameter* p, const juce::String& on, const juce::String& off,
                                   juce::Colour onC, juce::Colour offC, bool two, const juce::String& onT,
                                   const juce::String& offT)
    : juce::Button (on), parameter (p), onText (on), offText (off), onColour (onC), offColour (offC), twoColour (two),
      onTitle (onT), offTitle (offT)
{
    // Toggleable for screen readers; the click sets the parameter, not the button.
    setToggleable (true);
    refresh();
}

void PresetBar::PillToggle::clicked()
{
    if (parameter == nullptr)
        return;
    const auto on = ! getToggleState();
    setAsGesture (*parameter, on ? 1.0f : 0.0f);
    refresh();
}

void PresetBar::PillToggle::refresh()
{
    const auto on = parameter != nullptr && parameter->getValue() >= 0.5f;
    if (on != getToggleState())
        setToggleState (on, juce::dontSendNotification);
    PresetBar::setTitleAndTooltip (*this, titleFor (on));
}

void PresetBar::PillToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    juce::Colour fill, outline, ink;

    if (twoColour)
    {
        const auto colour = on ? onColour : offColour;
        fill = colour.withMultipliedAlpha (0.85f);
        outline = colour;
        ink = textOn (fill);
    }
    else if (on)
    {
        fill = onColour.withMultipliedAlpha (0.85f);
        outline = onColour;
        ink = textOn (fill);
    }
    else
    {
        fill = kPillOffColour;
        outline = kOutlineColour;
        ink = kDimText;
    }

    drawPill (g, getLocalBounds().toFloat(), fill, outline, ink, on ? onText : offText, highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}

//==============================================================================
PresetBar::ChoicePill::ChoicePill (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    : juce::Button ("OHM")
{
    setComponentID (id);
    parameter = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
    refresh();
}

int PresetBar::ChoicePill::getChoiceIndex() const noexcept
{
    return parameter != nullptr ? parameter->getIndex() : 0;
}

void PresetBar::ChoicePill::refresh()
{
    const auto index = getChoiceIndex();
    if (index == shownIndex)
        return;
    shownIndex = index;
    juce::String choice;
    if (parameter != nullptr && juce::isPositiveAndBelow (index, parameter->choices.size()))
        choice = parameter->choices[index];
    PresetBar::setTitleAndTooltip (*this, "Output termination " + (choice == "OPEN" ? juce::String ("open")
                                                                                      : choice + " ohm"));
    repaint();
}

void PresetBar::ChoicePill::clicked()
{
    if (parameter == nullptr || parameter->choices.size() < 2)
        return;
    const auto count = parameter->choices.size();
    const auto next = (juce::jlimit (0, count - 1, getChoiceIndex()) + 1) % count;
    setAsGesture (*parameter, parameter->convertTo0to1 (static_cast<float> (next)));
    refresh();
}

void PresetBar::ChoicePill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto index = getChoiceIndex();
    const auto inRange = index >= 0 && index < static_cast<int> (std::size (kTerminationColours));
    const auto colour = juce::Colour (inRange ? kTerminationColours[index] : 0xFFE7B04D);

    juce::String choiceName;
    if (parameter != nullptr && index >= 0 && index < parameter->choices.size())
        choiceName = parameter->choices[index];

    if (colour == kPillOffColour)
        drawPill (g, getLocalBounds().toFloat(), kPillOffColour, kOutlineColour, kDimText, "OHM: " + choiceName,
                  highlighted || down);
    else
        drawPill (g, getLocalBounds().toFloat(), colour.withMultipliedAlpha (0.85f), colour,
                  textOn (colour.withMultipliedAlpha (0.85f)), "OHM: " + choiceName, highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}

//==============================================================================
juce::Font PresetBar::TextButtonLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto height = r (0.5 * buttonHeight);
    if (height < 10)
        height = 9;
    return uiFont (static_cast<float> (juce::jmin (height, 16)));
}

void PresetBar::TextButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (3, 0), juce::Justification::centred, 1, 0.75f);
    FocusRing::drawIfFocused (g, button);
}

//==============================================================================
PresetBar::LinkMenuPill::LinkMenuPill (PresetBar& owner) : juce::Button ("LINK"), bar (owner)
{
    setComponentID ("linkMenu");
}

int PresetBar::LinkMenuPill::linksOn() const
{
    int on = 0;
    for (const auto& pill : bar.linkPills)
        if (pill != nullptr && pill->getToggleState())
            ++on;
    return on;
}

void PresetBar::LinkMenuPill::refresh()
{
    const auto on = linksOn();
    if (on == shownCount)
        return;
    shownCount = on;
    PresetBar::setTitleAndTooltip (*this, "Stereo links: " + juce::String (on) + " of 4 on");
    repaint();
}

void PresetBar::LinkMenuPill::clicked()
{
    bar.showLinkMenu();
}

void PresetBar::LinkMenuPill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = linksOn();
    const auto label = "LINK " + juce::String (on) + "/4";
    if (on == 0)
        drawPill (g, getLocalBounds().toFloat(), kPillOffColour, kOutlineColour, kDimText, label, highlighted || down);
    else
        drawPill (g, getLocalBounds().toFloat(), kBlue.withMultipliedAlpha (0.85f), kBlue,
                  textOn (kBlue.withMultipliedAlpha (0.85f)), label, highlighted || down);
    FocusRing::drawIfFocused (g, *this);
}

//==============================================================================
PresetBar::GlyphButton::GlyphButton (const juce::String& componentId, Glyph g, const juce::String& t)
    : juce::Button (t.isNotEmpty() ? t : componentId), glyph (g), text (t)
{
    setComponentID (componentId);
}

void PresetBar::GlyphButton::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;
    lit = shouldBeLit;
    repaint();
}

void PresetBar::GlyphButton::setCopyDirection (bool aToB)
{
    if (copyAToB == aToB)
        return;
    copyAToB = aToB;
    repaint();
}

void PresetBar::GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    auto fill = lit ? kAmber.withMultipliedAlpha (0.85f) : kButtonColour;
    if ((highlighted || down) && isEnabled())
        fill = lit ? fill.brighter (0.1f) : kButtonOnColour;
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (lit ? kAmber : kOutlineColour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const auto ink = ! isEnabled() ? kDimText.withAlpha (0.6f) : lit ? textOn (fill) : kButtonTextColour;
    g.setColour (ink);

    const auto side = juce::jmin (box.getWidth(), box.getHeight());
    auto fontHeight = r (0.55 * getHeight());
    if (fontHeight < 10)
        fontHeight = 9;

    if (glyph == Glyph::text)
    {
        g.setFont (uiFont (static_cast<float> (fontHeight)));
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
    }
    else if (glyph == Glyph::copy)
    {
        // "A>B" with a drawn arrow between the letters.
        const auto letters = copyAToB ? std::pair<const char*, const char*> ("A", "B") : std::pair<const char*, const char*> ("B", "A");
        auto area = box.reduced (2.0f, 0.0f);
        const auto third = area.getWidth() / 3.0f;
        g.setFont (uiFont (static_cast<float> (juce::jmax (8, fontHeight - 1))));
        g.drawText (letters.first, area.removeFromLeft (third), juce::Justification::centred, false);
        const auto arrowArea = area.removeFromLeft (third).reduced (0.0f, area.getHeight() * 0.3f);
        g.drawText (letters.second, area, juce::Justification::centred, false);
        juce::Path arrow;
        arrow.addArrow ({ arrowArea.getX(), arrowArea.getCentreY(), arrowArea.getRight(), arrowArea.getCentreY() }, 1.2f,
                        juce::jmax (3.0f, arrowArea.getHeight() * 0.8f), juce::jmax (2.0f, arrowArea.getWidth() * 0.4f));
        g.fillPath (arrow);
    }
    else
    {
        // A curved arrow turning back (undo) or forward (redo).
        const auto glyphArea = box.withSizeKeepingCentre (side, side).reduced (side * 0.22f);
        const auto mirrored = glyph == Glyph::redo;
        juce::Path curve;
        const auto cx = glyphArea.getCentreX(), cy = glyphArea.getCentreY() + glyphArea.getHeight() * 0.1f;
        const auto radius = glyphArea.getWidth() * 0.42f;
        curve.addCentredArc (cx, cy, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi * 1.1f,
                             juce::MathConstants<float>::halfPi * 0.9f, true);
        const auto stroke = juce::jmax (1.2f, side * 0.09f);
        // The head at the arc's start, pointing down and back.
        const auto start = curve.getPointAlongPath (0.0f);
        const auto head = juce::jmax (2.5f, side * 0.2f);
        juce::Path tip;
        tip.addTriangle (start.x - head, start.y - head * 0.2f, start.x + head, start.y - head * 0.2f, start.x, start.y + head);
        if (mirrored)
        {
            const auto flip = juce::AffineTransform::scale (-1.0f, 1.0f, cx, cy);
            curve.applyTransform (flip);
            tip.applyTransform (flip);
        }
        g.strokePath (curve, juce::PathStrokeType (stroke));
        g.fillPath (tip);
    }
    FocusRing::drawIfFocused (g, *this);
}

//==============================================================================
PresetBar::UserPresetItem::UserPresetItem (PresetBar& owner, const juce::String& name, const juce::File& f, float s)
    : juce::PopupMenu::CustomComponent (false), bar (&owner), presetName (name), file (f), scale (s)
{
}

void PresetBar::UserPresetItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = juce::jmax (r (260.0 * scale), 1);
    idealHeight = juce::jmax (r (24.0 * scale), 1);
}

juce::Rectangle<int> PresetBar::UserPresetItem::getDeleteArea() const
{
    const auto margin = juce::jmax (r (10.0 * scale), 1);
    auto row = getLocalBounds();
    row.removeFromLeft (juce::jmin (margin, row.getWidth()));
    row.removeFromLeft (juce::jmin (juce::jmax (r (14.0 * scale), 1), row.getWidth()));
    return row.removeFromRight (juce::jmin (juce::jmax (r (22.0 * scale), 1), row.getWidth()));
}

void PresetBar::UserPresetItem::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    if (isItemHighlighted())
    {
        g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (getLocalBounds());
    }
    const auto textColour = lf.findColour (isItemHighlighted() ? juce::PopupMenu::highlightedTextColourId
                                                               : juce::PopupMenu::textColourId);

    const auto margin = juce::jmax (r (10.0 * scale), 1);
    auto row = getLocalBounds();
    row.removeFromLeft (juce::jmin (margin, row.getWidth()));
    const auto tick = row.removeFromLeft (juce::jmin (juce::jmax (r (14.0 * scale), 1), row.getWidth()));
    const auto deleteArea = getDeleteArea();
    row.setRight (deleteArea.getX());

    g.setColour (textColour);
    if (const auto* menuItem = getItem(); menuItem != nullptr && menuItem->isTicked)
    {
        const auto x = static_cast<float> (tick.getX());
        const auto cy = static_cast<float> (tick.getCentreY());
        juce::Path check;
        check.startNewSubPath (x + 2.0f, cy);
        check.lineTo (x + 6.0f, cy + 4.0f);
        check.lineTo (x + 12.0f, cy - 4.0f);
        g.strokePath (check, juce::PathStrokeType (juce::jmax (1.6f * scale, 1.0f)));
    }

    g.setFont (uiFont (static_cast<float> (juce::jmax (r (13.0 * scale), 10))));
    g.drawFittedText (presetName, row.withTrimmedRight (2), juce::Justification::centredLeft, 1);

    // The cross, in a square centred in the delete area.
    auto inset = juce::jmax (r (3.0 * scale), 1);
    if (inset < 3)
        inset = juce::jmax (inset, 2);
    const auto side = juce::jmin (deleteArea.getWidth(), deleteArea.getHeight());
    const auto cross = deleteArea.withSizeKeepingCentre (side, side).reduced (inset).toFloat();
    g.setColour (juce::Colour (pointerOverDelete ? 0xFFD8DBE0 : 0xFF8A8C90));
    const auto thickness = juce::jmax (1.4f * scale, 1.0f);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, thickness);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, thickness);
}

void PresetBar::UserPresetItem::mouseMove (const juce::MouseEvent& e)
{
    const auto over = getDeleteArea().contains (e.getPosition());
    if (over != pointerOverDelete)
    {
        pointerOverDelete = over;
        repaint();
    }
}

void PresetBar::UserPresetItem::mouseExit (const juce::MouseEvent&)
{
    if (pointerOverDelete)
    {
        pointerOverDelete = false;
        repaint();
    }
}

void PresetBar::UserPresetItem::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()))
        releasedAt (e.getPosition());
}

void PresetBar::UserPresetItem::releasedAt (juce::Point<int> position)
{
    const auto deleteArea = getDeleteArea();
    if (deleteArea.contains (position))
    {
        if (bar != nullptr)
            bar->showDeleteConfirmation (file, localAreaToGlobal (deleteArea));
        return;
    }
    triggerMenuItem();
}

//==============================================================================
PresetBar::DeleteConfirmPopup::DeleteConfirmPopup (const juce::File& f, float scale) : file (f)
{
    message.setText ("Remove this user preset?", juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, kLabelColour);
    message.setJustificationType (juce::Justification::centredLeft);
    message.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * scale)))));
    message.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (message);

    for (auto* button : { &yesButton, &noButton })
    {
        styleTextButton (*button);
        addAndMakeVisible (*button);
    }
    yesButton.onClick = [this] { if (onYes) onYes(); };
    noButton.onClick = [this] { if (onNo) onNo(); };
    yesButton.setTitle ("Yes, remove the preset");
    noButton.setTitle ("No, keep the preset");
    setTitle ("Remove this user preset?");
    setWantsKeyboardFocus (true);
}

//==============================================================================
PresetBar::DeletedPresetItem::DeletedPresetItem (const juce::String& name, float s)
    : juce::PopupMenu::CustomComponent (false), presetName (name), scale (s)
{
}

void PresetBar::DeletedPresetItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = juce::jmax (r (260.0 * scale), 1);
    idealHeight = juce::jmax (r (24.0 * scale), 1);
}

void PresetBar::DeletedPresetItem::paint (juce::Graphics& g)
{
    const auto margin = juce::jmax (r (10.0 * scale), 1);
    const auto tick = juce::jmax (r (14.0 * scale), 1);
    auto text = getLocalBounds().withTrimmedLeft (margin + tick).withTrimmedRight (margin);
    g.setColour (findColour (juce::PopupMenu::textColourId).withMultipliedAlpha (0.4f));
    g.setFont (uiFont (static_cast<float> (juce::jmax (r (13.0 * scale), 10))));
    const auto label = presetName + " (deleted)";
    g.drawFittedText (label, text, juce::Justification::centredLeft, 1);
    const auto width = juce::jmin (static_cast<float> (text.getWidth()), g.getCurrentFont().getStringWidthFloat (label));
    g.drawHorizontalLine (text.getCentreY(), static_cast<float> (text.getX()), static_cast<float> (text.getX()) + width);
}

//==============================================================================
bool PresetBar::DeleteConfirmPopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onNo)
            onNo();
        return true;
    }
    return false;
}

void PresetBar::DeleteConfirmPopup::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xFF23252A));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (kOutlineColour);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

void PresetBar::DeleteConfirmPopup::resized()
{
    const auto h = getHeight();
    const auto w = getWidth();
    const auto innerHeight = juce::jmax (h - 16, 0);
    const auto buttonHeight = juce::jmin (innerHeight, 28);
    const auto buttonTop = 8 + innerHeight - buttonHeight;
    const auto innerWidth = juce::jmax (w - 20, 0);

    const auto yesWidth = juce::jmin (innerWidth, 60);
    const auto yesX = 10 + innerWidth - yesWidth;
    yesButton.setBounds (yesX, buttonTop, yesWidth, buttonHeight);

    const auto spare = innerWidth - yesWidth;
    const auto gap = juce::jmin (6, spare);
    const auto noWidth = juce::jmax (0, juce::jmin (spare - gap, 60));
    noButton.setBounds (yesX - gap - noWidth, buttonTop, noWidth, buttonHeight);

    message.setBounds (10, 8, innerWidth, juce::jmax (0, innerHeight - buttonHeight));
}

//==============================================================================
PresetBar::PresetBar (juce::AudioProcessorValueTreeState& s, SoundSwitcher& switcher, PresetBarHooks h)
    : state (s), sounds (switcher), session (switcher.getSession()), hooks (std::move (h)), history (s.processor), terminationPill (s, "output-termination"),
      catalogue (presets::userPresetFolder()), userFolder (presets::userPresetFolder())
{
    setTitle ("Preset bar");
    setFocusContainerType (FocusContainerType::focusContainer);
    addAndMakeVisible (namePanel);

    saveButton.setComponentID ("save");
    saveAsButton.setComponentID ("saveAs");
    loadButton.setComponentID ("load");
    for (auto* button : { &saveButton, &saveAsButton, &loadButton })
    {
        styleTextButton (*button);
        button->setLookAndFeel (&textButtonLook);
        addAndMakeVisible (*button);
    }
    saveButton.onClick = [this] { handleSavePressed(); };
    saveAsButton.onClick = [this] { handleSaveAsPressed(); };
    loadButton.onClick = [this] { handleLoadPressed(); };
    setTitleAndTooltip (saveButton, "Save preset");
    setTitleAndTooltip (saveAsButton, "Save preset as");
    setTitleAndTooltip (loadButton, "Load preset from file");

    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    compareAButton.onClick = [this] { selectCompareSlot (0); };
    compareBButton.onClick = [this] { selectCompareSlot (1); };
    compareCopyButton.onClick = [this] { copyToOtherCompareSlot(); };
    for (auto* button : { &undoButton, &redoButton, &compareAButton, &compareBButton, &compareCopyButton })
        addAndMakeVisible (*button);

    heartButton.onClick = [this]
    {
        if (storeMode)
            exitStoreMode();
        else
            enterStoreMode();
    };
    addAndMakeVisible (heartButton);

    for (int i = 0; i < 5; ++i)
    {
        const auto slot = i + 1;
        slotButtons[static_cast<size_t> (i)] = std::make_unique<SlotButton> (*this, slot);
        auto& button = *slotButtons[static_cast<size_t> (i)];
        button.onClick = [this, slot]
        {
            if (storeMode)
            {
                storeFavourite (slot);
                exitStoreMode();
            }
            else
            {
                loadFavourite (slot);
            }
        };
        addAndMakeVisible (button);
    }

    const auto makePill = [this] (const PillEntry& entry, bool twoColour, std::unique_ptr<PillToggle>& pill)
    {
        pill = std::make_unique<PillToggle> (state.getParameter (entry.parameterId), entry.onText, entry.offText,
                                             juce::Colour (entry.onColour), juce::Colour (entry.offColour), twoColour,
                                             entry.onTitle, entry.offTitle);
        pill->setComponentID (entry.parameterId);
        addAndMakeVisible (*pill);
    };

    makePill (kNoisePill, false, noisePill);
    for (size_t i = 0; i < linkPills.size(); ++i)
        makePill (kLinkPills[i], false, linkPills[i]);
    makePill (kMainsPill, true, mainsPill);
    addAndMakeVisible (terminationPill);
    addChildComponent (linkMenuPill);

    linkLabel.setComponentID ("linkLabel");
    linkLabel.setColour (juce::Label::textColourId, kLabelColour);
    linkLabel.setJustificationType (juce::Justification::centredRight);
    linkLabel.setInterceptsMouseClicks (false, false);
    linkLabel.setAccessible (false);
    addAndMakeVisible (linkLabel);

    if (hooks.watchChangeGestures)
        hooks.watchChangeGestures ([safeThis = juce::Component::SafePointer<PresetBar> (this)] (int index, bool starting)
        {
            if (safeThis != nullptr)
                safeThis->history.gestureChanged (index, starting);
        });

    // The listener's oversampling choice never makes a preset modified.
    const auto& parameters = state.processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            ranged != nullptr && ranged->getParameterID() == "output-oversampling")
            oversamplingIndex = i;

    shownModified = session.isPresetModified();
    restoreRevision = session.getStateRestoreRevision();
    refreshControlStates();
    setInterceptsMouseClicks (true, true);
    startTimerHz (30);
}

PresetBar::~PresetBar()
{
    stopTimer();
    if (hooks.watchChangeGestures)
        hooks.watchChangeGestures ({});
    if (listenedTopLevel != nullptr)
        listenedTopLevel->removeMouseListener (this);
    if (shortcutTopLevel != nullptr)
        shortcutTopLevel->removeKeyListener (&shortcutKeys);

    // The dialogs and menus outlive nothing of ours: their callbacks hold safe pointers,
    // and the windows themselves are closed here.
    if (saveAsWindow != nullptr)
        saveAsWindow->exitModalState (0);
    if (replaceWindow != nullptr)
        replaceWindow->exitModalState (0);
    if (deleteConfirmation != nullptr)
    {
        deleteConfirmation->exitModalState (0);
        deleteConfirmation.reset();
    }
    renameEditor.reset();
    fileChooser.reset();
}

void PresetBar::setUserPresetFolder (const juce::File& folder)
{
    userFolder = folder;
    catalogue.setFolder (folder);
}

void PresetBar::setTitleAndTooltip (juce::Component& component, const juce::String& title)
{
    if (component.getTitle() != title)
        component.setTitle (title);
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (&component))
        if (tooltipClient->getTooltip() != title)
            tooltipClient->setTooltip (title);
}

//==============================================================================
void PresetBar::setScale (float newScale)
{
    newScale = juce::jlimit (0.6f, 2.4f, newScale);
    if (std::abs (newScale - scale) < 0.005f)
        return;
    scale = newScale;
    resized();
    repaint();
}

juce::String PresetBar::displayedPresetName() const
{
    auto name = session.getLastPresetName();
    if (name.isEmpty())
        name = "Default";
    if (session.isPresetModified())
        name << " *";
    return name;
}

//==============================================================================
void PresetBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xDC1A1C1F));
    g.fillRoundedRectangle (area, 4.0f);

    const auto edge = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                                              juce::jmax (area.getHeight() - 1.0f, 0.0f));
    g.setColour (juce::Colour (0xFF3A3D42));
    g.drawRoundedRectangle (edge, 4.0f, 1.0f);
}

void PresetBar::resized()
{
    const auto s = scale;
    const auto margin = scaledGap (s, 4, 5, 4);
    const auto smallGap = scaledGap (s, 2, 3, 2);
    const auto wideGap = scaledGap (s, 8, 5, 4);
    const auto extraGap = scaledGap (s, 14, 9, 8);
    const auto nameGap = scaledGap (s, 6, 5, 4);

    const auto c = juce::jmax (getHeight() - 2 * margin, 0);
    const auto nameWidth = juce::jmax (6 * c, r (160.0 * s));
    const auto saveWidth = juce::jmax (c, r (52.0 * s));
    const auto saveAsWidth = juce::jmax (c, r (60.0 * s));
    const auto copyWidth = juce::jmax (c, r (44.0 * s));
    const auto labelWidth = juce::jmax (2 * c, r (64.0 * s));
    const auto linkWidth = juce::jmax (c, r (72.0 * s));
    const auto wideWidth = juce::jmax (c, r (92.0 * s));
    const auto noiseWidth = juce::jmax (c, r (80.0 * s));
    const auto terminationWidth = juce::jmax (c, r (84.0 * s));
    const auto foldedLinkWidth = juce::jmax (c, r (64.0 * s));
    // The name field gives up width down to this before the link pills fold or anything
    // else is squeezed.
    const auto nameMinimum = juce::jmin (nameWidth, juce::jmax (4 * c, r (96.0 * s)));

    struct Placement
    {
        juce::Component* component;
        int width;
        int gapBefore;
    };

    const auto buildRow = [&] (bool folded)
    {
        std::vector<Placement> row {
            { &namePanel, nameWidth, 0 },
            { &saveButton, saveWidth, nameGap },
            { &saveAsButton, saveAsWidth, smallGap },
            { &loadButton, saveWidth, smallGap },
            { &undoButton, c, wideGap },
            { &redoButton, c, smallGap },
            { &compareAButton, c, wideGap },
            { &compareBButton, c, smallGap },
            { &compareCopyButton, copyWidth, smallGap },
            { &heartButton, c, wideGap },
        };
        for (size_t i = 0; i < slotButtons.size(); ++i)
            row.push_back ({ slotButtons[i].get(), c, smallGap });
        if (folded)
        {
            row.push_back ({ &linkMenuPill, foldedLinkWidth, wideGap });
        }
        else
        {
            row.push_back ({ &linkLabel, labelWidth, wideGap });
            row.push_back ({ linkPills[0].get(), linkWidth, smallGap });
            row.push_back ({ linkPills[1].get(), linkWidth, smallGap });
            row.push_back ({ linkPills[2].get(), wideWidth, smallGap });
            row.push_back ({ linkPills[3].get(), linkWidth, smallGap });
        }
        row.push_back ({ noisePill.get(), noiseWidth, extraGap });
        row.push_back ({ mainsPill.get(), wideWidth, extraGap });
        row.push_back ({ &terminationPill, terminationWidth, smallGap });
        return row;
    };

    const auto widthOf = [] (const std::vector<Placement>& row)
    {
        return std::accumulate (row.begin(), row.end(), 0, [] (int sum, const Placement& p) { return sum + p.gapBefore + p.width; });
    };

    const auto available = juce::jmax (getWidth() - 2 * margin, 0);
    linkFolded = widthOf (buildRow (false)) - (nameWidth - nameMinimum) > available;
    auto row = buildRow (linkFolded);
    auto rowWidth = widthOf (row);

    if (rowWidth > available)
    {
        // Still too wide: the name field gives up width first ...
        const auto fromName = juce::jmin (rowWidth - available, nameWidth - nameMinimum);
        row.front().width -= fromName;
        rowWidth -= fromName;
    }
    if (rowWidth > available && rowWidth > 0)
    {
        // ... then everything shrinks in proportion, so nothing overlaps or leaves the bar.
        const auto factor = static_cast<double> (available) / rowWidth;
        for (auto& p : row)
        {
            p.width = static_cast<int> (std::floor (p.width * factor));
            p.gapBefore = static_cast<int> (std::floor (p.gapBefore * factor));
        }
        rowWidth = widthOf (row);
    }

    linkLabel.setVisible (! linkFolded);
    for (auto& pill : linkPills)
        pill->setVisible (! linkFolded);
    linkMenuPill.setVisible (linkFolded);

    auto x = margin + juce::jmax (0, (available - rowWidth) / 2);
    for (const auto& p : row)
    {
        x += p.gapBefore;
        p.component->setBounds (x, margin, p.width, c);
        x += p.width;
    }

    auto labelFont = r (0.55 * c);
    if (labelFont < 12)
        labelFont = 11;
    linkLabel.setFont (uiFont (static_cast<float> (labelFont)));

    if (renameEditor != nullptr)
    {
        const auto b = namePanel.getBounds();
        renameEditor->setBounds (b.getX() + 4, b.getY() + 3, juce::jmax (b.getWidth() - 8, 0), juce::jmax (b.getHeight() - 6, 0));
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    // Only heard while store mode listens to the whole window: a press anywhere but the
    // heart and the slots ends store mode.
    if (! storeMode)
        return;

    if (auto* origin = e.originalComponent)
    {
        if (origin == &heartButton || heartButton.isParentOf (origin))
            return;
        for (auto& slot : slotButtons)
            if (origin == slot.get() || slot->isParentOf (origin))
                return;
    }
    exitStoreMode();
}

void PresetBar::parentHierarchyChanged()
{
    // The shortcuts work wherever the focus is in the window, so they listen on the
    // top-level component rather than on the bar.
    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;
    if (top == shortcutTopLevel.getComponent())
        return;
    if (shortcutTopLevel != nullptr)
        shortcutTopLevel->removeKeyListener (&shortcutKeys);
    shortcutTopLevel = top;
    if (top != nullptr)
        top->addKeyListener (&shortcutKeys);
}

bool PresetBar::handleShortcut (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    if (key == juce::KeyPress ('z', command, 0))
    {
        undo();
        return true;
    }
    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
    {
        redo();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && storeMode)
    {
        exitStoreMode();
        return true;
    }
    return false;
}

void PresetBar::timerCallback()
{
    // While the preset counts as unmodified, what sounds is the preset; moving everything
    // back to those values (by hand or by undo) makes it unmodified again.
    if (! session.isPresetModified())
    {
        if (loadedValues[static_cast<size_t> (getActiveCompareSlot())].empty())
            rememberLoadedValues();
    }
    else if (matchesLoadedValues())
    {
        session.setPresetModified (false);
    }

    const auto modified = session.isPresetModified();
    if (modified != shownModified)
    {
        shownModified = modified;
        namePanel.repaint();
    }

    if (storeMode)
    {
        pulsePhase += 1.0 / 42.0;
        if (pulsePhase >= 1.0)
            pulsePhase -= 1.0;
        repaintSlots();
    }

    // A state the host restored replaces the settings the history's steps were made on.
    if (const auto revision = session.getStateRestoreRevision(); revision != restoreRevision)
    {
        restoreRevision = revision;
        history.clear();
    }

    refreshControlStates();

    if (statusTicksLeft > 0 && --statusTicksLeft == 0)
    {
        statusMessage.clear();
        namePanel.repaint();
    }
}

void PresetBar::refreshControlStates()
{
    setTitleAndTooltip (namePanel, "Preset: " + displayedPresetName());

    noisePill->refresh();
    for (auto& pill : linkPills)
        pill->refresh();
    mainsPill->refresh();
    terminationPill.refresh();
    linkMenuPill.refresh();

    for (auto& slot : slotButtons)
    {
        const auto n = slot->getSlotNumber();
        const auto view = session.getFavouriteSlot (n);
        juce::String title;
        if (storeMode)
            title = "Store favourite " + juce::String (n) + (view.occupied ? " (replaces " + view.name + ")" : juce::String());
        else if (view.occupied)
            title = "Favourite " + juce::String (n) + ": " + view.name;
        else
            title = "Favourite " + juce::String (n) + " (empty)";
        setTitleAndTooltip (*slot, title);
    }
    setTitleAndTooltip (heartButton, storeMode ? "Store favourite: choose a slot (on)" : "Store favourite");

    const auto active = getActiveCompareSlot();
    compareAButton.setLit (active == 0);
    compareBButton.setLit (active == 1);
    setTitleAndTooltip (compareAButton, active == 0 ? "Settings A (active)" : "Switch to settings A");
    setTitleAndTooltip (compareBButton, active == 1 ? "Settings B (active)" : "Switch to settings B");
    compareCopyButton.setCopyDirection (active == 0);
    setTitleAndTooltip (compareCopyButton, active == 0 ? "Copy A to B" : "Copy B to A");

    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
    setTitleAndTooltip (undoButton, history.canUndo() ? "Undo " + history.getUndoDescription() : juce::String ("Undo"));
    setTitleAndTooltip (redoButton, history.canRedo() ? "Redo " + history.getRedoDescription() : juce::String ("Redo"));
}

void PresetBar::repaintSlots()
{
    for (auto& slot : slotButtons)
        slot->repaint();
}

void PresetBar::clearShownModified()
{
    shownModified = false;
    namePanel.repaint();
}

//==============================================================================
void PresetBar::rebuildPresetList()
{
    presetList.clear();

    const auto& programs = presets::programList();
    for (size_t i = 0; i < programs.size(); ++i)
        presetList.push_back ({ programs[i].name, {}, static_cast<int> (i), true });

    for (const auto& entry : catalogue.refresh())
        presetList.push_back ({ entry.name, entry.file, -1, false });
}

juce::PopupMenu PresetBar::buildPresetMenu()
{
    rebuildPresetList();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    const auto currentName = session.getLastPresetName();
    const auto currentSource = session.getLastPresetSource();

    const auto deleted = std::exchange (deletedRow, {});
    const auto addDeletedRow = [this, &menu, &deleted]
    {
        juce::PopupMenu::Item item (deleted.name);
        item.itemID = kDeletedRowId;
        item.isEnabled = false;
        item.customComponent = new DeletedPresetItem (deleted.name, scale);
        menu.addItem (std::move (item));
    };

    bool userHeader = false;
    int userRow = 0;
    for (size_t i = 0; i < presetList.size(); ++i)
    {
        const auto& entry = presetList[i];
        if (entry.factory)
            continue;
        if (! userHeader)
        {
            menu.addSectionHeader ("User");
            userHeader = true;
        }
        if (deleted.name.isNotEmpty() && userRow++ == deleted.userRow)
            addDeletedRow();
        juce::PopupMenu::Item item (entry.name);
        item.itemID = static_cast<int> (i) + 1;
        item.isTicked = entry.name == currentName && currentSource == "user";
        item.customComponent = new UserPresetItem (*this, entry.name, entry.file, scale);
        menu.addItem (std::move (item));
    }

    if (deleted.name.isNotEmpty() && deleted.userRow >= userRow)
    {
        if (! userHeader)
            menu.addSectionHeader ("User");
        addDeletedRow();
    }

    bool factoryHeader = false;
    for (size_t i = 0; i < presetList.size(); ++i)
    {
        const auto& entry = presetList[i];
        if (! entry.factory)
            continue;
        if (! factoryHeader)
        {
            menu.addSectionHeader ("Factory");
            factoryHeader = true;
        }
        menu.addItem (static_cast<int> (i) + 1, entry.name, true, entry.name == currentName && currentSource == "factory");
    }

    if (presetList.empty())
    {
        // A disabled placeholder; its ID lies outside the list so it can never load anything
        // (JUCE reserves 0 for "nothing chosen").
        juce::PopupMenu::Item placeholder ("(no presets found)");
        placeholder.itemID = 1;
        placeholder.isEnabled = false;
        menu.addItem (std::move (placeholder));
    }
    return menu;
}

void PresetBar::showPresetPopup()
{
    auto menu = buildPresetMenu();

    // Placed by screen area rather than attached to the name panel: an attached menu
    // swallows the press that closes it, which would make a double-click on the name
    // (rename) impossible once the first click has opened the menu.
    auto options = juce::PopupMenu::Options()
                       .withParentComponent (getParentComponent())
                       .withTargetScreenArea (namePanel.getScreenBounds())
                       .withMinimumWidth (juce::jmax (namePanel.getWidth(), r (260.0 * scale)));

    popupOpen = true;
    const auto generation = ++menuGeneration;
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<PresetBar> (this), entries = presetList,
                                  generation] (int result)
    {
        if (safeThis == nullptr)
            return;
        if (generation == safeThis->menuGeneration)
            safeThis->popupOpen = false;
        if (result <= 0 || result > static_cast<int> (entries.size()))
            return;
        const auto& entry = entries[static_cast<size_t> (result - 1)];
        if (entry.factory)
            safeThis->loadFactoryPreset (entry.factoryIndex, entry.name);
        else
            safeThis->loadUserPreset (entry.file);
    });
}

void PresetBar::showLinkMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (size_t i = 0; i < linkPills.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, kLinkPills[i].onText, true, linkPills[i]->getToggleState());

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (getParentComponent())
                            .withTargetComponent (&linkMenuPill),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                        {
                            if (safeThis == nullptr || ! juce::isPositiveAndNotGreaterThan (result, 4))
                                return;
                            if (result > 0)
                                safeThis->linkPills[static_cast<size_t> (result - 1)]->triggerClick();
                        });
}

//==============================================================================
void PresetBar::showDeleteConfirmation (const juce::File& file, juce::Rectangle<int> deleteAreaOnScreen)
{
    closeDeleteConfirmation();

    deleteConfirmation = std::make_unique<DeleteConfirmPopup> (file, scale);
    auto& popup = *deleteConfirmation;
    const juce::Component::SafePointer<PresetBar> safeThis (this);
    popup.onYes = [safeThis, file]
    {
        if (safeThis != nullptr)
            safeThis->deleteUserPresetFile (file);
    };
    popup.onNo = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->closeDeleteConfirmation();
    };

    auto userArea = deleteAreaOnScreen;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (deleteAreaOnScreen))
        userArea = display->userArea;

    popup.setBounds (deleteConfirmationBounds (deleteAreaOnScreen, scale, userArea));
    popup.setAlwaysOnTop (true);
    popup.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    popup.setVisible (true);
    popup.toFront (true);
    popup.enterModalState (true, nullptr, false);
    popup.getNoButton().grabKeyboardFocus();
}

juce::Rectangle<int> PresetBar::deleteConfirmationBounds (juce::Rectangle<int> deleteArea, float scale,
                                                          juce::Rectangle<int> userArea)
{
    auto w = r (240.0 * scale);
    if (w <= 200)
        w = 200;
    auto h = r (76.0 * scale);
    if (h <= 60)
        h = 60;
    const juce::Rectangle<int> wanted (deleteArea.getRight() - w, deleteArea.getBottom() + 4, w, h);
    return wanted.constrainedWithin (userArea.reduced (4));
}

void PresetBar::closeDeleteConfirmation()
{
    if (deleteConfirmation == nullptr)
        return;

    // Often called from the popup's own button, inside its window's mouse handling: hide
    // it now; its window and the component go once that click has been handled.
    std::shared_ptr<DeleteConfirmPopup> closing (deleteConfirmation.release());
    closing->exitModalState (0);
    closing->setVisible (false);
    juce::MessageManager::callAsync ([closing] {});
}

void PresetBar::deleteUserPresetFile (const juce::File& file)
{
    // Where the row stood among the user presets, so that the reopened menu can keep its
    // place and nothing else slides under the pointer.
    deletedRow = {};
    int userRow = 0;
    for (const auto& entry : presetList)
    {
        if (entry.factory)
            continue;
        if (entry.file == file)
        {
            deletedRow = { entry.name, userRow };
            break;
        }
        ++userRow;
    }

    if (file.existsAsFile())
        file.deleteFile();

    // The preset that is loaded keeps sounding and keeps its name, but is saved nowhere now.
    if (deletedRow.name.isNotEmpty() && deletedRow.name == session.getLastPresetName()
        && session.getLastPresetSource() == "user")
    {
        session.setLastPresetSource ({});
        session.setPresetModified (true);
        forgetLoadedValues();
    }

    rebuildPresetList();
    namePanel.repaint();
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetBar> (this)]
    {
        if (safeThis != nullptr)
            safeThis->showPresetPopup();
    });
    closeDeleteConfirmation();
}

//==============================================================================
void PresetBar::beginInlineRename()
{
    if (renaming)
        return;

    renaming = true;
    renameEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *renameEditor;
    editor.setFont (uiFont (static_cast<float> (juce::jmax (1, r (15.0 * scale)))));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF2A2D32));
    editor.setColour (juce::TextEditor::textColourId, kLabelColour);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF4C76A8));
    editor.setColour (juce::TextEditor::outlineColourId, kOutlineColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, FocusRing::colour);
    editor.setIndents (6, 3);
    editor.setBorder ({});
    editor.setTitle ("Preset name");
    editor.setText (session.getLastPresetName(), false);
    editor.selectAll();
    editor.onReturnKey = [this] { commitInlineRename(); };
    editor.onEscapeKey = [this] { cancelInlineRename(); };
    // Clicking elsewhere (on "Save", say) keeps what was typed: the click then acts on
    // the new name instead of silently dropping it.
    editor.onFocusLost = [this] { commitInlineRename(); };

    addAndMakeVisible (editor);
    resized();
    editor.grabKeyboardFocus();
    namePanel.repaint();
}

void PresetBar::commitInlineRename()
{
    if (! renaming || renameEditor == nullptr)
        return;

    const auto text = renameEditor->getText().trim();
    renaming = false;
    retireRenameEditor();

    if (text.isNotEmpty() && text != session.getLastPresetName())
    {
        // The name no longer names a saved preset: the settings count as modified, and
        // the preset it came from is not the one "Save" would now write.
        sounds.setLabel ({ text, {}, true });
        forgetLoadedValues();
    }
    namePanel.repaint();
}

void PresetBar::cancelInlineRename()
{
    if (! renaming)
        return;
    renaming = false;
    retireRenameEditor();
    namePanel.repaint();
}

void PresetBar::retireRenameEditor()
{
    // Runs inside the editor's own key or focus callback: take it off screen now and
    // delete it only after that callback has returned.
    if (renameEditor == nullptr)
        return;
    std::shared_ptr<juce::TextEditor> retired (renameEditor.release());
    retired->onFocusLost = nullptr;
    removeChildComponent (retired.get());
    juce::MessageManager::callAsync ([retired] {});
}

//==============================================================================
juce::File PresetBar::fileFor (const juce::String& name) const
{
    return userFolder.getChildFile (presets::sanitisePresetName (name) + presets::kPresetExtension);
}

bool PresetBar::saveUnder (const juce::String& name)
{
    const auto file = presets::saveUserPreset (name, {}, state, {}, userFolder);
    if (file == juce::File())
    {
        showSaveFailure (name);
        return false;
    }
    statusMessage.clear();
    statusTicksLeft = 0;
    return true;
}

void PresetBar::completeSave (const juce::String& name)
{
    if (! saveUnder (name))
        return;

    sounds.setLabel ({ name, "user", false });
    rememberLoadedValues();
    clearShownModified();
    rebuildPresetList();
}

void PresetBar::showSaveFailure (const juce::String& name)
{
    statusMessage = "Could not save \"" + name + "\"";
    statusTicksLeft = kStatusTicks;
    namePanel.repaint();
    debugLog().logError ("saving preset \"" + name + "\" into " + userFolder.getFullPathName() + " failed");
}

void PresetBar::askToReplace (const juce::String& name, std::function<void()> onReplace)
{
    if (replaceWindow != nullptr)
        replaceWindow->exitModalState (0);

    auto* window = new juce::AlertWindow ("Replace preset?",
                                          "A preset named \"" + presets::sanitisePresetName (name)
                                              + "\" already exists. Replace it with the current settings?",
                                          juce::MessageBoxIconType::QuestionIcon, getTopLevelComponent());
    window->addButton ("Replace", 1);
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    replaceWindow = window;

    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<PresetBar> (this), onReplace = std::move (onReplace)] (int result)
        {
            if (safeThis != nullptr && result == 1)
                onReplace();
        }),
        true);
}

bool PresetBar::isReservedPresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed.equalsIgnoreCase ("Default"))
        return true;
    for (const auto& program : presets::programList())
        if (program.name.trim().equalsIgnoreCase (trimmed))
            return true;
    return false;
}

juce::String PresetBar::suggestedPresetName (const juce::String& name) const
{
    const auto base = name.trim();
    if (base.isEmpty())
        return {};
    for (int number = 2;; ++number)
    {
        const auto candidate = base + " " + juce::String (number);
        if (! isReservedPresetName (candidate) && ! fileFor (candidate).existsAsFile())
            return candidate;
    }
}

void PresetBar::handleSavePressed()
{
    if (renaming)
        commitInlineRename();

    // A user preset never takes a factory program's name (nor the placeholder's): the
    // menu would then list two presets of one name. Ask for another one instead.
    const auto name = session.getLastPresetName().trim();
    if (isReservedPresetName (name))
    {
        handleSaveAsPressed();
        return;
    }

    // Overwriting without a question is only for the user preset this name came from.
    const auto ownFile = session.getLastPresetSource() == "user";
    if (! ownFile && fileFor (name).existsAsFile())
    {
        askToReplace (name, [this, name] { completeSave (name); });
        return;
    }
    completeSave (name);
}

void PresetBar::handleSaveAsPressed()
{
    if (renaming)
        commitInlineRename();

    if (saveAsWindow != nullptr)
    {
        saveAsWindow->toFront (true);
        return;
    }

    const auto current = session.getLastPresetName().trim();
    openSaveAsDialog (current);
}

void PresetBar::openSaveAsDialog (const juce::String& wantedName)
{
    const auto taken = isReservedPresetName (wantedName) && wantedName.trim().isNotEmpty()
                       && ! wantedName.trim().equalsIgnoreCase ("Default");
    const auto message = taken ? "\"" + wantedName.trim() + "\" is the name of a factory preset. Enter another name for the new preset:"
                               : juce::String ("Enter a name for the new preset:");
    auto* window = new juce::AlertWindow ("Save preset as", message, juce::MessageBoxIconType::NoIcon, getTopLevelComponent());
    window->addTextEditor ("name", taken ? suggestedPresetName (wantedName) : wantedName);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    saveAsWindow = window;

    // The window deletes itself once this callback has returned.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<PresetBar> (this),
         safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window)] (int result)
        {
            if (safeThis == nullptr || safeWindow == nullptr || result != 1)
                return;

            const auto name = safeWindow->getTextEditorContents ("name").trim();
            if (name.isEmpty())
                return;

            // Asked once the name dialog has gone.
            if (isReservedPresetName (name))
            {
                juce::MessageManager::callAsync ([safeThis, name]
                {
                    if (safeThis != nullptr && safeThis->saveAsWindow == nullptr)
                        safeThis->openSaveAsDialog (name);
                });
                return;
            }

            auto& bar = *safeThis;
            if (bar.fileFor (name).existsAsFile())
            {
                juce::MessageManager::callAsync ([safeThis, name]
                {
                    if (safeThis != nullptr)
                        safeThis->askToReplace (name, [bar = safeThis, name]
                        {
                            if (bar != nullptr)
                                bar->completeSave (name);
                        });
                });
                return;
            }
            bar.completeSave (name);
        }),
        true);

    // Typing goes straight into the name, replacing what it suggests.
    if (auto* field = window->getTextEditor ("name"))
    {
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

void PresetBar::handleLoadPressed()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load preset", userFolder,
                                                       juce::String ("*") + presets::kPresetExtension);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<PresetBar> (this)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  if (safeThis != nullptr && file.existsAsFile())
                                      safeThis->loadUserPreset (file);
                              });
}

//==============================================================================
void PresetBar::showLabel (const SoundSwitcher::Label& label)
{
    shownModified = label.modified;
    namePanel.repaint();
    repaintSlots();
    scheduleDelayedModifiedMark (label.modified);
}

SettingsHistory::StepCallbacks PresetBar::loadStepCallbacks (const SoundSwitcher::Label& before,
                                                             const SoundSwitcher::Label& after)
{
    SettingsHistory::StepCallbacks callbacks;
    callbacks.around = [safeThis = juce::Component::SafePointer<PresetBar> (this), before, after] (
                           bool redoing, const std::function<void()>& setValues)
    {
        if (safeThis == nullptr)
        {
            setValues();
            return;
        }
        const auto& label = redoing ? after : before;
        safeThis->sounds.applyHistoryStep (setValues, label);
        safeThis->showLabel (label);
        // The values of the preset an undo returns to are not known here.
        if (redoing && ! after.modified)
            safeThis->rememberLoadedValues();
        else
            safeThis->forgetLoadedValues();
    };
    return callbacks;
}

void PresetBar::loadUserPreset (const juce::File& file)
{
    const auto before = sounds.getLabel();
    const auto newName = SoundSwitcher::presetNameOf (file);
    history.recordChange ("Load " + newName, [&]
    {
        if (sounds.loadPresetFile (file))
            finishLoad();
    }, loadStepCallbacks (before, { newName, "user", false }));
}

void PresetBar::loadFactoryPreset (int programIndex, const juce::String& name)
{
    const auto before = sounds.getLabel();
    history.recordChange ("Load " + name, [&]
    {
        if (sounds.loadFactoryProgram (programIndex, name))
            finishLoad();
    }, loadStepCallbacks (before, { name, "factory", false }));
}

void PresetBar::finishLoad()
{
    rememberLoadedValues();
    clearShownModified();
    repaint();
    repaintSlots();
    scheduleDelayedModifiedReset();
}

void PresetBar::loadFavourite (int slot)
{
    const auto view = session.getFavouriteSlot (slot);
    if (! view.occupied || ! view.state.isValid())
        return;

    const auto before = sounds.getLabel();
    // The name stays, but it no longer describes what sounds.
    const SoundSwitcher::Label after { before.name, before.source, true };
    history.recordChange ("Recall favourite " + juce::String (slot), [&]
    {
        if (sounds.recallFavourite (slot))
            showLabel (after);
    }, loadStepCallbacks (before, after));
}

void PresetBar::storeFavourite (int slot)
{
    sounds.storeFavourite (slot);
    if (slot >= 1 && slot <= static_cast<int> (slotButtons.size()))
        slotButtons[static_cast<size_t> (slot - 1)]->repaint();
    refreshControlStates();
}

void PresetBar::clearFavourite (int slot)
{
    session.clearFavouriteSlot (slot);
    if (slot >= 1 && slot <= static_cast<int> (slotButtons.size()))
        slotButtons[static_cast<size_t> (slot - 1)]->repaint();
    refreshControlStates();
}

void PresetBar::showSlotMenu (int slot)
{
    if (! juce::isPositiveAndNotGreaterThan (slot, static_cast<int> (slotButtons.size())) || slot == 0)
        return;
    const auto view = session.getFavouriteSlot (slot);
    if (storeMode)
        exitStoreMode();

    enum { recallItem = 1, storeItem, emptyItem };
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Favourite " + juce::String (slot) + (view.occupied ? ": " + view.name : juce::String (" (empty)")));
    menu.addItem (recallItem, "Recall", view.occupied && view.state.isValid());
    menu.addItem (storeItem, view.occupied ? "Replace with current settings" : "Store current settings",
                  true);
    menu.addItem (emptyItem, "Empty this slot", view.occupied);

    auto& button = *slotButtons[static_cast<size_t> (slot - 1)];
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (getParentComponent()).withTargetComponent (&button),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this), slot] (int result)
                        {
                            if (safeThis == nullptr)
                                return;
                            if (result == recallItem)
                                safeThis->loadFavourite (slot);
                            else if (result == storeItem)
                                safeThis->storeFavourite (slot);
                            else if (result == emptyItem)
                                safeThis->clearFavourite (slot);
                        });
}

void PresetBar::scheduleDelayedModifiedMark (bool modified)
{
    // The parameter changes of a load may still mark the preset modified as they
    // arrive; set the mark as the load left it once they have settled.
    const auto generation = ++loadGeneration;
    juce::Timer::callAfterDelay (300, [safeThis = juce::Component::SafePointer<PresetBar> (this), modified, generation]
    {
        if (safeThis == nullptr || generation != safeThis->loadGeneration)
            return;
        safeThis->session.setPresetModified (modified);
        if (modified)
        {
            safeThis->shownModified = true;
            safeThis->namePanel.repaint();
        }
        else
        {
            safeThis->clearShownModified();
        }
    });
}

//==============================================================================
// Switching is its own inverse: undoing a switch switches back.
class PresetBar::CompareSwitchStep : public juce::UndoableAction
{
public:
    explicit CompareSwitchStep (PresetBar& owner) : bar (&owner) {}

    bool perform() override { return flip(); }
    bool undo() override { return flip(); }

private:
    bool flip()
    {
        if (bar == nullptr)
            return false;
        bar->switchCompareSlotNow();
        return true;
    }

    juce::Component::SafePointer<PresetBar> bar;
};

// The copy into the other slot; undoing it gives that slot back what it held.
class PresetBar::CompareCopyStep : public juce::UndoableAction
{
public:
    CompareCopyStep (PresetBar& owner, int targetSlot) : bar (&owner), target (targetSlot) {}

    bool perform() override
    {
        if (bar == nullptr)
            return false;
        previous = bar->session.getCompareSlot (target);
        previousLoaded = bar->loadedValues[static_cast<size_t> (target)];
        bar->session.storeCompareSlot (target, bar->sounds.captureCompareSlot());
        bar->loadedValues[static_cast<size_t> (target)] = bar->loadedValues[static_cast<size_t> (1 - target)];
        return true;
    }

    bool undo() override
    {
        if (bar == nullptr)
            return false;
        bar->session.storeCompareSlot (target, previous);
        bar->loadedValues[static_cast<size_t> (target)] = previousLoaded;
        return true;
    }

private:
    juce::Component::SafePointer<PresetBar> bar;
    int target;
    juce::ValueTree previous;
    std::vector<float> previousLoaded;
};

int PresetBar::getActiveCompareSlot() const
{
    return juce::jlimit (0, 1, session.getActiveCompareSlot());
}

void PresetBar::rememberLoadedValues()
{
    loadedValues[static_cast<size_t> (getActiveCompareSlot())] = currentValues();
}

void PresetBar::forgetLoadedValues()
{
    loadedValues[static_cast<size_t> (getActiveCompareSlot())].clear();
}

bool PresetBar::matchesLoadedValues() const
{
    const auto& loaded = loadedValues[static_cast<size_t> (getActiveCompareSlot())];
    if (loaded.empty())
        return false;
    const auto now = currentValues();
    if (now.size() != loaded.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (static_cast<int> (i) != oversamplingIndex && std::abs (now[i] - loaded[i]) > 1.0e-6f)
            return false;
    return true;
}

std::vector<float> PresetBar::currentValues() const
{
    std::vector<float> values;
    for (auto* parameter : state.processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void PresetBar::selectCompareSlot (int slot)
{
    if (slot == getActiveCompareSlot() || ! juce::isPositiveAndBelow (slot, 2))
        return;
    history.performAction ("Switch to " + compareSlotName (slot), new CompareSwitchStep (*this));
    refreshControlStates();
}

void PresetBar::copyToOtherCompareSlot()
{
    const auto active = getActiveCompareSlot();
    history.performAction ("Copy " + compareSlotName (active) + " to " + compareSlotName (1 - active),
                           new CompareCopyStep (*this, 1 - active));
    refreshControlStates();
}

void PresetBar::switchCompareSlotNow()
{
    const auto active = getActiveCompareSlot();
    const auto other = 1 - active;

    const auto switched = sounds.switchCompareSlot();
    if (! switched.loaded)
    {
        // A slot never used starts as a copy of the one left, so nothing changes audibly.
        loadedValues[static_cast<size_t> (other)] = loadedValues[static_cast<size_t> (active)];
    }
    else
    {
        const auto label = sounds.getLabel();
        showLabel (label);
        if (switched.labelFromSlot && ! label.modified)
            rememberLoadedValues();
    }
    refreshControlStates();
}

//==============================================================================
void PresetBar::undo()
{
    if (renaming)
        return;
    history.undo();
    refreshControlStates();
}

void PresetBar::redo()
{
    if (renaming)
        return;
    history.redo();
    refreshControlStates();
}

//==============================================================================
void PresetBar::enterStoreMode()
{
    storeMode = true;
    pulsePhase = 0.0;
    heartButton.repaint();
    repaintSlots();
    refreshControlStates();

    if (auto* top = getTopLevelComponent())
    {
        top->addMouseListener (this, true);
        listenedTopLevel = top;
    }
}

void PresetBar::exitStoreMode()
{
    storeMode = false;
    if (listenedTopLevel != nullptr)
        listenedTopLevel->removeMouseListener (this);
    listenedTopLevel = nullptr;
    heartButton.repaint();
    repaintSlots();
    refreshControlStates();
}
} // namespace orvane::gui
