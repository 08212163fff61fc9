/*
 * Prepares value trees for loading and saving presets: it removes the oversampling choice, turns
 * non-finite values into 0, carries the current personal preferences into a tree about to replace
 * the state, and drops session-only children. Each function takes a juce::ValueTree by value, but
 * a ValueTree is a shared handle, so edits reach the caller's tree. soundOf is the exception: it
 * works on a deep copy, first stripping oversampling and then removing the session children.
 */
#include "presets/PresetTrees.h"

#include <array>
#include <cmath>

namespace orvane::presets
{
namespace
{
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // The preferences that patchPersonalPreferences carries over. It lists only the id that
    // stripOversampling removes, so the two stay in step.
    constexpr std::array<const char*, 1> personalPreferenceIds { kOversamplingId };

    bool isParamWithId (const juce::ValueTree& node, const juce::String& id)
    {
        return node.hasType (paramType) && node.getProperty (idProperty).toString() == id;
    }

    // Depth first; PARAM nodes are leaves for this search.
    bool setFirstParamValue (juce::ValueTree node, const juce::String& id, const juce::var& value)
    {
        // A PARAM node with a different id ends this branch. Its children are never searched, so
        // the search goes on with the PARAM's next sibling.
        if (node.hasType (paramType))
        {
            if (node.getProperty (idProperty).toString() != id)
                return false;

            node.setProperty (valueProperty, value, nullptr);
            return true;
        }

        for (auto child : node)
            if (setFirstParamValue (child, id, value))
                return true;

        return false;
    }
} // namespace

void stripOversampling (juce::ValueTree tree)
{
    // Counting down keeps removeChild (i) from shifting children that have not been visited yet.
    // Children that are not removed are searched recursively, so matches at any depth go.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (isParamWithId (child, kOversamplingId))
            tree.removeChild (i, nullptr);
        else
            stripOversampling (child);
    }
}

void sanitiseValues (juce::ValueTree tree)
{
    if (tree.hasProperty (valueProperty))
    {
        const auto value = static_cast<double> (tree.getProperty (valueProperty));
        // NaN and plus or minus infinity become 0.0. Finite values, however large, are kept as
        // they are.
        if (! std::isfinite (value))
            tree.setProperty (valueProperty, 0.0, nullptr);
    }

    for (auto child : tree)
        sanitiseValues (child);
}

void patchPersonalPreferences (juce::ValueTree loaded, const juce::ValueTree& current)
{
    for (const auto* id : personalPreferenceIds)
    {
        // Only direct children of current are searched, while loaded is searched at any depth
        // below its root.
        const auto currentNode = [&]
        {
            for (const auto& child : current)
                if (isParamWithId (child, id))
                    return child;
            return juce::ValueTree {};
        }();

        if (! currentNode.isValid())
            continue;

        const auto currentValue = currentNode.getProperty (valueProperty);

        // When loaded has no PARAM for this id, as with a saved preset that had oversampling
        // stripped, a new node is appended at its root so the current choice survives the load.
        if (! setFirstParamValue (loaded, id, currentValue))
        {
            juce::ValueTree node (paramType);
            node.setProperty (idProperty, juce::String (id), nullptr);
            node.setProperty (valueProperty, currentValue, nullptr);
            loaded.appendChild (node, nullptr);
        }
    }
}

void removeSessionChildren (juce::ValueTree tree)
{
    // Only top-level children are checked. A child of one of these types nested deeper is kept.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType ("OrvanePreviousValues") || child.hasType ("Favourites") || child.hasType ("CompareSlots"))
            tree.removeChild (i, nullptr);
    }
}

juce::ValueTree soundOf (const juce::ValueTree& state)
{
    // createCopy makes a deep copy, so stripping and removing leave the caller's state untouched.
    auto sound = state.createCopy();
    stripOversampling (sound);
    removeSessionChildren (sound);
    return sound;
}
} // namespace orvane::presets
