/*
 * Shows the guide as a centred rounded panel over the editor: the text is read from the configs
 * folder (or replaced by a not-found message), turned line by line into plain display text, and
 * each "## " heading is recorded as a section with its character offset in that text. A wrapping
 * row of section buttons sits above a viewport that scrolls a read-only text view. Clicking a
 * button scrolls to its section, and every scroll reports back through the tracking viewport so
 * the lit button follows the reading position. The text view is filled only on the first
 * toggleVisibility, so until then the display text lives in fullDisplayText. Escape, the close
 * button and a click outside the panel hide it.
 */
#include "gui/editor/OrvaneGuidePopup.h"
#include "support/ResourceFolders.h"

#include "gui/skin/SkinLayout.h"

namespace orvane::gui
{
namespace
{
    // It contains no "## " line, so no sections are made and the nav bar keeps the
    // kEmptyNavHeight.
    const juce::String kMissingText = "Orvane 7 guide text file not found.\nExpected location: configs/guide_text.txt";
    // Names the version, so that a user reporting a problem can read it off the panel.
    const juce::String kTitle = "Orvane 7 Guide (version " JucePlugin_VersionString ")";

    // Each wrapped row is 4 pixels taller than its buttons, which leaves a gap between rows.
    constexpr int kNavRowHeight = 26;
    constexpr int kNavButtonHeight = 22;
    constexpr int kEmptyNavHeight = 34;
    constexpr int kSectionTopTolerance = 12; // a section counts as current once its first line is this close to the top
    constexpr int kScrollHeadroom = 8;       // space left above a section's first line when jumping to it

    // Both rowsForWidth and NavBar::resized measure with this font, so the row count and the
    // placed buttons agree.
    juce::Font navFont() { return juce::Font (13.0f); }

    // Level-two headings only: "## Tone" starts a section, while "# Title" and "### Detail" do
    // not.
    bool isSectionHeading (const juce::String& rawLine)
    {
        return rawLine.startsWith ("## ") && ! rawLine.startsWith ("### ");
    }
} // namespace

//==============================================================================
void OrvaneGuidePopup::TrackingViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // build sets this to updateCurrentSection; with no callback set, scrolling does nothing extra.
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

//==============================================================================
OrvaneGuidePopup::ContentPanel::ContentPanel()
{
    textView.setMultiLine (true, true);
    textView.setReadOnly (true);
    textView.setCaretVisible (false);
    textView.setScrollbarsShown (false);
    textView.setPopupMenuEnabled (false);
    textView.setWantsKeyboardFocus (false); // keys go to the popup (Escape, scrolling)
    // Presses and the wheel go through to the panel and the viewport that scrolls it.
    textView.setInterceptsMouseClicks (false, false);
    textView.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF16161C));
    textView.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFDCDCDC));
    textView.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    textView.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    // The editor divides its minimum legible size by this same kTextHeight to decide when to
    // shrink the guide's units.
    textView.setFont (juce::Font (kTextHeight));
    addAndMakeVisible (textView);
}

void OrvaneGuidePopup::ContentPanel::resized()
{
    // After the popup sizes the panel to cachedTextHeight, this trims the view back to the
    // measured text height: the 40 added there is these two 20-pixel margins.
    textView.setBounds (getLocalBounds().reduced (20));
}

//==============================================================================
void OrvaneGuidePopup::NavBar::setSections (const std::vector<Section>& sections)
{
    // Rebuilt from scratch each call; each click handler captures its own index and passes it to
    // onSectionClicked.
    buttons.clear();
    for (size_t i = 0; i < sections.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (sections[i].title));
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF23232A));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF5F4632));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFC8C8D2));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
        button->setClickingTogglesState (false);
        // The guide opens at the top, which belongs to the first section: light it from the start.
        button->setToggleState (static_cast<int> (i) == highlighted, juce::dontSendNotification);
        const auto index = static_cast<int> (i);
        button->onClick = [this, index]
        {
            if (onSectionClicked)
                onSectionClicked (index);
        };
        addAndMakeVisible (button);
    }
    resized();
    repaint();
}

