#pragma once

#include "EditorHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>

namespace orvane
{
// What the plug-in keeps for its editor and saves with the host project: the skin,
// the editor width, the preset bar's memory (last preset, modified mark, five favourite
// slots) and the two per-parameter value maps. Each group has its own short lock; only
// the message thread (and a host's state calls) take them, never the audio thread.
class SessionMemory
{
public:
    static constexpr int kNumFavouriteSlots = 5;
    static constexpr int kNumCompareSlots = 2;
    static constexpr int kMinimumRestoredWidth = 300;
    static constexpr int kMaximumRestoredWidth = 4000;

    explicit SessionMemory (juce::AudioProcessorValueTreeState& parameters);

    juce::String getSkin() const;
    // Only "nevy" and "amok" are skins; anything else is ignored.
    void setSkin (const juce::String& skin);

    int getEditorWidth() const noexcept { return editorWidth.load(); }
    void setEditorWidth (int width) noexcept { editorWidth.store (width); }
    unsigned int getEditorWidthRevision() const noexcept { return widthRevision.load(); }
    // Moves with every state restore.
    unsigned int getStateRestoreRevision() const noexcept { return restoreRevision.load(); }

    juce::String getLastPresetName() const;
    void setLastPresetName (const juce::String& name);
    juce::String getLastPresetSource() const;
    void setLastPresetSource (const juce::String& source);
    bool isPresetModified() const noexcept { return presetModified.load(); }
    void setPresetModified (bool modified) noexcept { presetModified.store (modified); }

    // Slots 1..5; any other index gives an empty view or does nothing. Only a state tree
    // ("ORVANE_STATE") occupies a slot, and it is kept without the session children
    // (favourites, previous values), so that slots never nest.
    FavouriteSlotView getFavouriteSlot (int index) const;
    void storeFavouriteSlot (int index, const juce::String& name, const juce::ValueTree& state);
    void clearFavouriteSlot (int index);

    // A/B compare: slot 0 (A) or 1 (B). A stored slot holds a state tree without the
    // session children, like a favourite; anything else empties it. Other indices give
    // an invalid tree or do nothing.
    juce::ValueTree getCompareSlot (int slot) const;
    void storeCompareSlot (int slot, const juce::ValueTree& state);
    int getActiveCompareSlot() const noexcept { return activeCompareSlot.load(); }
    void setActiveCompareSlot (int slot) noexcept;

    // The map entry, else the parameter's current plain value, else 0.
    float getPreviousValue (const juce::String& parameterId) const;
    void setPreviousValue (const juce::String& parameterId, float value);
    float getCommittedValue (const juce::String& parameterId) const;
    void setCommittedValue (const juce::String& parameterId, float value);

    // Both maps from every parameter's current plain value.
    void snapshotPreviousValues();

    // Saving: the attributes and the "OrvanePreviousValues", "Favourites" and
    // "CompareSlots" children.
    void writeTo (juce::ValueTree& state) const;

    // Restoring, before the parameters are replaced: skin, width, preset information.
    void restoreEditorState (const juce::ValueTree& state);
    // Restoring, after the parameters are replaced: previous values, favourites and the
    // compare slots (a state without them leaves A active and both slots empty).
    void restoreValuesAndFavourites (const juce::ValueTree& state);

private:
    struct Slot
    {
        bool occupied = false;
        juce::String name;
        juce::ValueTree state;
    };

    using ValueMap = std::map<juce::String, float>;

    float currentValue (const juce::String& parameterId, bool& found) const;
    float lookUp (const ValueMap& map, const juce::String& parameterId) const;
    void fillWithCurrentValues (ValueMap& map) const;
    static juce::ValueTree slotTreeFrom (const juce::ValueTree& state);
    static bool isValidSlot (int index) noexcept { return index >= 1 && index <= kNumFavouriteSlots; }
    static bool isCompareSlot (int slot) noexcept { return slot >= 0 && slot < kNumCompareSlots; }

    juce::AudioProcessorValueTreeState& parameters;

    mutable std::mutex skinLock;
    juce::String skin { "nevy" };

    std::atomic<int> editorWidth { 0 };
    std::atomic<unsigned int> widthRevision { 0 };
    std::atomic<unsigned int> restoreRevision { 0 };

    mutable std::mutex presetLock;
    juce::String lastPresetName, lastPresetSource;
    std::atomic<bool> presetModified { false };

    mutable std::mutex favouritesLock;
    std::array<Slot, kNumFavouriteSlots> slots;

    mutable std::mutex compareLock;
    std::array<juce::ValueTree, kNumCompareSlots> compareSlots;
    std::atomic<int> activeCompareSlot { 0 };

    mutable std::mutex valuesLock;
    ValueMap previous, committed;
};
} // namespace orvane
