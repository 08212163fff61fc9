/*
 * Holds the editor's per-session memory (skin, width, preset information, favourite and A/B slots,
 * previous and committed parameter values) and moves it in and out of the plug-in's state tree.
 * Each group sits behind its own mutex, or in an atomic for single values. Saving goes through
 * writeTo. Restoring is split in two: restoreEditorState before the parameters change, and
 * restoreValuesAndFavourites after, because it snapshots the parameters' current values. Revision
 * counters let observers notice a restored width or a completed restore.
 */
#include "SessionMemory.h"

#include "ParameterLayout.h"
#include "presets/PresetTrees.h"

namespace orvane
{
namespace
{
    const juce::Identifier selectedSkinId { "selectedSkin" };
    const juce::Identifier editorWidthId { "editorWidth" };
    const juce::Identifier lastPresetNameId { "lastPresetName" };
    const juce::Identifier lastPresetSourceId { "lastPresetSource" };
    const juce::Identifier presetModifiedId { "presetModified" };
    // These three child names must match the ones readBlock reduces to a single copy.
    const juce::Identifier previousValuesType { "OrvanePreviousValues" };
    const juce::Identifier previousValueType { "Param" };
    const juce::Identifier favouritesType { "Favourites" };
    const juce::Identifier slotType { "Slot" };
    const juce::Identifier versionId { "version" };
    const juce::Identifier idId { "id" };
    const juce::Identifier valueId { "value" };
    const juce::Identifier indexId { "index" };
    const juce::Identifier occupiedId { "occupied" };
    const juce::Identifier nameId { "name" };
    const juce::Identifier compareType { "CompareSlots" };
    const juce::Identifier activeId { "active" };

    // setSkin drops anything else, so a restored state cannot select an unknown skin.
    bool isSkinName (const juce::String& name) { return name == "nevy" || name == "amok"; }
} // namespace

// Only a reference is kept; the parameter state must outlive this object.
SessionMemory::SessionMemory (juce::AudioProcessorValueTreeState& p) : parameters (p) {}

//============================================================================== skin and preset information

juce::String SessionMemory::getSkin() const
{
    const std::lock_guard<std::mutex> lock (skinLock);
    return skin;
}

void SessionMemory::setSkin (const juce::String& newSkin)
{
    // Checked before locking, so a rejected name leaves the current skin untouched.
    if (! isSkinName (newSkin))
        return;
    const std::lock_guard<std::mutex> lock (skinLock);
    skin = newSkin;
}

juce::String SessionMemory::getLastPresetName() const
{
    const std::lock_guard<std::mutex> lock (presetLock);
    return lastPresetName;
}

void SessionMemory::setLastPresetName (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (presetLock);
    lastPresetName = name;
}

juce::String SessionMemory::getLastPresetSource() const
{
    const std::lock_guard<std::mutex> lock (presetLock);
    return lastPresetSource;
}

void SessionMemory::setLastPresetSource (const juce::String& source)
{
    const std::lock_guard<std::mutex> lock (presetLock);
    lastPresetSource = source;
}

//============================================================================== favourites

juce::ValueTree SessionMemory::slotTreeFrom (const juce::ValueTree& state)
{
    // Only trees of the state type pass. The copy keeps the caller's tree intact while its session
    // children are stripped, which stops a slot from holding favourites or compare slots of its
    // own.
    if (! state.isValid() || ! state.hasType (kStateType))
        return {};
    auto copy = state.createCopy();
    presets::removeSessionChildren (copy);
    return copy;
}

FavouriteSlotView SessionMemory::getFavouriteSlot (int index) const
{
    if (! isValidSlot (index))
        return {};
    const std::lock_guard<std::mutex> lock (favouritesLock);
    // Favourite indices are 1-based: slot 1 lives at array position 0.
    const auto& slot = slots[static_cast<size_t> (index - 1)];
    return { slot.occupied, slot.name, slot.state };
}

void SessionMemory::storeFavouriteSlot (int index, const juce::String& name, const juce::ValueTree& state)
{
    if (! isValidSlot (index))
        return;
    // Converted before the lock so the lock stays short. A non-state tree leaves the slot
    // unoccupied, but the name is still stored.
    auto tree = slotTreeFrom (state);
    const std::lock_guard<std::mutex> lock (favouritesLock);
    auto& slot = slots[static_cast<size_t> (index - 1)];
    slot.occupied = tree.isValid();
    slot.name = name;
    slot.state = tree;
}

void SessionMemory::clearFavouriteSlot (int index)
{
    if (! isValidSlot (index))
        return;
    const std::lock_guard<std::mutex> lock (favouritesLock);
    // Assigning a default Slot leaves it unoccupied, with an empty name and an invalid tree.
    slots[static_cast<size_t> (index - 1)] = {};
}

//============================================================================== A/B compare

juce::ValueTree SessionMemory::getCompareSlot (int slot) const
{
    if (! isCompareSlot (slot))
        return {};
    const std::lock_guard<std::mutex> lock (compareLock);
    // Compare slots are 0-based, unlike favourites.
    return compareSlots[static_cast<size_t> (slot)];
}

void SessionMemory::storeCompareSlot (int slot, const juce::ValueTree& state)
{
    if (! isCompareSlot (slot))
        return;
    // A non-state tree becomes an invalid tree, which empties the slot.
    auto tree = slotTreeFrom (state);
    const std::lock_guard<std::mutex> lock (compareLock);
    compareSlots[static_cast<size_t> (slot)] = tree;
}

void SessionMemory::setActiveCompareSlot (int slot) noexcept
{
    if (isCompareSlot (slot))
        activeCompareSlot.store (slot);
}

//============================================================================== previous values

float SessionMemory::currentValue (const juce::String& parameterId, bool& found) const
{
    found = false;
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        found = true;
        // The normalised value is clamped before conversion, so the plain value stays within the
        // parameter's range. An unknown ID yields 0.
        return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    }
    return 0.0f;
}

