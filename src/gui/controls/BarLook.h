#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui::barlook
{
// The flat, drawn look the preset bar and its pills share.

inline const juce::Colour kButtonColour { 0xFF2E3138 };
inline const juce::Colour kButtonOnColour { 0xFF3B3F47 };
inline const juce::Colour kButtonTextColour { 0xFFD8DBE0 };
inline const juce::Colour kOutlineColour { 0xFF505358 };
inline const juce::Colour kLabelColour { 0xFFEDEFF2 };
inline const juce::Colour kAmber { 0xFFE7B04D };
inline const juce::Colour kBlue { 0xFF3C6BA0 };
inline const juce::Colour kPillOffColour { 0xFF2E3138 };
inline const juce::Colour kDimText { 0xFF7A7D82 };
inline const juce::Colour kFailureText { 0xFFE0705A };

inline int r (double v) { return juce::roundToInt (v); }

juce::Font uiFont (float height);

// The text buttons' colours.
void styleTextButton (juce::TextButton& button);

// Black or white, whichever reads better on the fill.
juce::Colour textOn (juce::Colour fill);

// A rounded pill with its text centred, the text height following the pill's.
void drawPill (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour outline,
               juce::Colour textColour, const juce::String& text, bool highlighted);

// Sets a parameter as one complete gesture, as a host expects from a click.
void setAsGesture (juce::RangedAudioParameter& parameter, float normalised);

// The title screen readers speak and the tooltip, set only when they change.
void setTitleAndTooltip (juce::Component& component, const juce::String& title);
} // namespace orvane::gui::barlook