// The early return keeps the calls made on every scroll cheap while the section stays the same.
void OrvaneGuidePopup::NavBar::setCurrentSection (int index)
{
    if (index == highlighted)
        return;
    highlighted = index;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

int OrvaneGuidePopup::NavBar::buttonWidth (int index) const
{
    // Text width plus 24 pixels of padding; a 60-pixel title gives an 84-pixel button.
    return juce::roundToInt (navFont().getStringWidthFloat (buttons[index]->getButtonText())) + 24;
}

// Must wrap exactly as resized does, or the bar's height will not fit its rows. Widths 84, 84, 84
// in 180 pixels: 88, then 176, then 176 + 84 > 180 wraps, giving 2 rows.
int OrvaneGuidePopup::NavBar::rowsForWidth (int availableWidth) const
{
    int rows = 1;
    int x = 0;
    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto w = buttonWidth (i);
        // The x > 0 test puts an overwide button alone on its row instead of adding an empty row
        // before it.
        if (x > 0 && x + w > availableWidth)
        {
            x = 0;
            ++rows;
        }
        x += w + 4;
    }
    return rows;
}

void OrvaneGuidePopup::NavBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF101014));
    g.setColour (juce::Colour (0xFF3C3C4B));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, static_cast<float> (getWidth()));
}

void OrvaneGuidePopup::NavBar::resized()
{
    int x = 0;
    // Starting at 6, the last of n rows ends at n * 26 + 2, inside the n * 26 + 8 height that
    // OrvaneGuidePopup::resized gives the bar.
    int y = 6;
    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto w = buttonWidth (i);
        if (x > 0 && x + w > getWidth())
        {
            x = 0;
            y += kNavRowHeight;
        }
        buttons[i]->setBounds (x, y, w, kNavButtonHeight);
        x += w + 4;
    }
}

//==============================================================================
OrvaneGuidePopup::OrvaneGuidePopup() : OrvaneGuidePopup (readGuideText())
{
}

OrvaneGuidePopup::OrvaneGuidePopup (const juce::String& guideText)
{
    build (guideText);
}

OrvaneGuidePopup::~OrvaneGuidePopup()
{
    // The false flag detaches the panel without deleting it, since contentPanel owns it and not
    // the viewport.
    viewport->setViewedComponent (nullptr, false);
}

juce::String OrvaneGuidePopup::readGuideText()
{
    const auto configs = findConfigsFolder();
    // A missing folder or file gives kMissingText; an empty file gives an empty guide with no
    // sections.
    if (configs.isDirectory())
        if (const auto file = configs.getChildFile ("guide_text.txt"); file.existsAsFile())
            return file.loadFileAsString();
    return kMissingText;
}

// Drops one heading marker and every "**", and turns a "---" line or a line of 24 underscores into
// 40 box-drawing characters.
juce::String OrvaneGuidePopup::displayLine (const juce::String& rawLine)
{
    auto line = rawLine;
    if (line.startsWith ("### "))
        line = line.substring (4);
    else if (line.startsWith ("## "))
        line = line.substring (3);
    else if (line.startsWith ("# "))
        line = line.substring (2);

    line = line.replace ("**", "");

    const auto trimmed = line.trim();
    if (trimmed == "---" || trimmed == juce::String::repeatedString ("_", 24))
        return juce::String::repeatedString (juce::String::charToString (0x2500), 40);
    return line;
}

juce::String OrvaneGuidePopup::sectionTitle (const juce::String& rawHeadingLine)
{
    // "## Tone (advanced) — notes" becomes "Tone (advanced) — notes"; the bracket at index 5 cuts
    // it there, giving "Tone " and, trimmed, "Tone".
    auto title = rawHeadingLine.substring (3);
    auto end = title.length();
    if (const auto bracket = title.indexOfChar ('('); bracket >= 0)
        end = juce::jmin (end, bracket);
    if (const auto dash = title.indexOfChar (0x2014); dash >= 0)
        end = juce::jmin (end, dash);
    return title.substring (0, end).trim();
}

