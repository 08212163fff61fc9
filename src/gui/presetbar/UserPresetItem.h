#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
class PresetBar;

// A user preset row of the preset menu with its delete cross on the right.
class UserPresetItem : public juce::PopupMenu::CustomComponent
{
public:
    UserPresetItem (PresetBar& owner, const juce::String& name, const juce::File& file, float scale);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // A release at this local position: the delete cross asks for confirmation,
    // anywhere else picks the preset.
    void releasedAt (juce::Point<int> position);
    juce::Rectangle<int> getDeleteArea() const;
    const juce::String& getPresetName() const noexcept { return presetName; }
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::Component::SafePointer<PresetBar> bar;
    juce::String presetName;
    juce::File file;
    float scale;
    bool pointerOverDelete = false;
};
} // namespace orvane::gui
