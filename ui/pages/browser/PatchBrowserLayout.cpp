// The patch browser's layout, its hit test and its mouse, wheel and key input.

#include "ui/pages/browser/BrowserPainting.h"
#include "ui/pages/browser/PatchBrowser.h"

#include "library/PatchStorage.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int rowHeight = 20;
    constexpr int treeRowStep = 18;
    // Chips are 18 px high, so this step leaves 4 px between two rows.
    constexpr int chipRowStep = 22;
    // Holds a 22 px control row with 5 px above and below it.
    constexpr int barHeight = 32;
    constexpr int controlHeight = 22;
    // Together with a 6 px lower margin this makes the 32 px that contentOf takes off a panel's
    // height.
    constexpr int captionHeight = 26;
    constexpr int infoMinimum = 180;
    constexpr int infoMaximum = 640;

    // Read from the palette on each call, so a changed gap takes effect at the next layout.
    int layoutGap() { return juce::roundToInt (palette::get().layoutGapC); }

    // A panel's content below its caption: x + 6, y + 26, width - 12, height - 32.
    juce::Rectangle<int> contentOf (juce::Rectangle<int> panel)
    {
        return { panel.getX() + 6, panel.getY() + captionHeight, std::max (panel.getWidth() - 12, 0),
                 std::max (panel.getHeight() - 32, 0) };
    }

    // The 22 px control row of a bar, from x = 6 to its right end less 6.
    juce::Rectangle<int> controlRowOf (juce::Rectangle<int> bar)
    {
        return { std::min (6, bar.getWidth()), bar.getY() + 5, std::max (bar.getWidth() - 12, 0),
                 juce::jlimit (0, controlHeight, bar.getHeight() - 5) };
    }

    // Takes min(w, rest) at the right end of the row; left gets w / 2 of it.
    void placeStepperPair (juce::Rectangle<int>& row, const juce::String& widest, juce::Rectangle<int>& left,
                           juce::Rectangle<int>& right)
    {
        // Measured on the widest text the field can show, so the buttons do not shift when the
        // value changes.
        const int w = browserpaint::textWidth (browserpaint::fieldFont(), widest) + 38;
        auto pair = row.removeFromRight (w);
        // With an odd width the right half gets the extra pixel.
        left = pair.removeFromLeft (w / 2);
        right = pair;
    }

    juce::Rectangle<int> grown (juce::Rectangle<int> r, int by) { return r.expanded (by); }

    bool isCommandOrShift (const juce::ModifierKeys& m) { return m.isShiftDown() || m.isCommandDown(); }
} // namespace

int PatchBrowser::chipWidth (const juce::String& text)
{
    return browserpaint::textWidth (browserpaint::chipFont(), text) + 24;
}

//==== Layout ==================================================================
void PatchBrowser::resized()
{
    const int W = getWidth(), H = getHeight();
    const int G = layoutGap();
    // Starts from empty rectangles. With the info panel hidden, its box and the divider stay empty
    // and cannot be hit.
    layout = {};

    auto column = juce::Rectangle<int> (0, 0, W, H);
    // Cuts the bars and gaps off both ends and leaves the middle band. With a height of 600 and a
    // gap of 4 the header spans 4 to 36 and the footer 564 to 596, so T is 40 and M is 520.
    column.removeFromTop (G);
    layout.headerBar = column.removeFromTop (barHeight);
    column.removeFromTop (G);
    column.removeFromBottom (G);
    layout.footerBar = column.removeFromBottom (barHeight);
    column.removeFromBottom (G);
    const int T = column.getY(), M = column.getHeight();

    const int C = std::min (W, 220);
    const int listX = std::min (C + G, W);
    // The width right of the left column, shared by list and info panel: at a width of 1000 and a
    // gap of 4 it is 776.
    const int A = std::max (W - C - G, 0);
    int listWidth = A;
    if (infoShown)
    {
        // One clamp, so that a second layout at the same size stores the same width.
        infoWidth = std::min ({ std::max (infoWidth, infoMinimum), A / 2, infoMaximum });
        // The limit of half the space beats the minimum: with A at 776 the panel gets at most 388,
        // and with A at 300 it gets 150, although infoMinimum is 180.
        const int I = std::min (A, infoWidth);
        const int g2 = std::min (A - I, G);
        listWidth = A - I - g2;
        layout.infoPanel = { W - I, T, I, M };
        // The strip to grab is wider than the gap and reaches this far into both neighbours. With
        // a gap of 5 it is 2 px on each side, 9 in all. mouseDrag undoes the same sum, so change
        // the two together.
        const int half = (9 - G) / 2;
        const int dividerX = listX + listWidth - half;
        // When the strip would start left of the window, the part cut off is also taken from its
        // width.
        layout.divider = { std::max (dividerX, 0), T, std::max (g2 + 2 * half + std::min (dividerX, 0), 0), M };
    }
    layout.listPanel = { listX, T, listWidth, M };

    layoutHeaderAndFooter (W, listX);
    // The tag panel has to come before the tree panel, which takes the height the tags leave over.
    layoutTagPanel (T, M, C);
    layoutTreePanel (T, M, C);
    layoutListPanel();
    layoutInfoPanel();
    layoutActionBar();

    if (tagManager != nullptr && tagManager->isVisible())
        tagManager->setBounds (getLocalBounds());

    const auto& s = layout.searchBox;
    searchField.setBounds (s.getX() + 22, s.getY() + 1, std::max (s.getWidth() - 28, 0), std::min (20, s.getHeight()));
    notesEditor.setVisible (infoShown && ! saveAsOverlay);
}

