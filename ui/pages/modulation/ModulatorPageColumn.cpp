// The page column of a modulator panel: one tab per page or page group in a
// grid filled column by column, its scrolling, and each source tab's drag grip
// and bypass box.

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"

namespace brevalon
{
juce::String ModulatorPanel::pageSource (int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const auto& id = pages[(size_t) index]->entry.id;
    // A page whose id is not a modulation source gives an empty string. The grip, the bypass box
    // and the source drag all take that to mean they do not apply.
    return modSourceIndex (id) >= 0 ? id : juce::String();
}

std::vector<int> ModulatorPanel::visibleTabs() const
{
    std::vector<int> tabs;
    std::vector<juce::String> groupsSeen;
    for (int i = 0; i < pageCount(); ++i)
    {
        if (isPageHidden (i))
            continue;
        const auto& caption = pages[(size_t) i]->entry.groupCaption;
        if (caption.isEmpty())
        {
            tabs.push_back (i);
            continue;
        }
        // A group gets one tab, at the place of its first visible member. Later members are
        // skipped.
        if (std::find (groupsSeen.begin(), groupsSeen.end(), caption) != groupsSeen.end())
            continue;
        groupsSeen.push_back (caption);

        // The group's tab stands for the current page, else the member shown
        // last, else the first member.
        int shown = i;
        if (current >= 0 && current < pageCount() && pages[(size_t) current]->entry.groupCaption == caption)
            shown = current;
        else if (const auto remembered = rememberedMember.find (caption); remembered != rememberedMember.end())
            shown = remembered->second;
        tabs.push_back (shown);
    }
    return tabs;
}

juce::String ModulatorPanel::tabLabel (int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const auto& e = pages[(size_t) index]->entry;
    return e.groupCaption.isNotEmpty() ? e.groupCaption : e.title;
}

bool ModulatorPanel::tabHasSeparator (int index) const
{
    if (index < 0 || index >= pageCount())
        return false;
    const auto& caption = pages[(size_t) index]->entry.groupCaption;
    if (caption.isEmpty())
        return pages[(size_t) index]->entry.separatorAbove;
    // The group's first member in page order decides, so the separator stays the same whichever
    // member is shown.
    for (const auto& p : pages)
        if (p->entry.groupCaption == caption)
            return p->entry.separatorAbove;
    return false;
}

juce::Rectangle<int> ModulatorPanel::tabGridArea() const
{
    const auto c = pageColumnArea();
    return { c.getX() + 6, c.getY() + 7, std::max (0, c.getWidth() - 12), std::max (0, c.getHeight() - 14) };
}

int ModulatorPanel::selectorSpace() const
{
    return getHeight() > 318 && showActivity && memberSelector.isVisible() ? memberSelector.preferredHeight() + 5 : 0;
}

int ModulatorPanel::tabHeight() const
{
    // Without the activity display, or in a panel of 318 pixels or less, tabs keep the smallest
    // height.
    if (! showActivity || getHeight() <= 318)
        return 26;
    const int count = (int) visibleTabs().size();
    // The free height is shared as if all tabs stood in one column. In 400 pixels 8 tabs get 50
    // each, while 20 tabs would get 20 and are raised to 26.
    return juce::jlimit (26, 64, (tabGridArea().getHeight() - selectorSpace()) / std::max (1, count));
}

int ModulatorPanel::tabRows() const
{
    const int count = (int) visibleTabs().size();
    int columns = fixedTabColumns;
    if (columns <= 0)
    {
        const int fit = tabGridArea().getHeight() / tabHeight();
        // With 5 tabs fitting in a column, 12 tabs need (12 + 4) / 5 = 3 columns and so 4 rows. At
        // most 3 columns are used, and rows that then do not fit are reached by scrolling.
        const int needed = fit < 2 ? count : (count + fit - 1) / fit;
        columns = std::max (1, std::min (needed, 3));
    }
    return std::max (1, (count + columns - 1) / columns);
}

int ModulatorPanel::tabColumns() const
{
    if (fixedTabColumns > 0)
        return fixedTabColumns;
    const int count = (int) visibleTabs().size();
    const int rows = tabRows();
    // Counting back from the rows can give fewer columns than tabRows allowed: 4 tabs in up to 3
    // columns make 2 rows, which fill only 2 columns.
    return std::max (1, (count + rows - 1) / rows);
}

int ModulatorPanel::tabSlots() const
{
    return std::max (1, tabRows() * tabColumns());
}

int ModulatorPanel::tabColumnX (int column) const
{
    const int columns = tabColumns();
    const auto grid = tabGridArea();
    // Each edge is rounded from the full width, so the columns leave no gap and lose no pixels. A
    // width of 100 in 3 columns has edges at 0, 33, 67 and 100.
    return ((columns / 2) + grid.getWidth() * column) / columns + pageColumnArea().getX() + 6;
}

int ModulatorPanel::tabPosition (int index) const
{
    const auto tabs = visibleTabs();
    const auto it = std::find (tabs.begin(), tabs.end(), index);
    // A hidden page, or a group member that its tab does not currently stand for, has no position.
    if (it == tabs.end())
        return -1;
    int p = (int) (it - tabs.begin());
    // A pinned last tab moves to the final slot of the grid. With 10 tabs in 4 rows and 3 columns
    // it goes from position 9 to 11.
    if (p == (int) tabs.size() - 1 && pages[(size_t) index]->entry.pinnedLast)
        p = std::max (p, tabSlots() - 1);
    return p;
}

juce::Rectangle<int> ModulatorPanel::tabBounds (int index) const
{
    const auto grid = tabGridArea();
    const int p = tabPosition (index);
    if (p < 0 || grid.isEmpty())
        return {};
    const int rows = tabRows(), h = tabHeight();
    // The grid fills downwards first: with 4 rows, position 6 is column 1, row 2.
    const int column = p / rows, row = p % rows;
    const int x = tabColumnX (column);
    const juce::Rectangle<int> tab { x, grid.getY() + row * h - tabScroll, tabColumnX (column + 1) - x, h };
    // A tab scrolled fully out of the grid gets empty bounds, so tabAt cannot hit it. One that is
    // partly visible keeps its full size.
    if (tab.isEmpty() || tab.getX() >= grid.getRight() || tab.getY() >= grid.getBottom() || tab.getRight() <= grid.getX()
        || tab.getBottom() <= grid.getY())
        return {};
    return tab;
}

int ModulatorPanel::tabAt (juce::Point<int> point) const
{
    for (int i = 0; i < pageCount(); ++i)
        if (tabBounds (i).contains (point))
            return i;
    return -1;
}

int ModulatorPanel::maxTabScroll() const
{
    return std::max (0, selectorSpace() + tabRows() * tabHeight() - tabGridArea().getHeight());
}

void ModulatorPanel::scrollTabsBy (int delta)
{
    // The limit is applied before the comparison, so scrolling against either end causes no
    // repaint.
    const int next = juce::jlimit (0, maxTabScroll(), tabScroll + delta);
    if (next == tabScroll)
        return;
    tabScroll = next;
    repaintArea (pageColumnArea());
}

void ModulatorPanel::ensureTabVisible (int index)
{
    const auto grid = tabGridArea();
    const auto tabs = visibleTabs();
    const auto it = std::find (tabs.begin(), tabs.end(), index);
    if (grid.isEmpty() || it == tabs.end())
        return;
    const int h = tabHeight();
    const int top = ((int) (it - tabs.begin()) % tabRows()) * h;
    // The column scrolls only as far as needed to bring the tab's nearer edge into view, and not
    // at all when the tab already fits.
    if (top < tabScroll)
        scrollTabsBy (top - tabScroll);
    else if (top + h > tabScroll + grid.getHeight())
        scrollTabsBy (top + h - tabScroll - grid.getHeight());
}

juce::Rectangle<int> ModulatorPanel::tabScrollTrack() const
{
    // The track is empty when everything fits, so the mouse handlers' contains tests fail and no
    // scroll bar drag can start.
    if (maxTabScroll() == 0)
        return {};
    const auto grid = tabGridArea();
    const int width = std::min (6, grid.getWidth());
    const int x = pageColumnOnRight ? grid.getX() : grid.getRight() - width;
    return { x, grid.getY(), width, grid.getHeight() };
}

juce::Rectangle<int> ModulatorPanel::tabScrollThumb() const
{
    const auto track = tabScrollTrack();
    if (track.isEmpty())
        return {};
    const int content = selectorSpace() + tabRows() * tabHeight();
    const int th = track.getHeight();
    // The thumb takes the visible share of the content but never less than 16 pixels: a 200 pixel
    // track over 400 pixels of tabs gives 100.
    const int height = std::max (16, th * th / std::max (1, content));
    const int range = content - tabGridArea().getHeight();
    // The remaining track maps to the scroll range. With that 100 pixel thumb and a range of 200,
    // a scroll of 100 puts it 50 pixels down.
    const int y = track.getY() + (range > 0 ? (th - height) * tabScroll / range : 0);
    return { track.getX(), y, track.getWidth(), height };
}

void ModulatorPanel::dragTabScroll (int thumbOffset)
{
    const int free = tabScrollTrack().getHeight() - tabScrollThumb().getHeight();
    if (free < 1)
        return;
    // This is the reverse of the thumb's placement: an offset of 50 out of 100 free pixels, with a
    // largest scroll of 200, asks for 100. The early return above keeps free from being zero here.
    const double target = (double) maxTabScroll() * juce::jlimit (0, free, thumbOffset) / free;
    scrollTabsBy ((int) std::round (target) - tabScroll);
}

juce::Rectangle<int> ModulatorPanel::tabGripArea (int index) const
{
    const auto tab = tabBounds (index);
    if (tab.isEmpty() || pageSource (index).isEmpty())
        return {};
    return tab.withWidth (std::min (tab.getWidth(), 14));
}

juce::Rectangle<int> ModulatorPanel::tabBypassArea (int index) const
{
    const auto tab = tabBounds (index);
    if (tab.isEmpty() || pageSource (index).isEmpty())
        return {};
    // The box takes the tab's right end and the grip its left. On a tab narrower than 26 pixels
    // they overlap, and mouseDown gives the press to the box.
    const int w = std::min (tab.getWidth(), 12);
    return tab.withTrimmedLeft (tab.getWidth() - w);
}

bool ModulatorPanel::isSourceBypassed (int index) const
{
    const auto id = pageSource (index);
    return id.isNotEmpty() && processor.matrix.isSourceBypassed (id);
}

void ModulatorPanel::paintBypassBox (juce::Graphics& g, int index, bool hovered, bool bypassed) const
{
    const auto box = tabBypassArea (index).toFloat();
    // The box shows under the pointer, or permanently while the source is bypassed.
    if ((! hovered && ! bypassed) || box.getHeight() < 3.0f)
        return;
    const auto& p = palette::get();
    g.setColour (p.canvasBackground.withAlpha (bypassed ? 0.75f : 0.55f));
    g.fillRect (box.getX(), box.getY() + 1.0f, box.getWidth(), box.getHeight() - 2.0f);
    g.setColour (bypassed ? p.accent : palette::mutedInk().withAlpha ((juce::uint8) 128));
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // The stroke runs from bottom left to top right. The max calls stop it from turning over in a
    // box smaller than its margins.
    g.drawLine (x + 2.5f, y + 3.5f + std::max (0.0f, h - 7.0f), x + 2.5f + std::max (0.0f, w - 5.0f), y + 3.5f, 1.4f);
}

void ModulatorPanel::paintGrip (juce::Graphics& g, int index, bool highlighted) const
{
    const auto grip = tabGripArea (index).toFloat();
    if (grip.isEmpty())
        return;
    const auto& p = palette::get();
    g.setColour (highlighted ? p.windowBackground.withAlpha ((juce::uint8) 191) : palette::mutedInk().withAlpha ((juce::uint8) 178));
    // The six dots stand 3 pixels apart, placed about the middle of the grip.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillRect (grip.getX() + grip.getWidth() / 2.0f - 1.5f + 3.0f * (float) j - 0.75f,
                        grip.getY() + grip.getHeight() / 2.0f - 3.0f + 3.0f * (float) i - 0.75f, 1.5f, 1.5f);
}

