#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace orvane
{
// The type of the state tree and of preset files.
inline constexpr const char* kStateType = "ORVANE_STATE";
} // namespace orvane

namespace orvane::presets
{
// The parameter that is the user's own choice rather than part of a sound: presets
// neither store it nor override it.
inline constexpr const char* kOversamplingId = "output-oversampling";

// Removes every "output-oversampling" PARAM node, at any depth below the root.
void stripOversampling (juce::ValueTree tree);

// Every "value" property, at any depth, that reads as NaN or infinity becomes 0.
void sanitiseValues (juce::ValueTree tree);

// Carries the personal preferences of the current state into a tree about to
// replace it. A preference the current state does not hold is left alone.
void patchPersonalPreferences (juce::ValueTree loaded, const juce::ValueTree& current);

// Removes the top-level children that belong to a session rather than to a sound
// (previous values, favourites and the A/B compare slots).
void removeSessionChildren (juce::ValueTree tree);

// A sound taken out of a state tree: a copy without the oversampling choice and without
// the session children, so that a stored sound never carries another inside it.
juce::ValueTree soundOf (const juce::ValueTree& state);
} // namespace orvane::presets