// Both bars are filled from the right, each control cutting its piece off the row. Whatever is
// left at the end becomes the path box above and the status box below. Of headerControls, 5 and 6
// sit in the header and 0 to 4 in the footer, numbered as runHeaderControl expects.
void PatchBrowser::layoutHeaderAndFooter (int W, int listX)
{
    juce::ignoreUnused (W);
    auto header = controlRowOf (layout.headerBar);
    // Has to match the column width worked out in resized, or the search box would not line up
    // with the panels below it.
    const int C = std::min (getWidth(), 220);
    layout.searchBox = { header.getX(), header.getY(), std::max (C - 12, 0), header.getHeight() };
    layout.closeButton = header.removeFromRight (20);
    header.removeFromRight (5);
    layout.headerControls[6] = header.removeFromRight (chipWidth ("PIN"));
    header.removeFromRight (5);
    layout.headerControls[5] = header.removeFromRight (chipWidth ("INFO"));
    header.removeFromRight (14);
    layout.favouritesButton = header.removeFromRight (chipWidth ("FAVOURITES"));
    header.removeFromRight (5);
    // Lines up with the content of the list panel. In a narrow window the right end wins, which
    // keeps the width from going negative.
    const int pathLeft = std::min (listX + 6, header.getRight());
    layout.pathBox = { pathLeft, header.getY(), header.getRight() - pathLeft, header.getHeight() };
    // withLeft keeps the right edge, so this is the last 20 px of the path box, or all of it if it
    // is narrower.
    layout.clearFilterButton = layout.pathBox.withLeft (std::max (layout.pathBox.getRight() - 20, layout.pathBox.getX()));

    auto footer = controlRowOf (layout.footerBar);
    int B = 0;
    // All six buttons take the width that the longest label needs.
    for (const auto* text : { "RANDOM", "FAVOURITE", "SAVE", "SAVE AS...", "RENAME", "DELETE" })
        B = std::max (B, browserpaint::textWidth (browserpaint::chipFont(), text) + 26);
    const int gapsBefore[6] = { 5, 14, 5, 14, 5, 0 }; // the gap left of each button, right to left from DELETE
    for (int i = 5; i >= 0; --i)
    {
        // Index 5 is DELETE and comes first. The gaps of 14 px set off three pairs: random and
        // favourite, save and save as, rename and delete.
        layout.soundButtons[(size_t) i] = footer.removeFromRight (B);
        footer.removeFromRight (gapsBefore[5 - i]);
    }
    footer.removeFromRight (14);
    // The sample texts are the upper ends that runHeaderControl allows: ten seconds and octave 8.
    placeStepperPair (footer, "LEN 10.0 S", layout.headerControls[3], layout.headerControls[4]);
    footer.removeFromRight (5);
    placeStepperPair (footer, "C8", layout.headerControls[1], layout.headerControls[2]);
    footer.removeFromRight (5);
    layout.headerControls[0] = footer.removeFromRight (chipWidth ("PREVIEW"));
    footer.removeFromRight (14);
    layout.statusBox = footer;
}

// Flows the chips from the origin in rows of the given width, records the number of rows and
// returns the panel height they need. layoutTagPanel moves the chips to their place later.
int PatchBrowser::flowTagChips (int width)
{
    layout.tagChips.clear();
    int x = 0, y = 0;
    for (const auto& tag : library.tags)
    {
        const int c = browserpaint::tagChipWidth (tag);
        // Without the test for x > 0, a chip wider than the row would leave an empty row above
        // itself. At a width of 208, chips of 90, 90 and 60 px put the third, which would end at
        // 248, on a second row.
        if (x > 0 && x + c > width)
        {
            y += chipRowStep;
            x = 0;
        }
        layout.tagChips.push_back ({ x, y, std::max (std::min (width, c), 0), 18 });
        x += c + 4;
    }
    tagRowCount = library.tags.isEmpty() ? 0 : y / chipRowStep + 1;
    // One row asks for 50 px; less the 32 of caption and margin that leaves 18, exactly one chip.
    // An empty vocabulary still gets the height of one row.
    return std::max (tagRowCount, 1) * chipRowStep + 28;
}

void PatchBrowser::layoutTagPanel (int T, int M, int C)
{
    int wanted = flowTagChips (C - 12);
    // The panel may take at most half of the band. If the chips need more they will scroll, and
    // they are flowed again 9 px narrower; the second call replaces both the chips and the row
    // count of the first.
    if (wanted > M / 2)
        wanted = flowTagChips (C - 21);
    const int t = std::max (std::min ({ wanted, M / 2, M }), 0);
    layout.tagPanel = { 0, T + M - t, C, t };
    layout.tagChipArea = { std::min (6, C), layout.tagPanel.getY() + captionHeight, std::max (C - 12, 0), std::max (t - 32, 0) };
    // From here on the chips hold window positions without scrolling; tagChipBounds takes the
    // scroll off when asked.
    for (auto& chip : layout.tagChips)
        chip.translate (layout.tagChipArea.getX(), layout.tagChipArea.getY());
    // Done last, because the limit needs the final row count and, through tagRowsOnScreen, the
    // final chip area. A larger window can lower the limit.
    tagScroll = juce::jlimit (0, std::max (tagRowCount - tagRowsOnScreen(), 0), tagScroll);
}

