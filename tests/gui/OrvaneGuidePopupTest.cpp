/*
 * Checks how the guide popup turns guide text into display lines and section buttons, and how it
 * lays itself out, scrolls and closes. Each layout test sizes the popup to 1388 x 686 and then
 * calls toggleVisibility to show it, and only then reads any bounds. Sections are found on `## `
 * lines. Each section gives a zero-based line number, a character offset into the display text and
 * one nav-bar button, in the same order. The click helper sends real press and release events
 * through a window peer, so the test that uses it first puts a window on the desktop.
 */
#include "gui/editor/OrvaneGuidePopup.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using orvane::gui::OrvaneGuidePopup;
using orvane::gui::testing::pump;

// Forty repeats of one character. displayLine returns this for any line that counts as a
// horizontal rule.
const juce::String kRule = juce::String::repeatedString (juce::String::charToString (0x2500), 40);
const juce::String kEmDash = juce::String::charToString (0x2014);

// A press and release through the window's peer, as the operating system delivers them.
void click (juce::Component& target, juce::Point<int> local)
{
    // The target has a peer only once a window holding it is on the desktop. ASSERT_NE in a void
    // helper returns early and marks the test failed.
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    // The pointer itself goes there too: JUCE asks the window system where it is.
    juce::Desktop::setMousePosition (target.localPointToGlobal (local));
    // The click point goes from target-local to screen coordinates and then to the peer's own
    // coordinates, as float, because handleMouseEvent takes positions relative to the peer.
    const auto position = peer->globalToLocal (target.localPointToGlobal (local).toFloat());
    const auto now = juce::Time::currentTimeMillis();
    // The press carries the left-button flag. The release below has no flags and a time one
    // millisecond later, so the two events reach JUCE as one click.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                            juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 1);
}

// A guide long enough to scroll: `count` sections of `linesEach` lines.
juce::String longGuide (int count, int linesEach)
{
    juce::String text = "# Guide\nOpening words.\n";
    for (int s = 0; s < count; ++s)
    {
        text << "## Section " << s << "\n";
        for (int l = 0; l < linesEach; ++l)
            text << "Line " << l << " of section " << s << ", long enough to be a sentence of the guide.\n";
    }
    return text;
}

// A line that starts with one to three '#' and a blank loses those marks. Pairs of '**' are
// dropped anywhere. Exactly three dashes, or at least 24 underscores, become the rule, even with
// whitespace around them. Twenty-three underscores, four dashes and ordinary indentation stay as
// typed.
TEST (OrvaneGuidePopupTest, LineRulesStripMarkersAndDrawRules)
{
    const struct
    {
        juce::String raw;
        juce::String shown;
    } cases[] = {
        { "# Orvane 7", "Orvane 7" },
        { "## Signal flow (in order)", "Signal flow (in order)" },
        { "### Input stage", "Input stage" },
        { "#No blank after the mark", "#No blank after the mark" },
        { "#### Four marks", "#### Four marks" },
        { "A **bold** word and **another**", "A bold word and another" },
        { "## **Starred** heading", "Starred heading" },
        { "---", kRule },
        { "   ---  ", kRule },
        { juce::String::repeatedString ("_", 24), kRule },
        { "\t" + juce::String::repeatedString ("_", 24) + " ", kRule },
        { juce::String::repeatedString ("_", 23), juce::String::repeatedString ("_", 23) },
        { "----", "----" },
        { "  indented text  ", "  indented text  " },
        { "", "" },
    };

    // The raw line is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ (OrvaneGuidePopup::displayLine (c.raw), c.shown) << c.raw;
}