float SessionMemory::lookUp (const ValueMap& map, const juce::String& parameterId) const
{
    {
        const std::lock_guard<std::mutex> lock (valuesLock);
        if (const auto it = map.find (parameterId); it != map.end())
            return it->second;
    }
    bool found = false;
    // The found flag is ignored here: a missing map entry and an unknown parameter both fall
    // through to this value.
    return currentValue (parameterId, found);
}

float SessionMemory::getPreviousValue (const juce::String& parameterId) const { return lookUp (previous, parameterId); }
float SessionMemory::getCommittedValue (const juce::String& parameterId) const { return lookUp (committed, parameterId); }

void SessionMemory::setPreviousValue (const juce::String& parameterId, float value)
{
    const std::lock_guard<std::mutex> lock (valuesLock);
    previous[parameterId] = value;
}

void SessionMemory::setCommittedValue (const juce::String& parameterId, float value)
{
    const std::lock_guard<std::mutex> lock (valuesLock);
    committed[parameterId] = value;
}

void SessionMemory::fillWithCurrentValues (ValueMap& map) const
{
    // Clearing first drops IDs of parameters that no longer exist.
    map.clear();
    // Only ranged parameters have an ID and a range to convert with; others are skipped.
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            map[ranged->getParameterID()] = ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue()));
}

void SessionMemory::snapshotPreviousValues()
{
    ValueMap current;
    // Filled outside the lock. Previous takes a copy before committed takes the moved map, so both
    // hold the same values.
    fillWithCurrentValues (current);
    const std::lock_guard<std::mutex> lock (valuesLock);
    previous = current;
    committed = std::move (current);
}

//============================================================================== state

void SessionMemory::writeTo (juce::ValueTree& state) const
{
    // getSkin takes skinLock itself, so it is called outside any other lock.
    state.setProperty (selectedSkinId, getSkin(), nullptr);
    // A width of 0 (never set) removes the attribute, so a later restore keeps its own width.
    if (const int width = getEditorWidth(); width > 0)
        state.setProperty (editorWidthId, width, nullptr);
    else
        state.removeProperty (editorWidthId, nullptr);
    {
        const std::lock_guard<std::mutex> lock (presetLock);
        state.setProperty (lastPresetNameId, lastPresetName, nullptr);
        state.setProperty (lastPresetSourceId, lastPresetSource, nullptr);
    }
    state.setProperty (presetModifiedId, isPresetModified(), nullptr);

    juce::ValueTree values (previousValuesType);
    values.setProperty (versionId, 1, nullptr);
    {
        const std::lock_guard<std::mutex> lock (valuesLock);
        // std::map iterates in ID order, so entries are written sorted by ID.
        for (const auto& [id, value] : previous)
        {
            juce::ValueTree entry (previousValueType);
            entry.setProperty (idId, id, nullptr);
            entry.setProperty (valueId, value, nullptr);
            values.appendChild (entry, nullptr);
        }
    }
    // Children are appended without removing existing ones. Writing twice into one tree leaves
    // duplicates, and readBlock keeps only the last.
    state.appendChild (values, nullptr);

    juce::ValueTree favourites (favouritesType);
    {
        const std::lock_guard<std::mutex> lock (favouritesLock);
        // All five slots are written, empty ones included, with their 1-based index.
        for (int i = 0; i < kNumFavouriteSlots; ++i)
        {
            const auto& slot = slots[static_cast<size_t> (i)];
            juce::ValueTree entry (slotType);
            entry.setProperty (indexId, i + 1, nullptr);
            entry.setProperty (occupiedId, slot.occupied, nullptr);
            entry.setProperty (nameId, slot.name, nullptr);
            // A copy, so the saved tree shares nothing with the live slot.
            if (slot.occupied && slot.state.isValid())
                entry.appendChild (slot.state.createCopy(), nullptr);
            favourites.appendChild (entry, nullptr);
        }
    }
    state.appendChild (favourites, nullptr);

    juce::ValueTree compare (compareType);
    // The active slot is read from its atomic, outside compareLock.
    compare.setProperty (activeId, getActiveCompareSlot(), nullptr);
    {
        const std::lock_guard<std::mutex> lock (compareLock);
        for (int i = 0; i < kNumCompareSlots; ++i)
        {
            const auto& tree = compareSlots[static_cast<size_t> (i)];
            juce::ValueTree entry (slotType);
            // Saved 0-based, matching isCompareSlot on restore.
            entry.setProperty (indexId, i, nullptr);
            if (tree.isValid())
                entry.appendChild (tree.createCopy(), nullptr);
            compare.appendChild (entry, nullptr);
        }
    }
    state.appendChild (compare, nullptr);
}

