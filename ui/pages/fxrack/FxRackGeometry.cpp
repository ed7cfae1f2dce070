// Where everything of the FX page lies: the slot strip, the three regions
// below it and the tail header. Painting, hit testing and layout share it.

#include "ui/pages/fxrack/FxRackPage.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon
{
namespace
{
    constexpr int compactStripHeight = 78;
    constexpr int tallFrom = 319;   // page height from which the strip grows
    constexpr int tailWidth = 292;  // region 1
    constexpr int editorWidth = 348; // region 0
} // namespace

// Rounds the palette's float gap to whole pixels. The layout below works in integers, so callers
// must take the margin from here rather than round it again their own way.
int FxRackPage::margin()
{
    return juce::roundToInt (palette::get().layoutGapE);
}

int FxRackPage::gap()
{
    return juce::roundToInt (palette::get().layoutGapD);
}

bool FxRackPage::isRackEmpty() const
{
    for (int s = 0; s < slotCount; ++s)
        if (slotType (s) != 0)
            return false;
    return true;
}

// A page under 319 px, or a rack with no effects, keeps the 78 px strip. Otherwise the strip takes
// the content height less 148 px, which is left for the gap and the regions below: 400 px of
// content gives a 252 px strip.
int FxRackPage::stripHeight() const
{
    if (getHeight() < tallFrom || isRackEmpty())
        return compactStripHeight;
    return std::max (compactStripHeight, contentBounds().getHeight() - 148);
}

// The page inside its margins. Width and height stop at zero, so a page smaller than two margins
// gives an empty rectangle instead of a negative one.
juce::Rectangle<int> FxRackPage::contentBounds() const
{
    const int m = margin();
    return { m, m, std::max (getWidth() - 2 * m, 0), std::max (getHeight() - 2 * m, 0) };
}

juce::Rectangle<int> FxRackPage::stripBounds() const
{
    const int m = margin();
    return { m, m, contentBounds().getWidth(), stripHeight() };
}

// Six equal cards with five gaps between them; the last card takes the pixels lost in the
// division. With 1000 px inside and a 10 px gap, a card is 158 px and the last is 160 px, so the
// row ends flush with the content.
juce::Rectangle<int> FxRackPage::slotBounds (int slot) const
{
    const int m = margin(), g = gap();
    const int inner = contentBounds().getWidth();
    const int w = (inner - 5 * g) / 6;
    const int x = m + slot * (g + w);
    return { x, m, slot == slotCount - 1 ? m + inner - x : w, stripHeight() };
}

juce::Rectangle<int> FxRackPage::belowStripBounds() const
{
    const int m = margin();
    const auto content = contentBounds();
    const int y = m + stripHeight() + gap();
    return { m, y, content.getWidth(), std::max (content.getHeight() + m - y, 0) };
}

// Region 0 is the editor on the left, region 1 the tail on the right, and other numbers give the
// space between them. At 1000 px of content and a 10 px gap, the middle starts 358 px in and is
// 340 px wide. With an empty rack the editor and the middle have zero width, and paletteArea()
// takes their place.
juce::Rectangle<int> FxRackPage::regionBounds (int region) const
{
    const auto below = belowStripBounds();
    const int m = margin(), g = gap();
    const bool empty = isRackEmpty();
    const juce::Rectangle<int> tail (m + below.getWidth() - tailWidth, below.getY(), tailWidth, below.getHeight());
    const juce::Rectangle<int> editor (m, below.getY(), empty ? 0 : editorWidth, below.getHeight());
    switch (region)
    {
        case 0: return editor;
        case 1: return tail;
        default:
        {
            // On a narrow page the editor can reach past the tail. The min keeps x to the left of
            // the tail's gap while the width below drops to zero.
            const int x = std::min (tail.getX() - g, editor.getRight() + g);
            const int w = empty ? 0 : std::max (tail.getX() - g - (editor.getRight() + g), 0);
            return { x, below.getY(), w, below.getHeight() };
        }
    }
}

// The trace exists just for an occupied slot in a grown strip, and callers must expect an empty
// rectangle otherwise. It leaves 22 px above and 62 px below, so a 252 px card holds a 168 px
// trace.
juce::Rectangle<int> FxRackPage::slotTraceBounds (int slot) const
{
    if (getHeight() < tallFrom || slotType (slot) == 0 || stripHeight() == compactStripHeight)
        return {};
    const auto s = slotBounds (slot);
    return { s.getX() + 6, s.getY() + 22, std::max (s.getWidth() - 12, 0), std::max (s.getHeight() - 84, 0) };
}

juce::Rectangle<int> FxRackPage::paletteArea() const
{
    if (! isRackEmpty())
        return {};
    const auto below = belowStripBounds();
    return { margin(), below.getY(), std::max (below.getWidth() - gap() - tailWidth, 0), below.getHeight() };
}

juce::Rectangle<int> FxRackPage::signalArea() const
{
    const auto r = regionBounds (2);
    return { r.getX(), r.getY() + 22, r.getWidth(), std::max (r.getHeight() - 22, 0) };
}

// Six pixels in from the tail's left edge and ending 38 px before its right edge, which leaves 6
// px before the switch of tailPowerBounds(). Changing either offset means checking the other.
juce::Rectangle<int> FxRackPage::tailTabRowBounds() const
{
    const int m = margin();
    const int right = m + std::max (0, getWidth() - 2 * m);
    return { right - 286, m + stripHeight() + gap() + 4, 248, 20 };
}

juce::Rectangle<int> FxRackPage::tailPowerBounds() const
{
    const int m = margin();
    const int right = m + std::max (0, getWidth() - 2 * m);
    return { right - 32, m + stripHeight() + gap() + 6, 26, 16 };
}

juce::Rectangle<int> FxRackPage::tailSectionBounds() const
{
    const int m = margin(), g = gap();
    const int rh = contentBounds().getHeight() - g - stripHeight();
    return { m + contentBounds().getWidth() - tailWidth, m + stripHeight() + g + 28, tailWidth, rh > 28 ? rh - 28 : 0 };
}
} // namespace brevalon

