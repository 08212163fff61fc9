#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::gui
{
// "Remove this user preset?" with "Yes" and "No", shown beside the delete cross.
class DeleteConfirmPopup : public juce::Component
{
public:
    DeleteConfirmPopup (const juce::File& file, float scale);

    void paint (juce::Graphics&) override;
    void resized() override;
    // Escape answers "No".
    bool keyPressed (const juce::KeyPress&) override;

    const juce::File& getFile() const noexcept { return file; }
    juce::TextButton& getYesButton() noexcept { return yesButton; }
    juce::TextButton& getNoButton() noexcept { return noButton; }

    std::function<void()> onYes, onNo;

private:
    juce::File file;
    juce::Label message;
    juce::TextButton yesButton { "Yes" }, noButton { "No" };
};
} // namespace orvane::gui
