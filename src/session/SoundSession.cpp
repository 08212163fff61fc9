#include "session/SoundSession.h"

#include "session/ParameterOwner.h"
#include "session/PluginState.h"
#include "presets/PresetTrees.h"
#include "support/DebugLog.h"

namespace orvane
{
namespace
{
    constexpr const char* kOversamplingId = "output-oversampling";
} // namespace

SoundSession::SoundSession() : SoundSession (std::make_unique<ParameterOwner>(), nullptr, {})
{
}

SoundSession::SoundSession (juce::AudioProcessor& owner, std::function<void()> requestPresetFade)
    : SoundSession (nullptr, &owner, std::move (requestPresetFade))
{
}

SoundSession::SoundSession (std::unique_ptr<juce::AudioProcessor> ownOwner, juce::AudioProcessor* owner,
                            std::function<void()> requestPresetFade)
    : ownedOwner (std::move (ownOwner)),
      parameters (owner != nullptr ? *owner : *ownedOwner, nullptr, kStateType, createParameterLayout()),
      switcher (parameters, memory, interlock, std::move (requestPresetFade))
{
    cache.fill (parameters);
    // A switch changed on the panel, by a host or on a command line acts on the others;
    // any other change but the oversampling choice tells the interlock that a load landed.
    for (auto* parameter : getParameterList())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID != kOversamplingId)
            listened.add (withId->paramID);
    for (const auto& id : listened)
        parameters.addParameterListener (id, this);
    memory.snapshotPreviousValues();
}

SoundSession::~SoundSession()
{
    for (const auto& id : listened)
        parameters.removeParameterListener (id, this);
}

void SoundSession::parameterChanged (const juce::String& parameterID, float newValue)
{
    interlock.switchChanged (parameterID, newValue);
}

void SoundSession::setUnitSeed (std::uint64_t seed) noexcept
{
    if (seed != 0)
        unitSeed.store (seed);
}

void SoundSession::setRenderAt (int oversamplingIndex) noexcept
{
    renderAt.store (pluginstate::renderAtToText (oversamplingIndex) == pluginstate::renderAtToText (0) ? 0 : oversamplingIndex);
}

std::uint64_t SoundSession::seedOf (const juce::ValueTree& state)
{
    return state.hasProperty (pluginstate::kSeedAttribute)
               ? pluginstate::seedFromText (state.getProperty (pluginstate::kSeedAttribute).toString())
               : 0;
}

void SoundSession::writeState (juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();
    presets::removeSessionChildren (state);

    state.setProperty (pluginstate::kSeedAttribute, pluginstate::seedToText (unitSeed.load()), nullptr);
    if (const auto saved = interlock.savedStagesText(); saved.isNotEmpty())
        state.setProperty (pluginstate::kSavedStagesAttribute, saved, nullptr);
    else
        state.removeProperty (pluginstate::kSavedStagesAttribute, nullptr);
    memory.writeTo (state);
    state.setProperty (pluginstate::kRenderAtAttribute, pluginstate::renderAtToText (renderAt.load()), nullptr);

    pluginstate::writeBlock (state, destination);
}

void SoundSession::restoreState (const juce::ValueTree& state)
{
    setUnitSeed (seedOf (state));
    memory.restoreEditorState (state);

    // A state from before the setting existed renders at the playback factor; so does one
    // from a later version that names a factor this build does not know.
    int render = 0;
    if (state.hasProperty (pluginstate::kRenderAtAttribute))
    {
        const auto text = state.getProperty (pluginstate::kRenderAtAttribute).toString();
        if (const auto known = pluginstate::renderAtFromText (text))
            render = *known;
        else
            debugLog().logError ("state's \"Render at\" value \"" + text + "\" is unknown: rendering at the playback factor");
    }
    renderAt.store (render);

    // The restored switches are the ones the user saved; the interlock leaves them.
    switcher.restoreParameters (state);
    interlock.restoreSavedStages (state.getProperty (pluginstate::kSavedStagesAttribute).toString());

    memory.restoreValuesAndFavourites (state);
}
} // namespace orvane
