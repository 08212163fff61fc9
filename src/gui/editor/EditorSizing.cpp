/*
 * Keeps the editor's size at the skin canvas's aspect ratio and in step with a stored width.
 * Widths are held between a minimum scale and kMaximumScale, and within the work area of the
 * display. The minimum is raised when the skin switch sits near the top. Heights follow from the
 * canvas ratio. resized stores each size except a drift, and tick picks up widths stored elsewhere
 * through a revision counter. The corner grip reports the start, bounds and end of each drag. This
 * lets resized spot a host's answer to a drag, a width more than 2 px off within 400 ms of it, and
 * put the dragged width back asynchronously.
 */
#include "gui/editor/EditorSizing.h"

#include "gui/editor/EditorTables.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
constexpr juce::uint32 kHostDriftWindowMs = 400;
constexpr int kDriftTolerancePx = 2;
} // namespace

EditorSizing::EditorSizing (juce::AudioProcessorEditor& e, const SkinLayout& l, const SkinHooks& hooks)
    : editor (e), layout (l), skinHooks (hooks)
{
}

int EditorSizing::canvasWidth() const noexcept
{
    // Falls back to the default canvas without a layout, and never returns below 1, so the ratios
    // in the methods below never divide by zero.
    return layout.loaded ? juce::jmax (1, layout.canvasWidth) : SkinLayout::kDefaultCanvasWidth;
}

int EditorSizing::canvasHeight() const noexcept
{
    return layout.loaded ? juce::jmax (1, layout.canvasHeight) : SkinLayout::kDefaultCanvasHeight;
}

void EditorSizing::readStoredWidth()
{
    if (skinHooks.getEditorWidthRevision)
        widthRevision = skinHooks.getEditorWidthRevision();

    const auto storedWidth = skinHooks.getEditorWidth ? skinHooks.getEditorWidth() : 0;
    // A stored width below 1 counts as none, and the default is half the canvas: 1600 gives 800.
    initialWidth = storedWidth >= 1 ? storedWidth : juce::roundToInt (canvasWidth() * 0.5);
}

void EditorSizing::applyInitialSize()
{
    updateSizeLimits();
    applyWidth (initialWidth);
}

double EditorSizing::minimumScaleForSkinSwitch (int y)
{
    if (y <= 0)
        return 0.25;
    // g is 1 when y ≥ 84 and falls below 1 for smaller y. Scales from 0.25 to 0.5 in steps of
    // 0.005 are tried, and the first whose gap, s·y less two s-scaled terms with floors of 28 and
    // 4, reaches g is returned. For y = 400, s = 0.25 gives 100 − (28 + 4) = 68 ≥ 1, so the result
    // is 0.25.
    const auto g = 1.0 + juce::jmin (y / 2.0 - 42.0, 0.0);
    for (int step = 0;; ++step)
    {
        const auto s = 0.25 + 0.005 * step;
        // The small tolerance keeps 0.5 itself in the search despite floating-point build-up in s.
        if (s > 0.5 + 1.0e-9)
            break;
        const auto gap = s * y - (juce::jmax (68.0 * s, 28.0) + juce::jmax (16.0 * s, 4.0));
        if (gap >= g)
            return s;
    }
    return 0.5;
}

void EditorSizing::updateSizeLimits()
{
    const auto cw = canvasWidth();
    const auto ch = canvasHeight();

    double scale = 0.25;
    for (const auto& element : layout.elements)
    {
        if (element.shortName == kSkinSwitchArea)
        {
            scale = minimumScaleForSkinSwitch (element.y);
            break;
        }
    }
    minimumScale = static_cast<float> (juce::jmax (scale, 0.25));

    editor.setResizeLimits (juce::roundToInt (cw * minimumScale), juce::roundToInt (ch * minimumScale),
                            juce::roundToInt (cw * kMaximumScale), juce::roundToInt (ch * kMaximumScale));
    if (auto* boundsConstrainer = editor.getConstrainer())
        boundsConstrainer->setFixedAspectRatio (static_cast<double> (cw) / static_cast<double> (ch));

    // Re-applies the current width, or half the canvas width when there is none yet, so the size
    // obeys the new limits.
    applyWidth (editor.getWidth() > 0 ? editor.getWidth() : juce::roundToInt (cw * 0.5));
}