juce::Image ModulatorPanel::sourceDragImage (int index) const
{
    const auto tab = tabBounds (index);
    if (tab.isEmpty())
        return {};
    juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
    juce::Graphics g (image);
    // The image starts fully transparent, and the body leaves one row clear at the top and bottom.
    const juce::Rectangle<int> body { 0, 1, tab.getWidth(), tab.getHeight() - 2 };
    g.setColour (panelAccentOf (*this));
    g.fillRect (body);
    g.setColour (palette::get().windowBackground);
    g.setFont (fonts::tab());
    g.drawText (pages[(size_t) index]->entry.title.toUpperCase(), body, juce::Justification::centred, false);
    return image;
}

void ModulatorPanel::startSourceDrag (int index)
{
    const auto id = pageSource (index);
    if (id.isEmpty() || onStartDrag == nullptr)
        return;
    onStartDrag (id, *this, sourceDragImage (index));
}

bool ModulatorPanel::stepFade (float& value, bool on)
{
    const float target = on ? 1.0f : 0.0f;
    // The value snaps to the target once it is close enough, and false tells the caller that the
    // fade has settled.
    if (std::abs (value - target) <= 0.0005f)
    {
        value = target;
        return false;
    }
    // At a time factor of 1 a full fade takes 7 calls: six steps reach 0.96 and the seventh is
    // held at 1. The 0.001 floor prevents a division by zero.
    const float step = std::min (1.0f, 0.16f / (float) std::max (0.001, ease::animationTimeFactor));
    value = juce::jlimit (0.0f, 1.0f, value + (target > value ? step : -step));
    return true;
}

void ModulatorPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Undoing the reversed flag makes the result follow the wheel's own direction, whatever the
    // system's scroll setting.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (pageColumnArea().contains (e.getPosition()))
    {
        // Wheel up scrolls towards the first tabs: a delta of 0.25 moves the column by -13 pixels.
        scrollTabsBy (juce::roundToInt (-delta * 52.0f));
        return;
    }

    // Over an envelope's plot the wheel zooms its time window about the pointer.
    auto* model = currentModel();
    const auto plot = plotArea();
    if (model != nullptr && model->hasTimeView() && plot.contains (e.position) && plot.getWidth() > 0.0f
        && std::abs (delta) >= 0.0001f)
    {
        // Only the sign of the delta matters. The two factors are reciprocal, so a step in and a
        // step out multiply to 1. The second argument is the pointer's place across the plot, from
        // 0 to 1.
        model->zoomAround (delta > 0.0f ? 0.75f : 1.0f / 0.75f, (e.position.x - plot.getX()) / plot.getWidth());
        refreshSelection();
        repaintCanvas();
    }
}
} // namespace brevalon