TEST (OrvaneGuidePopupTest, SecondLevelHeadingsBecomeSectionsWithShortTitles)
{
    // The first line ends in CR LF and the rest in LF. `###` and `##Tight` (no blank) must not
    // start sections.
    const juce::String text = "# Orvane 7\r\n"
                              "Intro with **bold** text.\n"
                              "### Not a section\n"
                              "## Signal flow (in order)\n"
                              "---\n"
                              "## Controls " + kEmDash + " every knob\n"
                              "## (no title)\n"
                              "## **Starred** title\n"
                              "##Tight\n"
                              "## Presets and favourites\n";

    OrvaneGuidePopup guide (text);

    const struct
    {
        juce::String title;
        int line;
        juce::String firstShownLine;
    } expected[] = {
        { "Signal flow", 3, "Signal flow (in order)" },
        { "Controls", 5, "Controls " + kEmDash + " every knob" },
        { "", 6, "(no title)" },
        { "**Starred** title", 7, "Starred title" },
        { "Presets and favourites", 9, "Presets and favourites" },
    };

    const auto& sections = guide.getSections();
    ASSERT_EQ (sections.size(), std::size (expected));
    const auto display = guide.getDisplayText();
    for (size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_EQ (sections[i].title, expected[i].title) << i;
        EXPECT_EQ (sections[i].line, expected[i].line) << i;
        // offset indexes the display text at the first character of the section's shown heading.
        EXPECT_TRUE (display.substring (sections[i].offset).startsWith (expected[i].firstShownLine + "\n")) << i;
        // Button i carries the title of section i, so the bar and the section list must stay in
        // the same order.
        EXPECT_EQ (guide.getNavBar().getButton (static_cast<int> (i))->getButtonText(), expected[i].title);
    }

    // CR LF ends a line like LF; the trailing line end leaves a last, empty line.
    EXPECT_TRUE (display.startsWith ("Orvane 7\nIntro with bold text.\nNot a section\n"));
    EXPECT_TRUE (display.endsWith ("Presets and favourites\n"));
    EXPECT_TRUE (display.contains ("\n" + kRule + "\n"));

    // A heading that begins with "(" still gets its (empty) button, 24 units wide.
    guide.setBounds (0, 0, 1388, 686);
    guide.toggleVisibility();
    EXPECT_EQ (guide.getNavBar().getButton (2)->getWidth(), 24);
    // Laying out and showing the popup leaves the display text unchanged.
    EXPECT_EQ (guide.getDisplayText(), display);
}

TEST (OrvaneGuidePopupTest, PanelGeometryAtTheOverlaySize)
{
    OrvaneGuidePopup guide ("## One\ntext\n## Two\ntext\n");
    guide.setBounds (0, 0, 1388, 686);
    guide.toggleVisibility();

    // The panel is half the overlay width and centred across it: 347 + 694 + 347 = 1388. It runs
    // from y 68 to 617 of 686.
    EXPECT_EQ (guide.getPanelBounds(), juce::Rectangle<int> (347, 68, 694, 549));
    // The close button is 28 square and sits 8 in from the panel's top and right edges: 76 = 68 +
    // 8, and 1005 + 28 = 1041 - 8.
    EXPECT_EQ (guide.getCloseButton().getBounds(), juce::Rectangle<int> (1005, 76, 28, 28));

    // Content area (363, 128, 662, 473): the bar on one row of 26 + 8, then 4 of gap.
    const auto t = guide.getViewport().getScrollBarThickness();
    // The content area is the panel inset by 16 at the sides and bottom and by 60 at the top: 363
    // = 347 + 16, 128 = 68 + 60, 662 = 694 - 32. The bar starts 20 in and stops t + 24 short of
    // the right edge.
    EXPECT_EQ (guide.getNavBar().getBounds(), juce::Rectangle<int> (383, 128, 642 - (t + 24), 34));
    // The viewport starts below the bar and its 4 of gap, 166 = 128 + 34 + 4, and fills the rest
    // of the content area: 166 + 435 = 601.
    EXPECT_EQ (guide.getViewport().getBounds(), juce::Rectangle<int> (363, 166, 662, 435));
    // The text panel inside the viewport leaves room for the vertical scroll bar plus 4.
    EXPECT_EQ (guide.getContentPanel().getWidth(), 662 - t - 4);
}

