// The regions of a modulator panel and the layout of its pages: the card, the
// page column, the caption strip, canvas, control strip, side column and mode
// column, all placed on the 56-px grid that the two side-by-side panels share
// (measured in the parent's coordinates).

#include "ui/controls/GridStepper.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/sources/ZoneEditor.h"

namespace brevalon
{
namespace
{
    // Inset of the card from a panel edge that has no seam.
    int margin()
    {
        return juce::roundToInt (palette::get().layoutGapE);
    }

    // Gap used where an edge mode is -2. cardArea takes the margin off it.
    int seam()
    {
        return juce::roundToInt (palette::get().layoutGapD);
    }

    // A wide control takes two grid cells, in the strip and in a two-column side column alike.
    bool isWide (const ControlSpec& spec)
    {
        return spec.kind == 2;
    }
} // namespace

//==============================================================================
const ModulatorPanel::Page* ModulatorPanel::currentPagePointer() const
{
    // Gives null for an index outside the page list. The region helpers that take a page pointer
    // accept that null and fall back to defaults or empty areas.
    return current >= 0 && current < pageCount() ? pages[(size_t) current].get() : nullptr;
}

int ModulatorPanel::captionOf (const Page* p) const
{
    return p != nullptr && (p->entry.hasCanvas || p->entry.hasPreview) ? 22 : 0;
}

// A page that gives no positive cell count gets the default, so the canvas and strip are not left
// without width.
int ModulatorPanel::cellsOf (const Page* p) const
{
    return p != nullptr && p->entry.controlCells > 0 ? p->entry.controlCells : defaultControlCells;
}

// Turns a cell index on the parent's grid into an x inside this panel, 2 px past the grid line.
// With 56-px cells and the panel at x 568, cell 11 gives 616 - 568 + 2 = 50.
int ModulatorPanel::cellX (int cell) const
{
    return cell * cellWidth - getX() + 2;
}

// An edge in mode -2 is inset by the seam less the margin in place of the margin. With a margin of
// 6 and a seam of 10, that edge is inset by 4 and an ordinary one by 6.
juce::Rectangle<int> ModulatorPanel::cardArea() const
{
    const int m = margin(), W = getWidth(), H = getHeight();
    int left = m, right = m + std::max (0, W - 2 * m);
    const int s = std::max (0, seam() - m);
    if (leftEdgeMode == -2)
        left = s;
    if (rightEdgeMode == -2)
    {
        right = W - s;
        // In a very narrow panel the right edge can fall left of the left one, and this keeps the
        // card from turning inside out.
        left = std::min (left, right);
    }
    return { left, m, std::max (0, right - left), std::max (0, H - 2 * m) };
}

// Takes the edge insets and the page column off the panel, then moves the left side on to the
// shared grid so that both panels' cells line up. Negative edge modes count as no inset.
juce::Rectangle<int> ModulatorPanel::contentAreaOf (const Page* p) const
{
    const int W = getWidth(), H = getHeight(), X = getX();
    int a = std::max (0, leftEdgeMode);
    int c = std::max (0, std::max (0, W - a) - std::max (0, rightEdgeMode));
    const int top = captionOf (p) > 0 ? std::min (H, 7) : std::min (H, 8);
    const int height = H - top;
    const int col = std::min (c, cellWidth);
    // A page column on the left pushes the content along, while one on the right just shortens it.
    if (! pageColumnOnRight)
        a += col;
    c -= col;
    const int l = pageColumnOnRight ? 0 : a;
    // Finds the grid line at or before the left limit in the parent's coordinates, then steps to
    // the next one if its 2-px offset falls short. At X 0 with a 56-px page column, l is 56, the
    // line is 0, and since 2 < 56 the content starts at 58, which is cellX (1).
    int g = ((X + l - 2) / cellWidth) * cellWidth - X;
    g += (g + 2 < l) ? 58 : 2;
    // The snapped position may not fall inside the left edge inset.
    g = std::max (g, std::max (0, leftEdgeMode));
    // Here c + a is the right limit of the content, so moving g to the right narrows the area and
    // does not shift its far side.
    return { g, top, std::max (0, c + a - g), height };
}

// The column hugs the left or right inset and is one cell wide, or less if the panel has no room
// for that.
juce::Rectangle<int> ModulatorPanel::pageColumnAreaOf (const Page* p) const
{
    const int W = getWidth(), H = getHeight();
    const int top = std::min (H, 4);
    const int a = std::max (0, leftEdgeMode);
    const int c = std::max (0, std::max (0, W - a) - std::max (0, rightEdgeMode));
    const int width = std::min (c, cellWidth);
    const int x = pageColumnOnRight ? a + c - width : a;
    juce::Rectangle<int> area { x, top, width, H - top };
    if (pageColumnOnRight && hasSideColumnOf (p))
    {
        const auto side = sideColumnAreaOf (p);
        // When the side column reaches past the canvas, a right-hand page column starts where it
        // ends and fills the rest of the width, so the two do not overlap.
        if (side.getRight() > canvasBoundsOf (p).getRight())
        {
            const int left = std::min (x, side.getRight());
            int right = std::max (x + width, a + c);
            // Keeps the width from going negative when the side column ends beyond the panel's
            // inset.
            right = std::max (right, left);
            area = { left, top, right - left, H - top };
        }
    }
    return area;
}

// The inverse of cellX for the content's left edge: a content x of 58 in a panel at 0 gives 56 /
// 56, cell 1. The other regions count their cells from here.
int ModulatorPanel::contentFirstCellOf (const Page* p) const
{
    return (contentAreaOf (p).getX() + getX() - 2) / cellWidth;
}

// The mode column stands before the canvas when the page column is on the left, and after the
// canvas cells when it is on the right. Without mode controls the width is zero but the position
// is still worked out.
juce::Rectangle<int> ModulatorPanel::modeColumnAreaOf (const Page* p) const
{
    const auto content = contentAreaOf (p);
    const bool hasMode = p != nullptr && ! p->modeControls.empty();
    int cell = contentFirstCellOf (p);
    if (pageColumnOnRight)
        cell += cellsOf (p);
    const int x = cellX (cell);
    const int width = hasMode ? 2 * cellWidth : 0;
    // LFO and envelope pages use the full content height, because layoutColumn spreads their rows
    // over it. On other pages the column keeps level with the canvas.
    if (p != nullptr && (p->entry.lfo > 0 || p->entry.envelope >= 0))
        return { x, content.getY(), width, content.getHeight() };
    return { x, content.getY() + std::min (content.getHeight(), captionOf (p)), width, canvasHeightOf (p) };
}

// First cell of the canvas and control strip. It skips the two cells of a mode column standing on
// the left, so it must agree with the width in modeColumnAreaOf.
int ModulatorPanel::firstCellOf (const Page* p) const
{
    const bool modeOnLeft = ! pageColumnOnRight && p != nullptr && ! p->modeControls.empty();
    return contentFirstCellOf (p) + (modeOnLeft ? 2 : 0);
}

// The index must be valid in both the controls and their specs. The order of the tests matters: a
// full-size knob is 56 high even in row mode, and row mode beats the small and medium sizes.
int ModulatorPanel::cellHeightOf (const Page& p, int index) const
{
    const auto& control = *p.controls[(size_t) index];
    const auto& spec = p.entry.controls[(size_t) index];
    const bool medium = spec.styleFlag;
    const bool small = spec.kind == 1 || spec.kind == 4;
    if (control.getKnob() != nullptr && ! medium && ! small)
        return 56;
    if (control.rowMode)
        return 28;
    return medium ? 48 : (small ? 32 : 64);
}

int ModulatorPanel::stripHeightOf (const Page* p) const
{
    // The height for a page with no controls is nominal, since canvasHeightOf takes no strip off
    // such a page.
    if (p == nullptr || p->controls.empty())
        return 64;
    int tallest = 0;
    // Bounded by both lists, because cellHeightOf indexes each of them.
    for (int i = 0; i < (int) p->controls.size() && i < (int) p->entry.controls.size(); ++i)
        tallest = std::max (tallest, cellHeightOf (*p, i));
    return tallest;
}

int ModulatorPanel::canvasHeightOf (const Page* p) const
{
    const bool hasControls = p != nullptr && ! p->controls.empty();
    // What the strip and caption leave, but at least 128. A content height of 312 with a 56-px
    // strip and a 22-px caption gives 234. One of 180 would give 102, so the canvas is held at 128
    // and runs past the content's bottom.
    return std::max (128, contentAreaOf (p).getHeight() - (hasControls ? stripHeightOf (p) : 0) - captionOf (p));
}

// Placed by grid cells first, then held 6 px inside the card, so the sides can be a little
// narrower than the cells they stand on.
juce::Rectangle<int> ModulatorPanel::canvasBoundsOf (const Page* p) const
{
    if (p == nullptr)
        return {};
    const auto card = cardArea();
    const auto content = contentAreaOf (p);
    const int first = firstCellOf (p);
    const int L = cellX (first), R = cellX (first + cellsOf (p));
    const int left = std::max (std::min (L, R), card.getX() + 6);
    // A card under 13 px wide cannot hold two 6-px insets and a pixel between them, so both sides
    // meet at the left inset and the width is zero.
    const int right = std::min (R, card.getWidth() < 13 ? card.getX() + 6 : card.getRight() - 6);
    const int caption = std::min (content.getHeight(), captionOf (p));
    // A zone page without controls has no strip to share with, so it takes all the height under
    // the caption and skips the 128-px minimum.
    const bool zonesOnly = p->entry.showsZones && p->controls.empty();
    const int height = zonesOnly ? content.getHeight() - caption : std::max (0, canvasHeightOf (p));
    return { std::min (left, right), content.getY() + caption, std::max (0, right - left), height };
}

// Starts at the cell after the canvas and is at least one cell wide. It is not held inside the
// card here.
juce::Rectangle<int> ModulatorPanel::sideColumnAreaOf (const Page* p) const
{
    if (p == nullptr || p->extraControls.empty())
        return {};
    const auto content = contentAreaOf (p);
    const int x = cellX (cellsOf (p) + firstCellOf (p));
    const int width = std::max (1, p->entry.sideColumnCells) * cellWidth;
    return { x, content.getY() + std::min (content.getHeight(), captionOf (p)), width, canvasHeightOf (p) };
}

// Narrower than asking whether there are extra controls: a page of another kind can have a side
// column area and still answer false, which keeps its caption strip and page column unchanged.
bool ModulatorPanel::hasSideColumnOf (const Page* p) const
{
    return p != nullptr && (p->entry.lfo > 0 || p->entry.envelope >= 0 || p->entry.hasPreview)
           && ! sideColumnAreaOf (p).isEmpty();
}

juce::Rectangle<int> ModulatorPanel::captionStripAreaOf (const Page* p) const
{
    if (captionOf (p) <= 0)
        return {};
    const auto content = contentAreaOf (p);
    const int first = firstCellOf (p);
    int left = cellX (first), right = cellX (first + cellsOf (p));
    if (hasSideColumnOf (p))
    {
        const auto side = sideColumnAreaOf (p);
        // The strip grows over the side column as well, so that the caption line covers both.
        if (side.getRight() > canvasBoundsOf (p).getRight())
            right = side.getRight();
    }
    return clampToCard ({ left, content.getY(), right - left, 22 });
}

// Hangs from the canvas's bottom edge, so a canvas held at its minimum height pushes the strip
// down with it.
juce::Rectangle<int> ModulatorPanel::controlStripAreaOf (const Page* p) const
{
    const auto content = contentAreaOf (p);
    const auto canvas = canvasBoundsOf (p);
    return { content.getX(), canvas.getBottom(), content.getWidth(), stripHeightOf (p) };
}

// Limits the sides and leaves y and height alone. Each edge is clamped by itself, so an area
// wholly outside the card ends up with zero width at the nearer inset.
juce::Rectangle<int> ModulatorPanel::clampToCard (juce::Rectangle<int> area) const
{
    const auto card = cardArea();
    const int low = card.getX() + 6;
    const int high = card.getWidth() < 13 ? low : card.getRight() - 6;
    const int left = juce::jlimit (low, std::max (low, high), area.getX());
    const int right = juce::jlimit (low, std::max (low, high), area.getRight());
    return { left, area.getY(), std::max (0, right - left), area.getHeight() };
}

// The current page's regions.
juce::Rectangle<int> ModulatorPanel::contentArea() const { return contentAreaOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::pageColumnArea() const { return pageColumnAreaOf (currentPagePointer()); }
int ModulatorPanel::contentFirstCell() const { return contentFirstCellOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::modeColumnArea() const { return modeColumnAreaOf (currentPagePointer()); }
int ModulatorPanel::firstCell() const { return firstCellOf (currentPagePointer()); }
int ModulatorPanel::stripCells() const { return cellsOf (currentPagePointer()); }
int ModulatorPanel::stripHeight() const { return stripHeightOf (currentPagePointer()); }
int ModulatorPanel::canvasHeight() const { return canvasHeightOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::canvasBounds() const { return canvasBoundsOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::sideColumnArea() const { return sideColumnAreaOf (currentPagePointer()); }
bool ModulatorPanel::hasSideColumn() const { return hasSideColumnOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::captionStripArea() const { return captionStripAreaOf (currentPagePointer()); }
juce::Rectangle<int> ModulatorPanel::controlStripArea() const { return controlStripAreaOf (currentPagePointer()); }
int ModulatorPanel::captionHeight() const { return captionOf (currentPagePointer()); }

juce::Rectangle<int> ModulatorPanel::sideGap() const
{
    if (! hasSideColumn())
        return {};
    const auto side = sideColumnArea();
    const auto canvas = canvasBounds();
    // Starts at the canvas's real right edge and not at the side column's x, so the strip lost
    // when the canvas was held inside the card belongs to the gap.
    return { canvas.getRight(), canvas.getY(), side.getRight() - canvas.getRight(), canvas.getHeight() };
}

//==============================================================================
void ModulatorPanel::updatePageVisibility()
{
    if (current < 0 || current >= pageCount())
        return;
    // The same limit as the 319 in modeColumnRows, written the other way round. Change both
    // together, or controls would be shown without a row or given a row while hidden.
    const bool tall = getHeight() > 318;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto& p = *pages[i];
        const bool isCurrent = (int) i == current;
        for (size_t slot : { 4u, 5u })
            if (p.switchStacks[slot] != nullptr)
                p.switchStacks[slot]->setVisible (isCurrent && tall);
        // An envelope page keeps its stepper in a short panel, where modeColumnRows can give it
        // the last row.
        if (p.gridStepper != nullptr)
            p.gridStepper->setVisible (isCurrent && (tall || p.entry.envelope >= 0));
        for (auto& knob : p.curveKnobs)
            knob->setVisible (isCurrent && tall);
    }
    updateToolVisibility();
    const bool lfoPage = pages[(size_t) current]->entry.lfo > 0;
    if (! lfoPage || tall)
    {
        // The popover is dismissed before the glyph that marks it as open is hidden.
        if (tall && moreGlyph.isOpen())
            if (auto* popover = Popover::forComponent (*this))
                popover->dismiss (true);
        moreGlyph.setVisible (false);
    }
    else
    {
        moreGlyph.setVisible (true);
    }
}

void ModulatorPanel::resized()
{
    if (pages.empty())
        return;
    // Visibility depends on the new height, so it is settled before the pages are laid out.
    updatePageVisibility();
    // Hidden pages are laid out too, so each has bounds for this size by the time it is shown.
    for (auto& page : pages)
    {
        const Page* p = page.get();
        if (page->zoneEditor != nullptr)
        {
            const auto canvas = canvasBoundsOf (p);
            page->zoneEditor->setBounds (canvas.getX() + 4, canvas.getY() + 4, std::max (0, canvas.getWidth() - 8),
                                         std::max (0, canvas.getHeight() - 8));
        }
        if (page->custom != nullptr)
        {
            const auto B = contentAreaOf (p).getTopLeft();
            const auto A = cardArea();
            const auto C = pageColumnAreaOf (p);
            // From a height of 18 up this comes to the panel's height less 4. At 320 the column is
            // 316 high from y 4, giving 4 + 302 + 10 = 316.
            const int py = C.getY() + std::max (C.getHeight() - 14, 0) + 10;
            // Puts the right edge as far from the card's right side as the lower edge is from its
            // bottom.
            const int px = A.getX() + A.getWidth() - (A.getY() + A.getHeight() - py);
            // The minimum and the absolute difference still give a valid rectangle if the corners
            // cross in a tiny panel.
            page->custom->setBounds (std::min (B.x, px), std::min (B.y, py), std::abs (px - B.x), std::abs (py - B.y));
        }
        layoutPage (*page);
        layoutModeColumn (*page);
    }
    // Comes last, once the pages have their places, and covers the current page alone.
    layoutNodeReadout();
}

void ModulatorPanel::layoutPage (Page& page)
{
    layoutStrip (page);
    layoutSideColumn (page);
    layoutCaptionStrip (page);
}

// Lists the strip's elements from left to right, fits them to the cells, places them, and then
// shrinks the switch stacks around the knobs' centre line.
void ModulatorPanel::layoutStrip (Page& page)
{
    const Page* p = &page;
    // The strip: components (null for a gap) and their widths in cells.
    struct Element
    {
        juce::Component* component;
        int cells;
    };
    std::vector<Element> strip;
    if (page.switchStacks[1] != nullptr)
        strip.push_back ({ page.switchStacks[1].get(), 1 });
    const int count = std::min ((int) page.controls.size(), (int) page.entry.controls.size());
    for (int i = 0; i < count; ++i)
    {
        // This stack goes directly before the rate control, wherever that stands in the list.
        if (page.switchStacks[2] != nullptr && page.controls[(size_t) i]->parameterId().endsWith ("-rate"))
            strip.push_back ({ page.switchStacks[2].get(), 1 });
        strip.push_back ({ page.controls[(size_t) i].get(), isWide (page.entry.controls[(size_t) i]) ? 2 : 1 });
        // An empty cell sets off what follows the pair's first control, unless that control is the
        // last.
        if (i == page.entry.pairStartControl && i + 1 < count)
            strip.push_back ({ nullptr, 1 });
    }

    const auto used = [&strip]
    {
        int cells = 0;
        for (const auto& e : strip)
            cells += e.cells;
        return cells;
    };
    const int cells = cellsOf (p);
    // Gaps give way before controls do. Seven single cells and a gap in a seven-cell strip use 8,
    // so the gap goes. If it is still too long, the strip runs past its cells.
    while (used() > cells)
    {
        const auto gap = std::find_if (strip.begin(), strip.end(), [] (const Element& e) { return e.component == nullptr; });
        // With no gap left there is nothing more to drop, and going on would erase the end
        // iterator.
        if (gap == strip.end())
            break;
        strip.erase (gap);
    }

    int cell = firstCellOf (p);
    // Preview pages centre the strip in whole cells: 5 used of 8 start (8 - 5) / 2 = 1 cell in.
    if (page.entry.hasPreview)
        cell += std::max (0, (cells - used()) / 2);

    const auto area = controlStripAreaOf (p);
    for (const auto& e : strip)
    {
        if (e.component != nullptr)
            e.component->setBounds (cellX (cell), area.getY(), e.cells * cellWidth, area.getHeight());
        cell += e.cells;
    }

    // Read after the bounds are set, because a control places its knob when it is resized. Without
    // a knob the middle of the strip serves.
    int centreY = area.getCentreY();
    for (const auto& control : page.controls)
    {
        if (auto* knob = control->getKnob())
        {
            centreY = control->getY() + knob->getY() + knob->getHeight() / 2;
            break;
        }
    }

    for (const auto& e : strip)
    {
        auto* stack = dynamic_cast<SwitchStack*> (e.component);
        // Skips ordinary controls and gaps alike, as the cast of a null component is null.
        if (stack == nullptr)
            continue;
        const auto cellArea = stack->getBounds();
        // Each entry adds 25 px to a 5-px base, so three entries make 80 px, from 40 above the
        // knob centre to 40 below.
        const int height = 25 * (int) stack->entries.size() + 5;
        const auto placed = clampToCard ({ cellArea.getX() + 1, centreY - height / 2, std::max (0, cellArea.getWidth() - 2), height });
        stack->setBounds (placed);
    }
}

void ModulatorPanel::layoutSideColumn (Page& page)
{
    const Page* p = &page;
    const int count = std::min ((int) page.extraControls.size(), (int) page.entry.extraControls.size());
    for (int i = 0; i < count; ++i)
    {
        auto& control = *page.extraControls[(size_t) i];
        if (control.getKnob() != nullptr)
        {
            control.captionBelow = true;
            control.getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
            // Called directly because setting the same bounds again would not lay the control out,
            // and the new caption place would not show.
            control.resized();
        }
    }
    auto side = sideColumnAreaOf (p);
    if (side.isEmpty())
        return;

    bool anyWide = false;
    for (int i = 0; i < count; ++i)
        anyWide = anyWide || isWide (page.entry.extraControls[(size_t) i]);
    const int sideCells = page.entry.sideColumnCells;
    const bool hasEditTools = page.editTools != nullptr;
    // With edit tools on the page, the first cell is left free and the controls use what remains.
    // A wide control needs both cells, so then nothing is trimmed.
    if (sideCells >= 2 && hasEditTools && ! anyWide)
        side = side.withTrimmedLeft (cellWidth);

    if (sideCells >= 2 && ! hasEditTools)
    {
        // Two columns: slots filled row by row, a wide control on a row of its own.
        std::vector<int> slots; // control index per slot, -1 empty
        for (int i = 0; i < count; ++i)
        {
            if (isWide (page.entry.extraControls[(size_t) i]))
            {
                // Fills up a half-used row so that a wide control starts on the left. A narrow, a
                // wide and a narrow control give the slots 0, -1, 1, -1, 2, which is three rows.
                if (slots.size() % 2 != 0)
                    slots.push_back (-1);
                slots.push_back (i);
                slots.push_back (-1);
                continue;
            }
            slots.push_back (i);
            // If the pair's first control landed in the left column, its neighbour is left empty
            // and the next one starts a new row.
            if (i == page.entry.pairStartControl && slots.size() % 2 == 1)
                slots.push_back (-1);
        }
        const int rows = ((int) slots.size() + 1) / 2;
        // Shares the spare height equally above, between and below the rows. Three 56-px rows in
        // 234 px leave 66, so the gap is 66 / 4 = 16 and the rows start at 16, 88 and 160. With
        // too little height the gap is zero and the rows overrun.
        const int gap = std::max (0, (side.getHeight() - rows * cellWidth) / (rows + 1));
        for (int s = 0; s < (int) slots.size(); ++s)
        {
            if (slots[(size_t) s] < 0)
                continue;
            const bool wide = isWide (page.entry.extraControls[(size_t) slots[(size_t) s]]);
            page.extraControls[(size_t) slots[(size_t) s]]->setBounds (side.getX() + (s % 2) * cellWidth,
                                                                          side.getY() + gap + (gap + cellWidth) * (s / 2),
                                                                          wide ? 2 * cellWidth : cellWidth, cellWidth);
        }

        // Value fields of captionless controls lined up with the first knob's.
        int line = -1;
        for (int i = 0; i < count && line < 0; ++i)
        {
            auto& control = *page.extraControls[(size_t) i];
            // Needs the bounds set above, since the line is measured in the panel's coordinates.
            if (control.getKnob() != nullptr)
                line = control.getY() + control.valueFieldBounds().getCentreY();
        }
        if (line >= 0)
        {
            for (int i = 0; i < count; ++i)
            {
                auto& control = *page.extraControls[(size_t) i];
                if (control.getKnob() != nullptr || control.getCaptionLabel().isVisible()
                    || isWide (page.entry.extraControls[(size_t) i]))
                    continue;
                const int centre = control.getY() + control.valueFieldBounds().getCentreY();
                // Moves the control without resizing it, so the field's offset inside it, just
                // used for the centre, stays true.
                control.setTopLeftPosition (control.getX(), control.getY() + line - centre);
            }
        }
        return;
    }

    // One column.
    std::vector<ModeRow> rows;
    for (int i = 0; i < count; ++i)
    {
        const auto& spec = page.entry.extraControls[(size_t) i];
        auto& control = *page.extraControls[(size_t) i];
        // Height for kinds above 1. The plain and small kinds get theirs from the row mode and
        // size flags below.
        int height = 42;
        if (spec.kind <= 1)
        {
            const bool medium = spec.styleFlag, small = spec.kind == 1;
            height = control.rowMode ? 28 : (medium ? 48 : (small ? 32 : 64));
        }
        rows.push_back ({ &control, height, nullptr, 0 });
    }
    if (hasSideColumnOf (p))
    {
        const auto canvas = canvasBoundsOf (p);
        const juce::Rectangle<int> gapArea { canvas.getRight(), canvas.getY(), side.getRight() - canvas.getRight(), canvas.getHeight() };
        if (gapArea.getWidth() > 0 && gapArea.getHeight() > 0)
        {
            int y = gapArea.getY();
            for (const auto& row : rows)
            {
                // Rows keep their heights and stack from the top. One that crosses the bottom is
                // cut short, and those after it get zero height.
                row.component->setBounds (gapArea.getX(), y, gapArea.getWidth(), std::max (0, std::min (row.height, gapArea.getBottom() - y)));
                y += row.height;
            }
            return;
        }
    }
    // Without a usable gap beside the canvas, the rows are squeezed or spread over the side
    // column's own area.
    layoutColumn (side, rows);
}

void ModulatorPanel::layoutCaptionStrip (Page& page)
{
    layoutToolStrips (page);
}

//==============================================================================
std::vector<ModulatorPanel::ModeRow> ModulatorPanel::modeColumnRows (const Page& page) const
{
    std::vector<ModeRow> rows;
    for (const auto& control : page.modeControls)
    {
        ModeRow row { control.get(), control->getCaptionLabel().isVisible() ? 42 : 30, nullptr, 0 };
        // The levels control shares its row with this stack. If the page has none, the companion
        // is null and the control takes the full width.
        if (control->parameterId().endsWith ("-levels"))
            row.companion = page.switchStacks[3].get();
        rows.push_back (row);
    }
    const bool tall = getHeight() >= 319;

    if (page.entry.envelope < 0)
    {
        // The two stacks sit side by side in one row, so both must exist.
        if (tall && page.switchStacks[4] != nullptr && page.switchStacks[5] != nullptr)
            rows.push_back ({ page.switchStacks[4].get(), 42, page.switchStacks[5].get(), 0 });
        if (tall && page.entry.lfo > 0 && page.gridStepper != nullptr)
            rows.push_back ({ page.gridStepper.get(), 64, nullptr, 0 });
        return rows;
    }

    if (tall && ! page.curveKnobs.empty())
    {
        // Blank rows hold the first two places, so the curve knobs start at the third row or
        // later, however few mode controls there are.
        while (rows.size() < 2)
            rows.push_back ({ nullptr, 42, nullptr, 0 });
        for (const auto& knob : page.curveKnobs)
            rows.push_back ({ knob.get(), 42, nullptr, 0 });
    }
    while (rows.size() < 4)
        rows.push_back ({ nullptr, 42, nullptr, 0 });
    if (page.gridStepper == nullptr)
        return rows;
    if (! tall)
    {
        // In a short panel the stepper goes into the last row if that is blank. It reaches 22 px
        // up into the row above to make up for the lost height.
        if (rows.back().component == nullptr)
            rows.back() = { page.gridStepper.get(), 42, nullptr, 22 };
        return rows;
    }
    // At least five rows come before the stepper. One captioned mode control and three curve knobs
    // give 42, a blank 42 and three times 42, then 64 for the stepper, 274 in all.
    if (rows.size() < 5)
        rows.push_back ({ nullptr, 42, nullptr, 0 });
    rows.push_back ({ page.gridStepper.get(), 64, nullptr, 0 });
    return rows;
}

std::vector<int> ModulatorPanel::rowHeights (juce::Rectangle<int> area, const std::vector<ModeRow>& rows)
{
    std::vector<int> heights;
    int sum = 0;
    for (const auto& row : rows)
    {
        heights.push_back (row.height);
        sum += row.height;
    }
    // Shrinks all rows in proportion when they do not fit. Rows of five times 42 and one of 64 in
    // 240 px become five times 36 and 56, which is 236. Rounding down keeps the sum within the
    // area.
    if (sum > area.getHeight() && sum > 0)
        for (auto& h : heights)
            h = area.getHeight() * h / sum;
    return heights;
}

std::vector<int> ModulatorPanel::rowTops (juce::Rectangle<int> area, const std::vector<ModeRow>& rows)
{
    const auto heights = rowHeights (area, rows);
    int sum = 0;
    for (int h : heights)
        sum += h;
    const int n = (int) rows.size();
    // Spare height is capped at 28 px a row, so a few rows in a tall column stay near the top and
    // do not drift apart.
    const int spare = std::min (std::max (0, area.getHeight() - sum), 28 * n);
    std::vector<int> tops;
    int above = 0;
    for (int i = 0; i < n; ++i)
    {
        // Gives each row half its share of the spare height above and half below. Two 42-px rows
        // in 300 px have 56 to share, so they start at 14 and at 42 + 42 = 84.
        tops.push_back (area.getY() + above + spare * (2 * i + 1) / (2 * n));
        above += heights[(size_t) i];
    }
    return tops;
}

// Rows without a component draw nothing but still take their height, which is how blank rows hold
// the others in place.
void ModulatorPanel::layoutColumn (juce::Rectangle<int> area, const std::vector<ModeRow>& rows)
{
    const auto heights = rowHeights (area, rows);
    const auto tops = rowTops (area, rows);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const int top = tops[i], height = heights[i];
        const auto place = [top, height] (juce::Component* c, int x, int width)
        {
            if (c == nullptr)
                return;
            // A parameter control fills the row, while other components become a 22-px bar set in
            // by 1 px at the sides and 4 px from the top.
            if (dynamic_cast<ParameterControl*> (c) != nullptr)
                c->setBounds (x, top, width, height);
            else
                c->setBounds (x + 1, top + 4, std::max (0, width - 2), 22);
        };
        if (row.companion != nullptr)
        {
            const int half = area.getWidth() / 2;
            place (row.component, area.getX(), half);
            // The companion takes the odd pixel when the width does not halve evenly.
            place (row.companion, area.getX() + half, area.getWidth() - half);
        }
        else if (row.component != nullptr)
        {
            row.component->setBounds (area.getX(), top - row.extension, area.getWidth(), std::max (0, height + row.extension));
        }
    }
}

void ModulatorPanel::layoutModeColumn (Page& page)
{
    const auto rows = modeColumnRows (page);
    // Without mode controls the area is empty, so the rows' components end up with no width.
    const auto M = page.modeControls.empty() ? juce::Rectangle<int>() : modeColumnAreaOf (&page);
    if (page.entry.lfo > 0 || page.entry.envelope >= 0)
    {
        layoutColumn (M, rows);
        return;
    }
    // Other pages stack their rows from the top at full height with no spreading, and cut them off
    // at the column's bottom.
    int y = M.getY();
    for (const auto& row : rows)
    {
        if (row.component != nullptr)
            row.component->setBounds (M.getX(), y, M.getWidth(), std::max (0, std::min (row.height, M.getBottom() - y)));
        y += row.height;
    }
}
} // namespace brevalon