void PatchBrowser::layoutTreePanel (int T, int M, int C)
{
    const int t = layout.tagPanel.getHeight();
    // The tree gets what the tags left, less one gap between the two panels.
    const int rest = std::max (M - t, 0);
    layout.treePanel = { 0, T, C, rest - std::min (rest, layoutGap()) };
    auto content = contentOf (layout.treePanel);
    auto buttonRow = content.removeFromTop (std::min (content.getHeight(), controlHeight));
    content.removeFromTop (5);
    layout.treeArea = content;

    const char* labels[4] = { "NEW", "RENAME", "DELETE", "OPEN FOLDER" };
    int natural[4], S = 0;
    for (int i = 0; i < 4; ++i)
        S += natural[i] = browserpaint::textWidth (browserpaint::chipFont(), labels[i]) + 14;
    // The content width less the three gaps of 5 px between four buttons.
    const int room = std::max (buttonRow.getWidth() - 15, 0);
    for (int i = 0; i < 4; ++i)
    {
        // Too little room shrinks the buttons in proportion, spare room is shared equally. With
        // room for 193 px and labels needing 213, a button of 50 gets 45; with labels needing 181,
        // each button gains 3.
        const int w = S > room ? natural[i] * room / S : natural[i] + (room - S) / 4;
        // The last button takes the rest of the row and so absorbs the pixels lost to rounding.
        layout.folderButtons[(size_t) i] = i == 3 ? buttonRow : buttonRow.removeFromLeft (w);
        buttonRow.removeFromLeft (5);
    }
    // Sits in the caption of the tree panel, 6 px from its right edge: at a column width of 220 it
    // spans 194 to 214.
    const int refreshX = std::max (std::max (C - 6, 0) - 20, 0);
    layout.refreshButton = { refreshX, T, std::min (20, std::max (C - refreshX, 0)), std::min (captionHeight, M) };
}

void PatchBrowser::layoutListPanel()
{
    const auto& list = layout.listPanel;
    layout.listTitle = { list.getX() + std::min (8, list.getWidth()), list.getY(), std::max (list.getWidth() - 16, 0),
                         std::min (captionHeight, list.getHeight()) };
    auto content = contentOf (list);
    layout.columnHeaderRow = content.removeFromTop (std::min (content.getHeight(), 18));
    layout.listFrame = content;
    // Leaves 2 px for the frame; the fallback below keeps the sizes at zero or more when the panel
    // is too small for one.
    auto rows = content.reduced (2);
    if (content.getWidth() < 4 || content.getHeight() < 4)
        rows = { content.getX(), content.getY(), std::max (content.getWidth() - 4, 0), std::max (content.getHeight() - 4, 0) };
    const int trackWidth = std::min (7, rows.getWidth());
    layout.scrollbarTrack = rows.removeFromRight (trackWidth);
    layout.rowsArea = rows;

    auto headers = layout.columnHeaderRow;
    // Left free for the preview button, which ends 19 px into the row: 2 of frame, 3 of inset and
    // 14 of button.
    headers.removeFromLeft (22);
    // The frame and the scrollbar width again, so that the headers line up with the rows under
    // them. The star methods take their column from sortHeaders[3], so moving that header moves
    // the stars as well.
    headers.removeFromRight (2 + 7);
    layout.sortHeaders[3] = headers.removeFromRight (110);
    layout.sortHeaders[2] = headers.removeFromRight (120);
    layout.sortHeaders[1] = headers.removeFromRight (110);
    layout.sortHeaders[0] = headers;
}

void PatchBrowser::layoutInfoPanel()
{
    // Cleared before the early return. With an empty tag box infoChipBounds finds no room for a
    // chip, so a hidden panel offers nothing to click.
    layout.authorBox = layout.categoryBox = layout.descriptionBox = layout.notesBox = layout.infoTagBox = {};
    if (! infoShown || layout.infoPanel.isEmpty())
    {
        notesEditor.setBounds ({});
        return;
    }
    auto content = contentOf (layout.infoPanel);
    const int w = content.getWidth();
    auto top = content.removeFromTop (std::min (content.getHeight(), 36));
    layout.authorBox = top.removeFromLeft (std::max ((w - 5) / 2, 0));
    top.removeFromLeft (5);
    layout.categoryBox = top;
    content.removeFromTop (5);
    // Taken from the bottom before the description is measured, so a long description cannot push
    // the tags out.
    layout.infoTagBox = content.removeFromBottom (std::min (content.getHeight(), 76));
    content.removeFromBottom (5);

    const int rest = content.getHeight();
    const int L = (int) std::ceil (fonts::make (12.0f, false, 0.025f, 1).getHeight());
    // Three lines of text and 10 px of margin, the least height aimed at for the description.
    const int base = 3 * L + 10;
    const auto* sound = selectedSound();
    const auto text = sound != nullptr ? sound->description : juce::String ("-");
    const auto measured = browserpaint::makeInfoTextLayout (text, (float) (w - 16), juce::Colours::white);
    const int X = (int) std::ceil (measured.getHeight()) + 10;
    // A short description gets the base height. A longer one grows until the notes are down to
    // base + 14. With a base of 55 and 300 px to share, a text needing 90 gets a box of 104 and
    // leaves 191 for the notes; one needing 400 is held at 226 and leaves 69.
    const int D = X < base ? base : std::min (X, std::max (base, rest - base - 33));
    layout.descriptionBox = content.removeFromTop (std::min (rest, D + 14));
    content.removeFromTop (5);
    layout.notesBox = content;
    notesEditor.setBounds (layout.notesBox.getX() + 1, layout.notesBox.getY() + 1, std::max (w - 2, 0),
                           std::max (layout.notesBox.getHeight() - 16, 0));
}