void EditorSizing::applyWidth (int requestedWidth)
{
    const auto cw = canvasWidth();
    const auto ch = canvasHeight();
    const auto minW = juce::roundToInt (juce::jmax (static_cast<double> (minimumScale), 0.25) * cw);
    const auto maxW = juce::roundToInt (cw * kMaximumScale);

    // Never larger than the work area of the display the window is on.
    auto largest = maxW;
    // Without a display for the window, only the maximum scale bounds the width.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds()))
    {
        const auto area = display->userArea;
        largest = juce::jmin (largest, area.getWidth(), juce::roundToInt (static_cast<double> (area.getHeight()) * cw / ch));
    }
    // The minimum wins over a display too small to hold it.
    largest = juce::jmax (largest, minW);

    // With a 1600×900 canvas and a minimum scale of 0.25, a request for 300 becomes 400, and the
    // height 225.
    const auto w = requestedWidth < minW ? minW : juce::jmin (requestedWidth, largest);
    const auto h = juce::roundToInt (static_cast<double> (w) * ch / cw);

    lastAppliedWidth = w;
    if (editor.getWidth() == w && editor.getHeight() == h)
        return;

    const auto wasSettingSize = settingSize;
    settingSize = true;
    // settingSize marks the sizes this class sets, so resized does not take them for host drift.
    // The previous value is restored because these calls can nest.
    const juce::ScopeGuard restore { [this, wasSettingSize] { settingSize = wasSettingSize; } };
    editor.setSize (w, h);
    editor.repaint();
}

void EditorSizing::resized()
{
    const auto width = editor.getWidth();
    const auto now = juce::Time::getMillisecondCounter();
    // The counters are unsigned, so a counter wrap still gives a small difference.
    const auto recentlyResizedByUser = userResizing || (lastUserResizeEnd != 0 && now - lastUserResizeEnd < kHostDriftWindowMs);
    const auto drift = constructed && ! settingSize && recentlyResizedByUser && lastAppliedWidth > 0
                    && std::abs (width - lastAppliedWidth) > kDriftTolerancePx;

    // A drifted width is never stored as the user's width.
    if (! drift && constructed && skinHooks.setEditorWidth && width > 0)
        skinHooks.setEditorWidth (width);

    // snapPending keeps at most one restore callback queued.
    if (drift && ! snapPending)
    {
        // The host answered the drag with a size of its own: put the dragged width back.
        snapPending = true;
        juce::WeakReference<EditorSizing> weakThis (this);
        // The weak reference makes the callback do nothing if the sizing has been destroyed before
        // it runs.
        juce::MessageManager::callAsync ([weakThis]
        {
            auto* sizing = weakThis.get();
            if (sizing == nullptr)
                return;
            sizing->snapPending = false;
            const auto sinceRelease = juce::Time::getMillisecondCounter() - sizing->lastUserResizeEnd;
            // No restore once the drag ended more than 399 ms ago.
            if (! sizing->userResizing && sinceRelease > 399)
                return;
            if (std::abs (sizing->editor.getWidth() - sizing->lastAppliedWidth) > kDriftTolerancePx)
                sizing->applyWidth (sizing->lastAppliedWidth);
        });
    }
}

void EditorSizing::tick()
{
    if (! firstTickDone)
    {
        firstTickDone = true;
        // If the width has moved away from the stored one by the first tick, the stored width is
        // applied again.
        if (initialWidth > 0 && initialWidth != editor.getWidth())
            applyWidth (initialWidth);
    }

    if (skinHooks.getEditorWidthRevision && skinHooks.getEditorWidth)
    {
        const auto revision = skinHooks.getEditorWidthRevision();
        // A changed revision means a width was stored elsewhere, and that width is then adopted.
        if (revision != widthRevision)
        {
            widthRevision = revision;
            if (const auto width = skinHooks.getEditorWidth(); width > 0)
                applyWidth (width);
        }
    }
}

void EditorSizing::userResizeStarted()
{
    userResizing = true;
    // Drift is measured against the width at the start of the drag, not an older applied one.
    lastAppliedWidth = editor.getWidth();
}

void EditorSizing::setBoundsFromUser (juce::Rectangle<int> bounds)
{
    const auto wasSettingSize = settingSize;
    settingSize = true;
    // Only the bottom and right edges count as stretched, so the constrainer keeps the top-left
    // corner in place.
    if (auto* boundsConstrainer = editor.getConstrainer())
        boundsConstrainer->setBoundsForComponent (&editor, bounds, false, false, true, true);
    else
        editor.setBounds (bounds);
    settingSize = wasSettingSize;
    // Records the width the constrainer actually allowed, not the one requested.
    lastAppliedWidth = editor.getWidth();
}

void EditorSizing::userResizeEnded()
{
    userResizing = false;
    lastUserResizeEnd = juce::Time::getMillisecondCounter();
}
} // namespace orvane::gui
