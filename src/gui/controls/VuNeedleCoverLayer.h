#pragma once

#include "gui/skin/SkinLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::gui
{
// Redraws a skin picture (the pivot housing, the glass) above a needle.
class VuNeedleCoverLayer : public juce::Component
{
public:
    explicit VuNeedleCoverLayer (const SkinElement& element);
    void paint (juce::Graphics&) override;
    const SkinElement& getElement() const noexcept { return element; }

private:
    SkinElement element;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuNeedleCoverLayer)
};
} // namespace orvane::gui