void OrvaneGuidePopup::build (const juce::String& text)
{
    // Created first because resized, lineTopOfSection and toggleVisibility all reach into it.
    contentPanel = std::make_unique<ContentPanel>();

    juce::StringArray lines;
    lines.addLines (text);

    juce::String display;
    display.preallocateBytes (static_cast<size_t> (text.getNumBytesAsUTF8()) * 2);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& raw = lines[i];
        if (isSectionHeading (raw))
            sections.push_back ({ sectionTitle (raw), i, display.length() });

        display << displayLine (raw);
        // No newline after the last line, so the view gets no empty trailing line.
        if (i < lines.size() - 1)
            display << "\n";
    }
    fullDisplayText = display;

    viewport = std::make_unique<TrackingViewport>();
    // The false flag leaves ownership of the panel with contentPanel.
    viewport->setViewedComponent (contentPanel.get(), false);
    // Only a vertical scrollbar; the text wraps to the width, so nothing scrolls sideways.
    viewport->setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (*viewport);

    navBar = std::make_unique<NavBar>();
    navBar->setSections (sections);
    navBar->onSectionClicked = [this] (int index) { scrollToSection (index); };
    addAndMakeVisible (*navBar);

    // Set only once navBar exists, because updateCurrentSection calls into it.
    viewport->onVisibleAreaChanged = [this] { updateCurrentSection(); };

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF464650));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFFFFF));
    closeButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    // Starts hidden; the editor hears the visibility change and shows or hides its veil with it.
    setVisible (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);

    // Keyboard users can read it, move through its buttons and close it with Escape.
    setTitle (kTitle);
    closeButton.setTitle ("Close guide");
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

bool OrvaneGuidePopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && isVisible())
    {
        setVisible (false);
        return true;
    }
    if (viewport != nullptr && (key == juce::KeyPress::pageDownKey || key == juce::KeyPress::pageUpKey
                                || key == juce::KeyPress::downKey || key == juce::KeyPress::upKey))
    {
        // A page is the view height less 20, so consecutive pages share a strip; arrows move 40
        // pixels, and only the top is clamped here.
        const auto page = viewport->getViewHeight() - 20;
        const auto line = 40;
        const auto delta = key == juce::KeyPress::pageDownKey ? page
                         : key == juce::KeyPress::pageUpKey   ? -page
                         : key == juce::KeyPress::downKey     ? line
                                                              : -line;
        viewport->setViewPosition (0, juce::jmax (0, viewport->getViewPositionY() + delta));
        return true;
    }
    return false;
}

void OrvaneGuidePopup::setPanelFractions (float widthFraction, float heightFraction)
{
    // Both are clamped to 0.1 to 1; an unchanged pair returns before any relayout.
    widthFraction = juce::jlimit (0.1f, 1.0f, widthFraction);
    heightFraction = juce::jlimit (0.1f, 1.0f, heightFraction);
    if (widthFraction == panelWidthFraction && heightFraction == panelHeightFraction)
        return;
    panelWidthFraction = widthFraction;
    panelHeightFraction = heightFraction;
    resized();
    repaint();
}

//==============================================================================
juce::String OrvaneGuidePopup::getDisplayText() const
{
    // Before the first showing the text sits in fullDisplayText; after it, only in the view.
    return textLoaded ? contentPanel->textView.getText() : fullDisplayText;
}

juce::Rectangle<int> OrvaneGuidePopup::getPanelBounds() const
{
    // Centred: a 1388-wide component at fraction 0.5 gives a 694-wide panel starting at x 347.
    const auto pw = juce::roundToInt (panelWidthFraction * getWidth());
    const auto ph = juce::roundToInt (panelHeightFraction * getHeight());
    return { (getWidth() - pw) / 2, (getHeight() - ph) / 2, pw, ph };
}

int OrvaneGuidePopup::lineTopOfSection (int index) const
{
    if (index < 0 || index >= static_cast<int> (sections.size()) || contentPanel == nullptr)
        return 0;
    const auto& view = contentPanel->textView;
    const auto offset = juce::jmax (0, sections[static_cast<size_t> (index)].offset);
    // The caret's top inside the view plus the view's 20-pixel offset gives a y in panel units,
    // which is what the viewport's position uses.
    return view.getCaretRectangleForCharIndex (offset).getY() + view.getY();
}

void OrvaneGuidePopup::paint (juce::Graphics& g)
{
    const auto panel = getPanelBounds().toFloat();
    g.setColour (juce::Colour (0xFF16161C));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xFF50505F));
    g.drawRoundedRectangle (panel, 10.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    // The title fills the panel's top 40 pixels, or the whole panel if it is shorter.
    const auto titleArea = getPanelBounds().withHeight (juce::jmin (getPanelBounds().getHeight(), 40));
    g.drawText (kTitle, titleArea, juce::Justification::centred, true);
}

