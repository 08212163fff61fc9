#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane::gui
{
// The four stereo-link pills folded into one, for narrow windows: shows how many are on;
// its owner opens the menu of the four from onClick.
class LinkMenuPill : public juce::Button
{
public:
    explicit LinkMenuPill (std::function<int()> countLinksOn);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    int linksOn() const;
    void refresh();

private:
    std::function<int()> countLinksOn;
    int shownCount = -1;
};
} // namespace orvane::gui
