#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// A user preset just deleted, greyed out in the row it had, so that the menu reopened
// after a delete moves nothing else under the pointer. It cannot be chosen.
class DeletedPresetItem : public juce::PopupMenu::CustomComponent
{
public:
    DeletedPresetItem (const juce::String& name, float scale);
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::String presetName;
    float scale;
};
} // namespace orvane::gui