// A not-found message or empty text gives no `##` lines. The text is shown exactly as given, and
// the bar keeps its one-row height, so the viewport does not move up.
TEST (OrvaneGuidePopupTest, MissingOrEmptyTextLeavesTheBarEmptyButInPlace)
{
    const struct
    {
        juce::String text;
    } cases[] = { { "Orvane 7 guide text file not found.\nExpected location: configs/guide_text.txt" }, { "" } };

    for (const auto& c : cases)
    {
        OrvaneGuidePopup guide (c.text);
        guide.setBounds (0, 0, 1388, 686);
        guide.toggleVisibility();
        EXPECT_EQ (guide.getNavBar().getNumButtons(), 0);
        EXPECT_EQ (guide.getNavBar().getHeight(), 34);
        EXPECT_EQ (guide.getDisplayText(), c.text);

        // Requests for sections that do not exist do nothing.
        guide.scrollToSection (0);
        guide.scrollToSection (-1);
        // Out-of-range section indices must leave the view at the top.
        EXPECT_EQ (guide.getViewport().getViewPositionY(), 0);
    }
}

TEST (OrvaneGuidePopupTest, ManySectionsWrapTheBarAndShrinkTheText)
{
    // Three sections fit on one bar row; forty must wrap, so `few` is the one-row baseline.
    OrvaneGuidePopup few (longGuide (3, 2));
    OrvaneGuidePopup many (longGuide (40, 2));
    for (auto* guide : { &few, &many })
    {
        guide->setBounds (0, 0, 1388, 686);
        guide->toggleVisibility();
    }

    const auto& bar = many.getNavBar();
    const auto t = many.getViewport().getScrollBarThickness();
    // 662 - t - 44 is the bar's width at this size (642 - t - 24), so rowsForWidth reports the
    // rows the bar actually laid out.
    const auto rows = bar.rowsForWidth (662 - t - 44);
    ASSERT_GT (rows, 1);
    EXPECT_EQ (bar.getHeight(), rows * 26 + 8);
    // Each extra bar row of 26 comes out of the viewport's height, not out of the panel's.
    EXPECT_EQ (few.getViewport().getHeight() - many.getViewport().getHeight(), (rows - 1) * 26);

    // Buttons run left to right and wrap to a new row 26 units lower.
    int wraps = 0;
    for (int i = 1; i < bar.getNumButtons(); ++i)
    {
        const auto previous = bar.getButton (i - 1)->getBounds();
        const auto current = bar.getButton (i)->getBounds();
        if (current.getY() == previous.getY())
            EXPECT_EQ (current.getX(), previous.getRight() + 4);
        else
        {
            EXPECT_EQ (current.getY(), previous.getY() + 26);
            // Button x is relative to the bar, so a wrapped row starts at 0.
            EXPECT_EQ (current.getX(), 0);
            ++wraps;
        }
    }
    EXPECT_EQ (wraps, rows - 1);
}