namespace brevalon
{
// Offsets within one card, shared by painting and partAt(). Some parts overlap: laneHit covers the
// last pixel column of the grip, previous and next share 3 px, and titleRow spans the whole width.
// The order of the tests in partAt() decides who gets such a point.
FxRackPage::CardParts FxRackPage::cardParts (juce::Rectangle<int> s, bool perNote)
{
    const int x = s.getX(), y = s.getY(), w = s.getWidth();
    CardParts parts;
    parts.grip = { x + 1, y + 2, 15, 18 };
    parts.badge = { x + 17, y + 4, perNote ? 30 : 14, 14 };
    parts.laneHit = parts.badge.expanded (2);
    parts.titleRow = { x, y + 3, w, 17 };
    parts.previous = { x + w - 70, y + 4, 12, 14 };
    parts.next = { x + w - 61, y + 4, 12, 14 };
    parts.remove = { x + w - 46, y + 5, 12, 12 };
    parts.power = { x + w - 30, y + 4, 24, 14 };
    return parts;
}

namespace
{
    // The inline palette's rows per column for the page's height.
    int paletteRows (int contentHeight, int gap, int strip)
    {
        // A row is a 22 px item plus 5 px of space. With 400 px of content, a 10 px gap and a 78
        // px strip, 289 / 27 gives 10 rows. The minimum of 1 also keeps columnsFor() from dividing
        // by zero.
        return std::max (1, (contentHeight - gap - strip - 23) / 27);
    }

    int columnsFor (int items, int rows)
    {
        // Rounds up, so 14 items in 10 rows need 2 columns.
        return std::max (1, (items + rows - 1) / rows);
    }
} // namespace

juce::Rectangle<int> FxRackPage::paletteGroupBounds (int group) const
{
    const auto area = paletteArea();
    if (area.isEmpty())
        return {};
    const int g = gap();
    const int rows = paletteRows (contentBounds().getHeight(), g, stripHeight());
    const int c0 = columnsFor ((int) fxrack::perNoteEffectList().size(), rows);
    const int c1 = columnsFor ((int) fxrack::mixEffectList().size(), rows);
    // Both groups share one column width, so the group with more columns gets the wider box. The
    // subtraction takes out 5 px per column, the gap between the boxes and 7 px of padding for
    // each box.
    const int cw = (area.getWidth() - 5 * c1 - 5 * c0 - g - 14) / (c0 + c1);
    const int first = c0 * (cw + 5) + 7;
    if (group == 0)
        return { area.getX(), area.getY(), first, area.getHeight() };
    return { area.getX() + first + g, area.getY(), std::max (area.getWidth() - (first + g), 0), area.getHeight() };
}

std::vector<FxRackPage::PaletteItem> FxRackPage::paletteItems() const
{
    std::vector<PaletteItem> items;
    if (paletteArea().isEmpty())
        return items;
    const int rows = paletteRows (contentBounds().getHeight(), gap(), stripHeight());
    for (int group = 0; group < 2; ++group)
    {
        const auto& list = group == 0 ? fxrack::perNoteEffectList() : fxrack::mixEffectList();
        const auto box = paletteGroupBounds (group);
        const int n = (int) list.size();
        const int c = columnsFor (n, rows);
        const int inner = std::max (box.getWidth() - 12, 0);
        // There is one 5 px space fewer than there are columns, hence the 5 added back.
        const int l = (inner - 5 * c + 5) / c;
        // Rows really filled once the items are spread over the columns. Items run down a column
        // first: with 14 items in 2 columns, 7 rows are used and item 9 lands in column 1, row 2.
        const int used = (n + c - 1) / c;
        // Centres the block of possible rows, not the used ones, below the 22 px heading, so both
        // groups start on the same line.
        const int y0 = box.getY() + 22 + (std::max (box.getHeight() - 28, 0) - 27 * rows + 5) / 2;
        for (int j = 0; j < n; ++j)
        {
            const int column = j / used, row = j % used;
            const int x = box.getX() + 6 + column * (l + 5);
            // The last column runs to the inner right edge and takes up the division's remainder.
            const int width = column == c - 1 ? box.getX() + 6 + inner - x : l;
            items.push_back ({ list[(size_t) j], group == 0, { x, y0 + 27 * row, width, 22 } });
        }
    }
    return items;
}

juce::Rectangle<int> FxRackPage::dropTargetBounds (int lane) const
{
    const auto row = routingLayout().rowBounds[(size_t) juce::jlimit (0, 2, lane)];
    return lane == 0 ? row.expanded (3, 2) : row.expanded (2);
}

// Finds the first card whose right edge lies beyond x. A point in a gap therefore belongs to the
// card on its right, and a point past the end to the last card.
int FxRackPage::slotAt (int x) const
{
    for (int s = 0; s < slotCount; ++s)
        if (slotBounds (s).getRight() > x)
            return s;
    return slotCount - 1;
}

int FxRackPage::dropLaneAt (juce::Point<int> p) const
{
    if (! signalArea().contains (p))
        return -1;
    // The targets are larger than their rows, so where two of them meet the lower lane number
    // wins.
    for (int lane = 0; lane < 3; ++lane)
        if (dropTargetBounds (lane).contains (p))
            return lane;
    return -1;
}
} // namespace brevalon
