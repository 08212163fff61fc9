#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::gui
{
// "RENDER: PLAYBACK / 4x / 8x / 16x": the factor the strip runs at while a host renders
// offline. A click (or Space/Return with the keys) steps to the next choice. It is a
// preference, not a parameter: it reaches the plug-in through the two hooks.
class RenderAtPill : public juce::Button
{
public:
    RenderAtPill (std::function<int()> getIndex, std::function<void (int)> setIndex);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;
    // Takes a setting changed elsewhere (a restored state) into the picture and the title.
    void refresh();
    // The oversampling index shown (0: the playback factor).
    int getShownIndex() const noexcept { return shownIndex; }

private:
    std::function<int()> getIndex;
    std::function<void (int)> setIndex;
    int shownIndex = -1;
};
} // namespace orvane::gui