TEST (OrvaneGuidePopupTest, ScrollingTracksTheCurrentSection)
{
    OrvaneGuidePopup guide (longGuide (12, 30));
    guide.setBounds (0, 0, 1388, 686);
    guide.toggleVisibility();

    auto& viewport = guide.getViewport();
    const auto& bar = guide.getNavBar();
    const auto last = static_cast<int> (guide.getSections().size()) - 1;

    // The last section cannot reach the top of the view, yet its button is the lit one.
    guide.scrollToSection (last);
    const auto limit = guide.getContentPanel().getHeight() - viewport.getHeight();
    EXPECT_EQ (viewport.getViewPositionY(), juce::jmin (guide.lineTopOfSection (last) - 8, limit));
    EXPECT_EQ (guide.getCurrentSection(), last);
    EXPECT_EQ (bar.getHighlightedIndex(), last);
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ (bar.getButton (i)->getToggleState(), i == last) << i;

    // Scrolling by hand (view top = line top - aboveLineTop): a section is current once its
    // first line is at most 12 units below the top of the view.
    const struct
    {
        int section;
        int aboveLineTop;
        int expectedCurrent;
    } cases[] = {
        { 6, 0, 6 }, { 6, 12, 6 }, { 6, 13, 5 }, { 6, -40, 6 }, { 3, 0, 3 }, { 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        viewport.setViewPosition (0, guide.lineTopOfSection (c.section) - c.aboveLineTop);
        EXPECT_EQ (guide.getCurrentSection(), c.expectedCurrent) << c.section << " " << c.aboveLineTop;
        EXPECT_EQ (bar.getHighlightedIndex(), c.expectedCurrent);
    }

    // A section button scrolls to its section.
    bar.getButton (8)->triggerClick();
    // triggerClick is delivered through the message loop, so the scroll happens only after
    // pumping.
    ASSERT_TRUE (orvane::gui::testing::pumpUntil ([&] { return guide.getCurrentSection() == 8; }));
    EXPECT_EQ (viewport.getViewPositionY(), guide.lineTopOfSection (8) - 8);
}

TEST (OrvaneGuidePopupTest, APressOutsideThePanelClosesAndReopeningKeepsThePlace)
{
    orvane::gui::testing::tolerateMissingWindowManager();
    juce::Component window;
    // The window is offset from the screen origin so that local, global and peer coordinates
    // differ, which the click helper has to handle.
    window.setBounds (20, 20, 1388, 686);
    OrvaneGuidePopup guide (longGuide (12, 30));
    window.addChildComponent (guide);
    guide.setBounds (0, 0, 1388, 686);
    window.addToDesktop (0);
    window.setVisible (true);
    pump (20);

    // toggleVisibility returns the new visibility, so true here means it has just been shown.
    ASSERT_TRUE (guide.toggleVisibility());
    guide.scrollToSection (7);
    const auto position = guide.getViewport().getViewPositionY();

    // On the text: stays open. Around the panel: closes.
    click (guide, guide.getViewport().getBounds().getCentre());
    EXPECT_TRUE (guide.isVisible());
    // x 100 is left of the panel's x 347, so this press lands on the overlay around the panel.
    click (guide, { 100, 300 });
    EXPECT_FALSE (guide.isVisible());

    EXPECT_TRUE (guide.toggleVisibility());
    // Hiding keeps the viewport's scroll position, so reopening shows the same place and the same
    // current section.
    EXPECT_EQ (guide.getViewport().getViewPositionY(), position);
    EXPECT_EQ (guide.getCurrentSection(), 7);

    // The close button and the toggle both hide it.
    click (guide.getCloseButton(), guide.getCloseButton().getLocalBounds().getCentre());
    EXPECT_FALSE (guide.isVisible());
    EXPECT_TRUE (guide.toggleVisibility());
    EXPECT_FALSE (guide.toggleVisibility());

    window.removeFromDesktop();
}
// The guide that ships with the plug-in: every section gets a distinct, readable button.
TEST (OrvaneGuidePopupTest, ShippedGuideHasDistinctSectionTitles)
{
    // The file is found from this source file's location, three directories up and then under
    // resources/configs.
    const auto file = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("resources/configs/guide_text.txt");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    OrvaneGuidePopup guide (file.loadFileAsString());
    ASSERT_FALSE (guide.getSections().empty());

    juce::StringArray titles;
    for (const auto& section : guide.getSections())
    {
        EXPECT_TRUE (section.title.isNotEmpty()) << "line " << section.line;
        EXPECT_FALSE (section.title.contains ("**")) << section.title;
        // Titles seen so far are collected, so any title repeated in the shipped guide fails on
        // its second use.
        EXPECT_FALSE (titles.contains (section.title)) << section.title;
        titles.add (section.title);
    }
}
} // namespace