void PatchBrowser::layoutActionBar()
{
    // Emptied first, so a closed bar leaves no rectangle behind to be hit.
    layout.actionBox = layout.actionFieldBox = {};
    layout.actionButtons = {};
    const auto mode = (ActionMode) actionMode;
    if (mode == ActionMode::None)
    {
        actionField.setBounds ({});
        return;
    }
    // The same modes as hasTextField in the edits file; the two have to stay in step, or the bar
    // would be sized for a field that is not shown.
    const bool withField = mode == ActionMode::SaveAs || mode == ActionMode::RenameSound || mode == ActionMode::NewFolder
                        || mode == ActionMode::RenameFolder || mode == ActionMode::AddTag;
    // The height follows from the rows: 26 of caption, 22 of buttons and 6 of margin make 54, and
    // the field row adds 30.
    const int h = withField ? 84 : 54;
    layout.actionBox = { (getWidth() - 480) / 2, (getHeight() - h) / 2, 480, h };
    const int x0 = layout.actionBox.getX() + 6, y0 = layout.actionBox.getY() + captionHeight;
    if (withField)
        layout.actionFieldBox = { x0, y0, 468, controlHeight };
    const int buttonY = layout.actionBox.getY() + (withField ? 56 : 26);
    // Sized for a long label, and both buttons share the width, so the bar looks the same in each
    // mode.
    const int c = std::min (browserpaint::textWidth (browserpaint::chipFont(), "OVERWRITE") + 34, 468);
    // Index 1 is the button that carries out the action and index 0 the one that cancels, as
    // mouseDown expects.
    layout.actionButtons[1] = { x0 + 468 - c, buttonY, c, controlHeight };
    const int cancelWidth = std::min (c, std::max (468 - c - 5, 0));
    layout.actionButtons[0] = { x0 + 468 - c - 5 - cancelWidth, buttonY, cancelWidth, controlHeight };
    const auto& f = layout.actionFieldBox;
    actionField.setBounds (f.getX() + 8, f.getY() + 1, std::max (f.getWidth() - 16, 0), std::max (f.getHeight() - 2, 0));
}

//==== Geometry helpers ========================================================
juce::Rectangle<int> PatchBrowser::rowBounds (int row) const
{
    // The row counts from the top of the visible part. Add firstVisibleRow to get the index into
    // visible.
    const auto& a = layout.rowsArea;
    return { a.getX(), a.getY() + rowHeight * row, a.getWidth(), rowHeight };
}

juce::Rectangle<int> PatchBrowser::previewButtonBounds (int row) const
{
    const auto& a = layout.rowsArea;
    // Normally 3 px from the left edge. In an area narrower than 20 px the 14 px button is centred
    // instead: at 18 px the inset is 2.
    const int inset = (a.getWidth() < 20 ? a.getWidth() - 14 : 6) / 2;
    return { a.getX() + inset, rowBounds (row).getY() + 3, 14, 14 };
}

juce::Rectangle<int> PatchBrowser::starsBounds (juce::Rectangle<int> row) const
{
    const auto& rating = layout.sortHeaders[3];
    return { rating.getX(), row.getY() + 5, std::max (rating.getWidth() - 10, 0), std::max (row.getHeight() - 10, 0) };
}

// Gives the star under the point, 0 to 4, or -1 when the point is outside the stars or their 2 px
// side margins.
int PatchBrowser::starAt (juce::Rectangle<int> row, juce::Point<int> p) const
{
    const auto& rating = layout.sortHeaders[3];
    if (p.x < rating.getX() - 2 || p.y < row.getY() + 5)
        return -1;
    // A star is as wide as a fifth of the column allows, but no wider than the row is tall inside
    // its margins. A column of 110 and a row of 20 give 10 px, so the five stars fill 50. It is at
    // least 1, because it is a divisor below.
    const int s = std::max (std::min (std::max ((rating.getWidth() - 10) / 5, 0), std::max (row.getHeight() - 10, 0)), 1);
    if (p.x >= rating.getX() + 5 * s + 2 || p.y >= row.getY() + 5 + std::max (row.getHeight() - 10, 0))
        return -1;
    // The clamp gives the side margins to the first and last star. A point 23 px into the column
    // is star 2, which mouseDown turns into a rating of 3.
    return juce::jlimit (0, 4, (p.x - rating.getX()) / s);
}

juce::Rectangle<int> PatchBrowser::treeRowBounds (int i) const
{
    const auto& a = layout.treeArea;
    // Rows scrolled out of view get positions outside the tree area, so callers test or clip
    // against that area.
    return { a.getX(), a.getY() + treeRowStep * (i - treeFirstRow) + 2, a.getWidth(), treeRowStep };
}

juce::Rectangle<int> PatchBrowser::tagChipBounds (int i) const
{
    if (i < 0 || i >= (int) layout.tagChips.size())
        return {};
    return layout.tagChips[(size_t) i].translated (0, -chipRowStep * tagScroll);
}

int PatchBrowser::tagRowsOnScreen() const
{
    // The last row needs no gap below it, hence the 4: an area of 40 px holds two rows, which
    // plain division by 22 would count as one.
    return std::max ((layout.tagChipArea.getHeight() + 4) / chipRowStep, 1);
}