void SessionMemory::restoreEditorState (const juce::ValueTree& state)
{
    // A missing skin attribute keeps the current skin.
    if (state.hasProperty (selectedSkinId))
        setSkin (state.getProperty (selectedSkinId).toString());

    if (state.hasProperty (editorWidthId))
    {
        const int width = static_cast<int> (state.getProperty (editorWidthId));
        // Out-of-range widths such as 250 are ignored. The revision moves only when a width is
        // accepted.
        if (width >= kMinimumRestoredWidth && width <= kMaximumRestoredWidth)
        {
            editorWidth.store (width);
            widthRevision.fetch_add (1);
        }
    }

    {
        const std::lock_guard<std::mutex> lock (presetLock);
        // Unlike the skin, missing attributes clear these: an absent property converts to an empty
        // string.
        lastPresetName = state.getProperty (lastPresetNameId).toString();
        lastPresetSource = state.getProperty (lastPresetSourceId).toString();
    }
    // A missing attribute means not modified.
    setPresetModified (state.hasProperty (presetModifiedId) && static_cast<int> (state.getProperty (presetModifiedId)) != 0);
}

void SessionMemory::restoreValuesAndFavourites (const juce::ValueTree& state)
{
    ValueMap current;
    // Read before any lock, from the already replaced parameters; this is why the call must follow
    // the parameter restore.
    fillWithCurrentValues (current);
    {
        const auto values = state.getChildWithName (previousValuesType);
        const std::lock_guard<std::mutex> lock (valuesLock);
        if (values.isValid())
        {
            previous.clear();
            for (const auto& entry : values)
            {
                const auto id = entry.getProperty (idId).toString();
                // Empty IDs are skipped; for a repeated ID the later entry wins.
                if (id.isNotEmpty())
                    previous[id] = static_cast<float> (entry.getProperty (valueId));
            }
        }
        else
        {
            // Without saved previous values, both maps start from the current ones. Committed is
            // always the current snapshot.
            previous = current;
        }
        committed = std::move (current);
    }

    // Built fresh, so slots absent from the state end up empty.
    std::array<Slot, kNumFavouriteSlots> restored;
    for (const auto& entry : state.getChildWithName (favouritesType))
    {
        // A missing index converts to 0 and is skipped as invalid.
        const int index = static_cast<int> (entry.getProperty (indexId));
        if (! isValidSlot (index))
            continue;
        auto& slot = restored[static_cast<size_t> (index - 1)];
        slot.name = entry.getProperty (nameId).toString();
        const bool markedOccupied = static_cast<bool> (entry.getProperty (occupiedId));
        if (markedOccupied && entry.getNumChildren() > 0)
            slot.state = slotTreeFrom (entry.getChild (0));
        // An occupied slot is one that can be loaded.
        slot.occupied = slot.state.isValid();
    }

    {
        const std::lock_guard<std::mutex> lock (favouritesLock);
        slots = std::move (restored);
    }

    std::array<juce::ValueTree, kNumCompareSlots> restoredCompare;
    const auto compare = state.getChildWithName (compareType);
    for (const auto& entry : compare)
    {
        // The default of -1 makes a missing index fail the check instead of landing in slot A.
        const int slot = static_cast<int> (entry.getProperty (indexId, -1));
        if (isCompareSlot (slot) && entry.getNumChildren() > 0)
            restoredCompare[static_cast<size_t> (slot)] = slotTreeFrom (entry.getChild (0));
    }
    const int active = static_cast<int> (compare.getProperty (activeId, 0));
    // A missing or out-of-range active index falls back to A.
    activeCompareSlot.store (isCompareSlot (active) ? active : 0);
    {
        const std::lock_guard<std::mutex> lock (compareLock);
        compareSlots = std::move (restoredCompare);
    }
    // Bumped last, after every restored value is in place.
    restoreRevision.fetch_add (1);
}
} // namespace orvane
