#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::gui
{
// The in-editor user guide: a dark rounded panel over the skin with a title, a close
// button, a wrapping row of section buttons and a scrolling text view. The text comes
// from "guide_text.txt" in the configs folder; heading markers and "**" are stripped,
// rule lines become box-drawing rules, and every "## " heading starts a section with a
// button. Laid out in fixed units of 1388 x 686 that the editor scales to fit.
class OrvaneGuidePopup : public juce::Component
{
public:
    struct Section
    {
        juce::String title; // the button text
        int line = 0;       // source line that starts the section
        int offset = 0;     // character offset of that line in the display text
    };

    // A viewport that reports every change of its visible area.
    class TrackingViewport : public juce::Viewport
    {
    public:
        std::function<void()> onVisibleAreaChanged;
        void visibleAreaChanged (const juce::Rectangle<int>&) override;
    };

    // The scrolled content: the text view inset by 20 units, and the measured text height.
    class ContentPanel : public juce::Component
    {
    public:
        ContentPanel();
        void resized() override;

        juce::TextEditor textView;
        int cachedTextHeight = 0; // 0 or less: measure again
        int cachedWidth = 0;      // the panel width the height was measured for
    };

    // The row of section buttons, wrapping onto further rows of 26 units.
    class NavBar : public juce::Component
    {
    public:
        std::function<void (int)> onSectionClicked;

        void setSections (const std::vector<Section>& sections);
        void setCurrentSection (int index);
        int getHighlightedIndex() const noexcept { return highlighted; }
        int getNumButtons() const noexcept { return buttons.size(); }
        juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }

        // Rows the buttons need at the given width (at least one).
        int rowsForWidth (int availableWidth) const;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        int buttonWidth (int index) const;

        juce::OwnedArray<juce::TextButton> buttons;
        int highlighted = 0;
    };

    //==============================================================================
    // Reads "guide_text.txt" from the configs folder, or shows where it was expected.
    // Height of the guide's text, in its layout units.
    static constexpr float kTextHeight = 15.0f;

    OrvaneGuidePopup();
    // Shows the given text instead of the file.
    explicit OrvaneGuidePopup (const juce::String& guideText);
    ~OrvaneGuidePopup() override;

    // Shows the guide when hidden and hides it when shown; returns whether it is now visible.
    bool toggleVisibility();

    void scrollToSection (int index);
    void updateCurrentSection();

    // Text rules, shared with whatever else wants to show the guide the same way.
    static juce::String displayLine (const juce::String& rawLine);
    static juce::String sectionTitle (const juce::String& rawHeadingLine);
    static juce::String readGuideText();

    //==============================================================================
    const std::vector<Section>& getSections() const noexcept { return sections; }
    int getCurrentSection() const noexcept { return currentSection; }
    NavBar& getNavBar() noexcept { return *navBar; }
    TrackingViewport& getViewport() noexcept { return *viewport; }
    ContentPanel& getContentPanel() noexcept { return *contentPanel; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    // The text as shown (or as it will be shown, before the first showing).
    juce::String getDisplayText() const;
    // The panel rectangle inside the popup's bounds.
    juce::Rectangle<int> getPanelBounds() const;
    // Top of a section's first line, in content panel coordinates.
    int lineTopOfSection (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    // Escape closes it; the arrow and Page keys scroll the text.
    bool keyPressed (const juce::KeyPress&) override;

    // The panel's share of the popup's width and height (0.5 and 0.8 unless the editor
    // enlarges it so that small windows keep the text legible).
    void setPanelFractions (float widthFraction, float heightFraction);
    float getPanelWidthFraction() const noexcept { return panelWidthFraction; }

private:
    void build (const juce::String& text);

    std::unique_ptr<TrackingViewport> viewport;
    std::unique_ptr<ContentPanel> contentPanel;
    std::unique_ptr<NavBar> navBar;
    juce::TextButton closeButton { "X" };
    std::vector<Section> sections;
    int currentSection = 0;
    juce::String fullDisplayText;
    bool textLoaded = false;
    float panelWidthFraction = 0.5f, panelHeightFraction = 0.8f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneGuidePopup)
};
} // namespace orvane::gui
