#include "presets/PresetFiles.h"

#include "support/BoundedXml.h"
#include "support/DebugLog.h"
#include "presets/PresetTrees.h"

#include <cmath>

namespace orvane::presets
{
namespace
{
    constexpr const char* kRootTag = "OrvanePreset";
    constexpr const char* kStateTag = "OrvaneState";
    constexpr int kFormatVersion = 1;

    // Preset files are shared between users and machines: the same limits as a host's
    // state block.
    std::unique_ptr<juce::XmlElement> parsePresetDocument (const juce::File& file, juce::String* whyRefused)
    {
        return BoundedXml::parseFile (file, kRootTag, whyRefused);
    }

    juce::XmlElement* firstElementChild (const juce::XmlElement& parent)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement())
                return child;

        return nullptr;
    }

    bool isFileNameUnsafe (juce::juce_wchar c)
    {
        return c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
    }
} // namespace

PresetInfo readPresetInfo (const juce::File& file)
{
    PresetInfo info;
    if (! file.existsAsFile())
        return info;

    // Every file in the user's folder is read for the menu, damaged or not: through the
    // same limits as a load, since JUCE's reader runs past the end of text that is not
    // UTF-8.
    const auto xml = parsePresetDocument (file, nullptr);
    if (xml == nullptr)
        return info;

    info.name = xml->hasAttribute ("name") ? xml->getStringAttribute ("name")
                                           : file.getFileNameWithoutExtension();
    info.author = xml->getStringAttribute ("author");
    info.category = xml->getStringAttribute ("category");
    info.created = xml->getStringAttribute ("created");
    info.version = xml->getIntAttribute ("version", kFormatVersion);
    return info;
}

juce::String sanitisePresetName (const juce::String& name)
{
    juce::String safe;
    safe.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        safe << (isFileNameUnsafe (c) ? juce::juce_wchar ('_') : c);
    }

    safe = safe.trim();
    return safe.isEmpty() ? juce::String ("Untitled") : safe;
}

juce::File saveUserPreset (const juce::String& name,
                           const juce::String& category,
                           juce::AudioProcessorValueTreeState& state,
                           const juce::String& author,
                           const juce::File& folder)
{
    const auto safeName = sanitisePresetName (name);

    if (! folder.isDirectory())
        folder.createDirectory();

    if (! folder.isDirectory())
        return {};

    const auto file = folder.getChildFile (safeName + kPresetExtension);
    return writePresetFile (file, name, category, state, author, {}) ? file : juce::File {};
}

bool writePresetFile (const juce::File& file,
                      const juce::String& name,
                      const juce::String& category,
                      juce::AudioProcessorValueTreeState& state,
                      const juce::String& author,
                      const juce::String& created)
{
    juce::XmlElement root (kRootTag);
    root.setAttribute ("version", kFormatVersion);
    root.setAttribute ("name", name);
    root.setAttribute ("author", author);
    root.setAttribute ("category", category);
    root.setAttribute ("created", created.isNotEmpty() ? created
                                                       : juce::Time::getCurrentTime().toISO8601 (true));

    const auto tree = soundOf (state.copyState());

    auto stateXml = tree.createXml();
    if (stateXml == nullptr)
        return false;

    root.createNewChildElement (kStateTag)->addChildElement (stateXml.release());
    return root.writeTo (file);
}

juce::ValueTree readPresetState (const juce::File& file)
{
    const auto refuse = [&file] (const juce::String& why) {
        debugLog().logError ("preset " + file.getFullPathName() + " not loaded, the settings stay as they were: " + why);
        return juce::ValueTree();
    };
    juce::String whyRefused;
    const auto xml = parsePresetDocument (file, &whyRefused);
    if (xml == nullptr)
        return refuse (whyRefused);
    if (const int version = xml->getIntAttribute ("version", kFormatVersion); version > kFormatVersion)
        return refuse ("it was written by a newer version (format " + juce::String (version) + ", this build reads "
                       + juce::String (kFormatVersion) + ")");

    const auto* stateElement = xml->getChildByName (kStateTag);
    const auto* treeXml = stateElement != nullptr ? firstElementChild (*stateElement) : nullptr;
    if (treeXml == nullptr)
        return refuse ("it holds no settings");

    auto tree = juce::ValueTree::fromXml (*treeXml);

    // A tree of another type would be accepted by the value tree state, but every
    // state saved from then on would carry that type and be refused on restore.
    if (! tree.isValid() || ! tree.hasType (kStateType))
        return refuse ("its settings are not a state of this plug-in");

    sanitiseValues (tree);
    return tree;
}

void applyPresetState (const juce::ValueTree& presetState, juce::AudioProcessorValueTreeState& state)
{
    auto tree = presetState.createCopy();
    patchPersonalPreferences (tree, state.copyState());
    replaceParameterState (state, tree);
}

bool loadPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state)
{
    const auto tree = readPresetState (file);
    if (! tree.isValid())
        return false;
    applyPresetState (tree, state);
    return true;
}

void replaceParameterState (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& tree)
{
    state.replaceState (tree);

    // The value tree state has set each parameter whose plain value differs; one whose
    // normalised value merely rounds to the same plain value is left where it was, and
    // the host is not told about it. A host that set a choice to 0.37 would go on
    // showing 0.37 where the loaded sound holds exactly 1/3.
    constexpr float kSameNormalisedValue = 1.0e-6f;
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto* plain = state.getRawParameterValue (ranged->paramID);
        if (plain == nullptr)
            continue;
        const float normalised = ranged->convertTo0to1 (plain->load());
        if (std::abs (ranged->getValue() - normalised) > kSameNormalisedValue)
            ranged->setValueNotifyingHost (normalised);
        else
            ranged->sendValueChangedMessageToListeners (ranged->getValue());
    }
}
} // namespace orvane::presets