// Flows the chips from the first up to the one asked for, as each position depends on the widths
// before it. The tags come first, then "+ TAG" at index tagCount and, if the tags can be reset,
// RESET after it.
juce::Rectangle<int> PatchBrowser::infoChipBounds (int chip) const
{
    const auto* sound = selectedSound();
    if (sound == nullptr || chip < 0)
        return {};
    const int tagCount = sound->tags.size();
    const bool reset = canResetTags();
    const int count = tagCount + 1 + (reset ? 1 : 0);
    if (chip >= count)
        return {};
    const auto& box = layout.infoTagBox;
    int x = box.getX(), y = box.getY();
    for (int i = 0; i <= chip; ++i)
    {
        const auto text = i < tagCount ? sound->tags[i] + "  x" : i == tagCount ? juce::String ("+ TAG") : juce::String ("RESET");
        const int w = browserpaint::textWidth (browserpaint::chipFont(), text) + 14;
        if (x > box.getX() && x + w > box.getRight())
        {
            x = box.getX();
            y += chipRowStep;
        }
        if (i == chip)
        {
            // The lowest 14 px of the box stay free. In a box of 76 the rows start at 0, 22 and
            // 44, and the third ends exactly at the limit of 62. A chip on a later row gets no
            // bounds and so cannot be clicked.
            if (y + 18 > box.getBottom() - 14)
                return {};
            return { x, y, std::min (box.getWidth(), w), 18 };
        }
        x += w + 4;
    }
    return {};
}

juce::Rectangle<int> PatchBrowser::resetTagsBounds() const
{
    const auto* sound = selectedSound();
    return sound != nullptr && canResetTags() ? infoChipBounds (sound->tags.size() + 1) : juce::Rectangle<int>();
}

juce::Rectangle<int> PatchBrowser::manageButtonBounds() const
{
    const int w = browserpaint::textWidth (browserpaint::chipFont(), "MANAGE") + 22;
    const auto& panel = layout.tagPanel;
    if (panel.isEmpty())
        return {};
    return { std::max (panel.getRight() - w - 6, 0), panel.getY() + 5, w, 18 };
}

juce::Range<int> PatchBrowser::scrollThumb() const
{
    const auto& track = layout.scrollbarTrack;
    const int r = shownListRows(), n = (int) visible.size();
    // As large a share of the track as the rows on screen are of the list, but at least 20 px.
    // With 10 of 40 rows on a 200 px track it is 50, and at row 30, the last start, it ends flush
    // with the track.
    const int height = std::max (track.getHeight() * r / std::max (n, 1), 20);
    const int y = track.getY() + (track.getHeight() - height) * firstVisibleRow / std::max (n - r, 1);
    return { y, y + height };
}

bool PatchBrowser::hasActiveFilter() const
{
    return shelfPath.isNotEmpty() || ! filterTags.isEmpty() || favouritesOnly || searchField.getText().trim().isNotEmpty();
}

bool PatchBrowser::canResetTags() const
{
    // Only a factory sound has a factory set of tags to return to, and the button appears only
    // once its tags differ.
    const auto* sound = selectedSound();
    return sound != nullptr && sound->isFactory() && sound->tags != sound->factoryTags;
}

//==== Hit test ================================================================
PatchBrowser::Target PatchBrowser::targetAt (juce::Point<int> p) const
{
    // While the action bar is open its two buttons are the only targets, which locks the rest of
    // the page. Below, the first match wins, so the order of the tests decides wherever areas
    // overlap.
    if (actionMode != (int) ActionMode::None)
    {
        for (int i = 0; i < 2; ++i)
            if (layout.actionButtons[(size_t) i].contains (p))
                return { Target::ActionButton, i };
        return {};
    }
    // The areas grow by 2 px each, which the 5 px gap allows without overlap. A button that cannot
    // run is passed over, so it neither lights up nor reacts.
    for (int i = 0; i < 4; ++i)
        if (grown (layout.folderButtons[(size_t) i], 2).contains (p) && canRunFolderButton (i))
            return { Target::FolderButton, i };
    if (grown (layout.closeButton, 4).contains (p))
        return { Target::Close, 0 };
    if (grown (layout.refreshButton, 3).contains (p))
        return { Target::Refresh, 0 };
    for (int i = 0; i < 7; ++i)
        if (layout.headerControls[(size_t) i].contains (p))
            return { Target::HeaderControl, i };
    if (layout.divider.contains (p))
        return { Target::Divider, 0 };
    // The bar counts only when there are more rows than fit.
    if (layout.scrollbarTrack.contains (p) && (int) visible.size() > shownListRows())
        return { Target::Scrollbar, 0 };
    if (layout.favouritesButton.contains (p))
        return { Target::Favourites, 0 };
    if (const auto* sound = selectedSound())
    {
        for (int i = 0; i < sound->tags.size(); ++i)
            if (infoChipBounds (i).contains (p))
                return { Target::InfoChip, i };
        if (infoChipBounds (sound->tags.size()).contains (p))
            return { Target::AddTagChip, 0 };
        if (canResetTags() && resetTagsBounds().contains (p))
            return { Target::ResetTags, 0 };
    }
    if (manageButtonBounds().contains (p))
        return { Target::Manage, 0 };
    if (hasActiveFilter() && grown (layout.clearFilterButton, 3).contains (p))
        return { Target::ClearFilter, 0 };
    for (int i = 0; i < 4; ++i)
        if (layout.sortHeaders[(size_t) i].contains (p))
            return { Target::SortHeader, i };
    for (int i = 0; i < 6; ++i)
        if (layout.soundButtons[(size_t) i].contains (p) && canRunSoundButton (i))
            return { Target::SoundButton, i };
    if (layout.treeArea.contains (p))
    {
        // Covers rows scrolled away too; they lie outside treeArea, where the point has already
        // been found to be, so they cannot match.
        for (int i = 0; i < (int) treeRows.size(); ++i)
            if (treeRowBounds (i).contains (p))
                return { Target::TreeRow, i };
    }
    if (layout.tagChipArea.contains (p))
    {
        for (int i = 0; i < (int) layout.tagChips.size(); ++i)
        {
            const auto chip = tagChipBounds (i);
            // A chip cut off at the lower edge is not offered.
            if (chip.contains (p) && chip.getBottom() <= layout.tagChipArea.getBottom())
                return { Target::VocabularyChip, i };
        }
    }
    if (layout.rowsArea.contains (p))
    {
        const auto& a = layout.rowsArea;
        // The targets carry the row on screen, not the index into visible; mouseDown adds
        // firstVisibleRow.
        const int r = (p.y - a.getY()) / rowHeight;
        if (firstVisibleRow + r < (int) visible.size())
        {
            const auto row = rowBounds (r);
            const int inset = (a.getWidth() < 20 ? a.getWidth() - 14 : 6) / 2;
            // The 14 px preview button with 2 px around it. It is tested before the row, as are
            // the stars, since both lie inside the row.
            if (juce::Rectangle<int> (a.getX() + inset - 2, row.getY() + 1, 18, 18).contains (p))
                return { Target::AuditionButton, r };
            const auto& rating = layout.sortHeaders[3];
            const int n = juce::jlimit (1, 10, (rating.getWidth() - 10) / 5);
            if (p.x >= rating.getX() - 2 && p.y >= row.getY() + 5 && p.x < rating.getX() + 5 * n + 2 && p.y < row.getY() + 15)
                return { Target::Stars, r };
            return { Target::ListRow, r };
        }
    }
    return {};
}

