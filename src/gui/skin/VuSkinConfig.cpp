/*
 * Keeps each skin's needle geometry in one function-local static map. Looking up a name that was
 * never set returns a default-constructed VuSkinConfig.
 */
#include "gui/skin/VuSkinConfig.h"

#include <map>

namespace orvane::gui
{
namespace
{
std::map<juce::String, VuSkinConfig>& vuTable()
{
    static std::map<juce::String, VuSkinConfig> table;
    return table;
}
} // namespace

VuSkinConfig vuConfigForSkin (const juce::String& skinName)
{
    const auto& table = vuTable();
    const auto it = table.find (skinName);
    return it != table.end() ? it->second : VuSkinConfig {};
}

void clearVuSkinConfigs()
{
    vuTable().clear();
}

void setVuSkinConfig (const juce::String& skinName, const VuSkinConfig& config)
{
    vuTable()[skinName] = config;
}
} // namespace orvane::gui