void OrvaneGuidePopup::resized()
{
    const auto panel = getPanelBounds();
    const auto px = panel.getX(), py = panel.getY(), pw = panel.getWidth(), ph = panel.getHeight();

    // Up to 44 pixels square with an 8-pixel inset: a full-size panel gets a 28 by 28 button at
    // its top right.
    const auto b = juce::jmin (pw, 44);
    const auto bh = juce::jmin (ph, 44);
    closeButton.setBounds (px + pw - b + 8, py + 8, juce::jmax (b - 16, 0), juce::jmax (bh - 16, 0));

    // The content begins 16 pixels under the title band.
    juce::Rectangle<int> content (px + 16, py + bh + 16, juce::jmax (pw - 32, 0), juce::jmax (ph - bh - 32, 0));
    const auto cw = content.getWidth();
    const auto t = viewport->getScrollBarThickness();

    const auto navHeight = navBar->getNumButtons() == 0
                               ? kEmptyNavHeight
                               : navBar->rowsForWidth (juce::jmax (cw - t - 44, 1)) * kNavRowHeight + 8;
    const auto inset = juce::jmin (cw, 20);
    // When cw is at least t + 44, this leaves cw - t - 44, the same width rowsForWidth was given
    // above, keeping the bar clear of the scrollbar column.
    const auto navWidth = (cw - inset) - juce::jmin (cw - inset, t + 24);
    const auto barHeight = juce::jmin (content.getHeight(), navHeight);
    navBar->setBounds (content.getX() + inset, content.getY(), navWidth, barHeight);

    content.removeFromTop (barHeight);
    content.removeFromTop (juce::jmin (content.getHeight(), 4));
    viewport->setBounds (content);

    auto& panelContent = *contentPanel;
    const auto panelWidth = viewport->getWidth() - t - 4;
    // Re-measured only when the width changes or after toggleVisibility zeroes the cache for new
    // text; the 10000-pixel height leaves room for any guide's wrapped lines.
    if (panelContent.cachedTextHeight <= 0 || panelContent.cachedWidth != panelWidth)
    {
        // Measure the wrapped text once per width: lay the view out tall enough for any guide.
        panelContent.textView.setBounds (20, 20, juce::jmax (panelWidth - 40, 1), 10000);
        panelContent.textView.setCaretPosition (0);
        panelContent.cachedTextHeight = panelContent.textView.getTextHeight() + 40;
        panelContent.cachedWidth = panelWidth;
    }
    panelContent.setSize (juce::jmax (panelWidth, 0), panelContent.cachedTextHeight);
}

void OrvaneGuidePopup::mouseDown (const juce::MouseEvent& e)
{
    // The component covers the whole overlay, so any press outside the panel closes it.
    if (! getPanelBounds().contains (e.getPosition()))
        setVisible (false);
}

//==============================================================================
void OrvaneGuidePopup::scrollToSection (int index)
{
    if (index < 0 || index >= static_cast<int> (sections.size()) || contentPanel == nullptr)
        return;

    // The limit stops the last sections from scrolling the text past its end.
    const auto limit = juce::jmax (contentPanel->getHeight() - viewport->getHeight(), 0);
    const auto target = juce::jmin (juce::jmax (lineTopOfSection (index) - kScrollHeadroom, 0), limit);
    viewport->setViewPosition (0, target);

    // The clicked section is the one lit, even when the text ends before it can reach the top.
    currentSection = index;
    navBar->setCurrentSection (index);
}

void OrvaneGuidePopup::updateCurrentSection()
{
    if (sections.empty() || contentPanel == nullptr)
        return;

    const auto top = viewport->getViewPositionY();
    // Starts at 0, so above the first heading the first section stays lit.
    int current = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        // Sections come in text order, so the first one whose line lies more than 12 pixels below
        // the top ends the search.
        if (lineTopOfSection (static_cast<int> (i)) > top + kSectionTopTolerance)
            break;
        current = static_cast<int> (i);
    }

    if (current != currentSection)
    {
        currentSection = current;
        navBar->setCurrentSection (current);
    }
}

bool OrvaneGuidePopup::toggleVisibility()
{
    if (isVisible())
    {
        setVisible (false);
        return false;
    }

    // The first showing moves the text into the view; zeroing cachedTextHeight makes the resized
    // below measure it.
    if (! textLoaded && contentPanel != nullptr)
    {
        // The text view gets the text only now, when someone first reads it.
        contentPanel->textView.setText (fullDisplayText, false);
        contentPanel->cachedTextHeight = 0;
        fullDisplayText = {};
        textLoaded = true;
    }
    setVisible (true);

    // Brought forward with focus, then laid out so the newly loaded text gets its height before
    // focus moves to the panel.
    toFront (true);
    resized();
    if (auto* handler = getAccessibilityHandler())
        handler->grabFocus();
    return true;
}
} // namespace orvane::gui