// The area to repaint for a target. Margins match those in targetAt, and parts of a row give the
// whole row. A chip or button that no longer exists gives an empty rectangle, which repaintHover
// takes as a sign to repaint everything.
juce::Rectangle<int> PatchBrowser::targetBounds (Target t) const
{
    const auto indexed = [&t] (const auto& rects) -> juce::Rectangle<int>
    {
        return t.index >= 0 && t.index < (int) rects.size() ? rects[(size_t) t.index] : juce::Rectangle<int>();
    };
    switch (t.kind)
    {
        case Target::Close: return grown (layout.closeButton, 4);
        case Target::TreeRow: return treeRowBounds (t.index).getIntersection (layout.treeArea);
        case Target::VocabularyChip: return tagChipBounds (t.index).getIntersection (layout.tagChipArea);
        case Target::ListRow:
        case Target::AuditionButton:
        case Target::Stars: return rowBounds (t.index).getIntersection (layout.rowsArea);
        case Target::SortHeader: return indexed (layout.sortHeaders);
        case Target::SoundButton: return indexed (layout.soundButtons);
        case Target::FolderButton: return grown (indexed (layout.folderButtons), 2);
        case Target::ActionButton: return indexed (layout.actionButtons);
        case Target::HeaderControl: return indexed (layout.headerControls);
        case Target::Favourites: return layout.favouritesButton;
        case Target::ClearFilter: return grown (layout.clearFilterButton, 3);
        case Target::InfoChip: return infoChipBounds (t.index);
        case Target::AddTagChip:
            return selectedSound() != nullptr ? infoChipBounds (selectedSound()->tags.size()) : juce::Rectangle<int>();
        case Target::Divider: return layout.divider;
        case Target::Scrollbar: return layout.scrollbarTrack;
        case Target::ResetTags: return resetTagsBounds();
        case Target::Manage: return manageButtonBounds();
        case Target::Refresh: return grown (layout.refreshButton, 3);
        default: return {};
    }
}

//==== Hover ===================================================================
void PatchBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto t = targetAt (p);
    // Moving between stars of one row leaves the target unchanged, so the star is compared as
    // well.
    const int star = t.kind == Target::Stars ? starAt (rowBounds (t.index), p) : -1;
    if (t == hovered && star == hoveredStar)
        return;
    const auto old = hovered;
    hovered = t;
    hoveredStar = star;
    setMouseCursor (t.kind == Target::None      ? juce::MouseCursor::NormalCursor
                    : t.kind == Target::Divider ? juce::MouseCursor::LeftRightResizeCursor
                                                : juce::MouseCursor::PointingHandCursor);
    repaintHover (old);
}

void PatchBrowser::mouseExit (const juce::MouseEvent&)
{
    const auto old = hovered;
    hovered = {};
    hoveredStar = -1;
    repaintHover (old);
}

void PatchBrowser::repaintHover (Target old)
{
    const auto before = targetBounds (old), after = targetBounds (hovered);
    // An empty rectangle is expected when nothing is hovered. For a real target it means the place
    // is unknown, for instance because its chip was removed.
    const bool beforeKnown = ! before.isEmpty() || old.kind == Target::None;
    const bool afterKnown = ! after.isEmpty() || hovered.kind == Target::None;
    if (! beforeKnown || ! afterKnown)
    {
        repaint();
        return;
    }
    const auto inside = getLocalBounds();
    if (! before.isEmpty())
        repaint (before.getIntersection (inside));
    // Going from a row to its stars gives the same rectangle twice, so it is repainted once.
    if (! after.isEmpty() && after != before)
        repaint (after.getIntersection (inside));
}

//==== Wheel, drags, clicks ====================================================
void PatchBrowser::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // One row per wheel event, whatever the size of the delta; a positive delta scrolls towards
    // the top.
    const int step = wheel.deltaY > 0.0f ? -1 : 1;
    const auto p = e.getPosition();
    if (layout.rowsArea.contains (p))
        firstVisibleRow = juce::jlimit (0, std::max ((int) visible.size() - shownListRows(), 0), firstVisibleRow + step);
    else if (layout.treeArea.contains (p))
        treeFirstRow = juce::jlimit (0, std::max ((int) treeRows.size() - layout.treeArea.getHeight() / treeRowStep, 0),
                                     treeFirstRow + step);
    else if (layout.tagChipArea.contains (p))
        tagScroll = juce::jlimit (0, std::max (tagRowCount - tagRowsOnScreen(), 0), tagScroll + step);
    else
        return;
    repaint();
}

void PatchBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // In the save-as overlay a click outside the box cancels. In the other modes such a click
    // finds no target and does nothing.
    if (saveAsOverlay && ! layout.actionBox.contains (p))
    {
        closeActionBar();
        return;
    }
    const auto t = targetAt (p);
    switch (t.kind)
    {
        case Target::Close: dismiss(); break;
        case Target::TreeRow:
        {
            // A copy, because rebuildTree replaces the rows while this one is still in use.
            const auto row = treeRows[(size_t) t.index];
            if (row.hasChildren)
            {
                // A first click on a folder chooses it and opens it; it never closes it. Clicking
                // the folder that is already chosen switches between open and closed. The
                // comparison therefore has to come before shelfPath is set.
                if (row.path != shelfPath)
                    expandedPaths.addIfNotAlreadyThere (row.path);
                else if (expandedPaths.contains (row.path))
                    expandedPaths.removeString (row.path);
                else
                    expandedPaths.add (row.path);
            }
            shelfPath = row.path;
            rebuildTree();
            applyFilter();
            break;
        }
        case Target::VocabularyChip:
        {
            const auto& tag = library.tags[t.index];
            if (filterTags.contains (tag))
            {
                for (int i = filterTags.size(); --i >= 0;)
                    if (filterTags[i] == tag)
                        filterTags.remove (i);
            }
            else
            {
                filterTags.add (tag);
            }
            applyFilter();
            break;
        }
        case Target::ListRow: selectRow (firstVisibleRow + t.index, e.mods); break;
        case Target::AuditionButton:
            if (! busy)
            {
                // The row is selected first, because audition takes no argument and works on the
                // current state.
                selectQuietly (firstVisibleRow + t.index, {});
                audition();
            }
            break;
        case Target::SortHeader:
            if (t.index == sortColumn)
            {
                sortAscending = ! sortAscending;
            }
            else
            {
                sortColumn = t.index;
                // A newly chosen column starts ascending, except the rating, which starts with the
                // highest.
                sortAscending = t.index != (int) SortColumn::Rating;
            }
            applyFilter();
            break;
        case Target::Favourites:
            favouritesOnly = ! favouritesOnly;
            applyFilter();
            break;
        case Target::ClearFilter:
            // Resets the four conditions that hasActiveFilter looks at. The search text is cleared
            // without a message, and one filter run follows.
            shelfPath.clear();
            filterTags.clear();
            favouritesOnly = false;
            searchField.setText ({}, false);
            applyFilter();
            break;
        case Target::SoundButton:
            switch (t.index)
            {
                case 0:
                {
                    // nextInt needs a range above zero. The button is offered only when the list
                    // has rows; the max covers an empty one.
                    const int r = juce::Random::getSystemRandom().nextInt (std::max ((int) visible.size(), 1));
                    ensureRowVisible (r);
                    selectRow (r, {});
                    break;
                }
                case 1:
                    if (selectedRow >= 0 && selectedRow < (int) visible.size())
                    {
                        const int index = visible[(size_t) selectedRow];
                        library.sounds[(size_t) index].favourite = ! library.sounds[(size_t) index].favourite;
                        storeSoundInfo (index);
                        applyFilter();
                    }
                    break;
                case 2: saveEditedSound(); break;
                case 3: openForSaveAs(); break;
                // Renaming and deleting only open the action bar here; commitAction does the work
                // after the user confirms.
                case 4: openAction (ActionMode::RenameSound); break;
                case 5: openAction (ActionMode::DeleteSounds); break;
                default: break;
            }
            break;
        case Target::Stars:
        {
            const int row = firstVisibleRow + t.index;
            const int s = starAt (rowBounds (t.index), p);
            if (row < (int) visible.size() && s >= 0)
            {
                const int index = visible[(size_t) row];
                auto& entry = library.sounds[(size_t) index];
                // Clicking the star that is already the rating clears it: with a rating of 3, the
                // third star has s = 2 and sets 0.
                entry.rating = entry.rating == s + 1 ? 0 : s + 1;
                storeSoundInfo (index);
                applyFilter();
                if (onLibraryChanged != nullptr)
                    onLibraryChanged();
            }
            break;
        }
        case Target::FolderButton:
            switch (t.index)
            {
                case 0: openAction (ActionMode::NewFolder); break;
                case 1: openAction (ActionMode::RenameFolder); break;
                case 2: openAction (ActionMode::DeleteFolder); break;
                case 3: revealSelectedFolder(); break;
                default: break;
            }
            break;
        case Target::ActionButton:
            if (t.index == 1)
                commitAction();
            else
                closeActionBar();
            break;
        case Target::InfoChip:
            if (const auto* sound = selectedSound())
                removeTagFromSelectedSound (sound->tags[t.index]);
            break;
        case Target::AddTagChip: openAction (ActionMode::AddTag); break;
        case Target::HeaderControl: runHeaderControl (t.index); break;
        case Target::Divider:
            dragMode = 1;
            // Remembers where on the strip the mouse took hold, so that the divider does not jump
            // when the drag begins. dragMode is 1 for the divider, 2 for the scrollbar and 0 for
            // neither.
            dragOffset = p.x - layout.divider.getX();
            break;
        case Target::Scrollbar:
        {
            dragMode = 2;
            const auto thumb = scrollThumb();
            // A press on the thumb keeps hold of that point. A press elsewhere on the track takes
            // the thumb by its middle, so it jumps to the mouse at once.
            dragOffset = thumb.contains (p.y) ? p.y - thumb.getStart() : thumb.getLength() / 2;
            dragScrollbar (p.y);
            break;
        }
        case Target::ResetTags:
            if (canResetTags())
            {
                const int index = visible[(size_t) selectedRow];
                library.sounds[(size_t) index].tags = library.sounds[(size_t) index].factoryTags;
                storeSoundInfo (index);
                applyFilter();
            }
            break;
        case Target::Manage: openTagManager(); break;
        case Target::Refresh: reloadLibrary(); break;
        default: break;
    }
}

void PatchBrowser::runHeaderControl (int index)
{
    switch (index)
    {
        case 0: previewOn = ! previewOn; break;
        case 1: previewOctave = std::max (previewOctave - 1, 0); break;
        case 2: previewOctave = std::min (previewOctave + 1, 8); break;
        case 3: previewSeconds = std::max (previewSeconds - 0.5f, 0.5f); break;
        case 4: previewSeconds = std::min (previewSeconds + 0.5f, 10.0f); break;
        case 6: pinned = ! pinned; break;
        // Index 5, the INFO button. Typed notes are stored before the panel goes away, and resized
        // then gives its space to the list or takes it back.
        default:
            if (infoShown)
                commitInfoEdits();
            infoShown = ! infoShown;
            resized();
            break;
    }
    storeBrowserSettings();
    repaint();
}

void PatchBrowser::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 1)
    {
        const auto& info = layout.infoPanel;
        // The layout sum solved for the width: the right edge less the strip's left end, less the
        // gap and the part of the strip inside the list. At the start of a drag it gives the
        // current width; moving left widens the panel. resized applies the limits.
        infoWidth = info.getRight() + dragOffset - (layoutGap() + 9) / 2 - e.getPosition().x;
        resized();
        repaint();
    }
    else if (dragMode == 2)
    {
        dragScrollbar (e.getPosition().y);
    }
}

void PatchBrowser::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
}

void PatchBrowser::dragScrollbar (int y)
{
    const auto& track = layout.scrollbarTrack;
    const auto thumb = scrollThumb();
    const int r = shownListRows(), n = (int) visible.size();
    const int a = y - (dragOffset + track.getY());
    const int free = track.getHeight() - thumb.getLength();
    const int f = a < 0 ? 0 : std::min (a, std::max (free, 1));
    const int most = std::max (n - r, 0);
    // The reverse of scrollThumb. With 150 px of free track and 30 hidden rows, a thumb 75 px down
    // means row 15. The divisor is at least 1, for a thumb that fills the track.
    const auto row = (int) std::nearbyint ((double) most * (double) f / (double) std::max (free, 1));
    firstVisibleRow = juce::jlimit (0, most, row);
    repaint (layout.rowsArea.getUnion (layout.scrollbarTrack).getIntersection (getLocalBounds()));
}

void PatchBrowser::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The press that began the double click has already selected the row. With Shift or Command
    // held the user is picking several sounds, and a pinned browser stays open.
    if (targetAt (e.getPosition()).kind == Target::ListRow && ! isCommandOrShift (e.mods) && ! pinned)
        dismiss();
}

// Returns true when the key was used and false to let it travel on. An open action bar takes
// Return and Escape for itself, so neither can close the browser behind it.
bool PatchBrowser::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    if (actionMode != (int) ActionMode::None)
    {
        if (plain && code == juce::KeyPress::escapeKey)
            closeActionBar();
        else if (plain && code == juce::KeyPress::returnKey)
            commitAction();
        else
            return false;
        return true;
    }
    if (! plain)
        return false;
    if (code == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // A pinned browser leaves Return to others, though Escape still closes it.
        if (pinned)
            return false;
        dismiss();
        return true;
    }
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // The same test as the DELETE button, so the key does nothing when just factory sounds are
        // selected.
        if (! canRunSoundButton (5))
            return false;
        openAction (ActionMode::DeleteSounds);
        return true;
    }
    // At least one row, so that the page keys still move in a very low window.
    const int page = std::max (layout.rowsArea.getHeight() / rowHeight, 1);
    int step = 0;
    if (code == juce::KeyPress::upKey)
        step = -1;
    else if (code == juce::KeyPress::downKey)
        step = 1;
    else if (code == juce::KeyPress::pageUpKey)
        step = -page;
    else if (code == juce::KeyPress::pageDownKey)
        step = page;
    if (step == 0 || visible.empty())
        return false;
    // Stops at both ends instead of wrapping: in a list of 12, a page of 10 down from row 8 ends
    // on row 11.
    const int row = juce::jlimit (0, (int) visible.size() - 1, std::max (selectedRow, 0) + step);
    ensureRowVisible (row);
    selectRow (row, {});
    return true;
}

// Scrolls no further than needed: with 10 rows on screen from row 0, asking for row 12 makes row 3
// the first. The last clamp keeps a short list at the top.
void PatchBrowser::ensureRowVisible (int row)
{
    const int r = shownListRows();
    if (row < firstVisibleRow)
        firstVisibleRow = row;
    if (row >= firstVisibleRow + r)
        firstVisibleRow = row + 1 - r;
    firstVisibleRow = juce::jlimit (0, std::max ((int) visible.size() - r, 0), firstVisibleRow);
}
} // namespace brevalon
