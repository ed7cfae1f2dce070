/*
 * Lists the modulation routes of the processor's matrix as editable table rows, beside a list of
 * sources to filter by and an area for the shown route. rebuildRows() copies the matrix into rows,
 * layoutRegions() turns the visible slice into regions whose ids are a base plus a slot, and
 * commands or bar edits turn such an id back into a route and write to the matrix. The rows are a
 * snapshot, so a change has to be followed by rebuildRows() and, when slots move, by resized().
 * tick() polls the processor for outside changes and feeds the live traces. The route under the
 * mouse is also published through the shared hoveredRoute.
 */
#include "ui/pages/routing/ModRoutingPage.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/editor/SourceCatalogue.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/HoveredRoute.h"
#include "ui/shared/MenuAtMouse.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // A route whose amount lies below this counts as absent and gets no row, unless it is on the
    // kept list.
    constexpr float smallestAmount = 1.0e-6f;
    // Index ranges in the modulation source table, both ends included: six LFOs, eight macros and
    // four tracks. They have to agree with that table and with the loops in
    // polarityParameterIds().
    constexpr int lfoFirst = 4, lfoLast = 9;
    constexpr int macroFirst = 15, macroLast = 22;
    constexpr int trackFirst = 29, trackLast = 32;

    // A rectangle inset on each side, never of negative size.
    juce::Rectangle<float> inset (juce::Rectangle<float> r, float dx, float dy)
    {
        // The size stops at zero but the corner still moves: a width of 3 with dx 2 gives width 0,
        // starting 2 px further right.
        return { r.getX() + dx, r.getY() + dy, std::max (r.getWidth() - 2.0f * dx, 0.0f), std::max (r.getHeight() - 2.0f * dy, 0.0f) };
    }

    bool hasArea (juce::Rectangle<float> r)
    {
        return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
    }

    // A press widened by 4 px left and right, as the scroll tracks take it.
    bool inWidenedTrack (juce::Rectangle<float> track, juce::Point<float> p)
    {
        // The tracks are at most 5 px wide, so the widening gives a target of up to 13 px. A track
        // without height takes no press.
        const float left = track.getX() - 4.0f;
        const float width = std::max (track.getWidth() + 8.0f, 0.0f);
        const float height = std::max (track.getHeight(), 0.0f);
        return p.x >= left && p.x < left + width && p.y >= track.getY() && p.y < track.getY() + height;
    }

    juce::String sourceId (int source)
    {
        // An index outside the table, such as the -1 of an unset via, gives an empty string.
        return juce::isPositiveAndBelow (source, modulationSourceCount) ? juce::String (modulationSources[source]) : juce::String();
    }

    int clampFirst (int first, int count, int visible)
    {
        // The highest first row still fills the view: 10 entries with 4 visible allow 0 to 6. A
        // visible count of 0 is taken as 1, and an empty list gives 0.
        return juce::jlimit (0, std::max (count - std::max (visible, 1), 0), first);
    }

    int amountFormatFor (const juce::String& destination)
    {
        // The plain "pitch" destination has no hyphen, so the suffix test below would not catch
        // it, and it has a format of its own.
        if (destination == "pitch")
            return ValueFormat::pitchOctave;
        if (destination.endsWith ("-pitch"))
            return ValueFormat::pitch;
        return ValueFormat::bipolarPercent;
    }
} // namespace

ModRoutingPage::ModRoutingPage (BrevalonProcessor& owner) : RoutingPage (owner)
{
    meterValues.fill (0.0f);
    rebuildRows();
}

ModRoutingPage::~ModRoutingPage()
{
    // The hovered route is shared with other code, so a page that never wrote to it leaves it
    // alone.
    if (wroteHoveredRoute)
        hoveredRoute.clear();
}

juce::StringArray ModRoutingPage::globalParameterIds()
{
    // The order matters: layoutRegions() puts entry i into the i-th value column, amount, min, max
    // and curve.
    return { "mod-global-amount", "mod-global-min", "mod-global-max", "mod-global-curve" };
}

juce::StringArray ModRoutingPage::polarityParameterIds()
{
    // The macros end in "-bipolar" where the others end in "-unipolar", so their switch has the
    // opposite sense. polarityParameterFor() reports which one applies.
    juce::StringArray ids;
    for (int n = 1; n <= 6; ++n)
        ids.add ("lfo" + juce::String (n) + "-unipolar");
    for (int n = 1; n <= 4; ++n)
        ids.add ("track" + juce::String (n) + "-unipolar");
    for (int n = 1; n <= 8; ++n)
        ids.add ("macro" + juce::String (n) + "-bipolar");
    return ids;
}

juce::StringArray ModRoutingPage::ownedParameterIds() const
{
    auto ids = RoutingPage::ownedParameterIds();
    ids.addArray (globalParameterIds());
    ids.addArray (polarityParameterIds());
    // The argument is JUCE's ignore-case flag, so ids that differ in case count as different.
    ids.removeDuplicates (false);
    return ids;
}

juce::RangedAudioParameter* ModRoutingPage::polarityParameterFor (int source, bool& onMeansUnipolar) const
{
    juce::String id;
    // The flag is set even when no parameter is found; the null result then tells that the source
    // has no switch.
    onMeansUnipolar = true;
    // The offsets make the numbers start at 1: source 4 is lfo1 and source 9 is lfo6, source 29 is
    // track1, source 15 is macro1.
    if (source >= lfoFirst && source <= lfoLast)
        id = "lfo" + juce::String (source - 3) + "-unipolar";
    else if (source >= trackFirst && source <= trackLast)
        id = "track" + juce::String (source - 28) + "-unipolar";
    else if (source >= macroFirst && source <= macroLast)
    {
        id = "macro" + juce::String (source - 14) + "-bipolar";
        onMeansUnipolar = false;
    }
    return id.isEmpty() ? nullptr : state.getParameter (id);
}

//==== The route list ===========================================================
void ModRoutingPage::rebuildRows()
{
    rows.clear();
    for (int s = 0; s < sourceCount; ++s)
    {
        // The counts are taken for all sources, also those filtered out, because the source list
        // and the total need them whatever the table shows.
        routeCounts[(size_t) s] = processor.matrix.countSourceRoutes (s);
        if (sourceFilter == -1 || sourceFilter == s)
            appendRowsForSource (s);
    }
    // The list may have become shorter than the old scroll position. The visible count is that of
    // the last layout; layoutRegions() clamps again with the new one.
    rowScroll = clampFirst (rowScroll, (int) rows.size(), visibleRows);

    sourceList.clear();
    for (int s = 0; s < sourceCount; ++s)
        if (routeCounts[(size_t) s] > 0 || s == sourceFilter)
            sourceList.push_back (s);
    sourceScroll = clampFirst (sourceScroll, (int) sourceList.size(), sourceVisibleRows);

    // An open value box whose route is gone closes.
    if (getValueEntry() != nullptr && entryRoute.source >= 0 && findRow (entryRoute) < 0)
        closeValueEntry();
}

void ModRoutingPage::appendRowsForSource (int s)
{
    // Polarity belongs to the source, not to the route, so it is read once and copied into the
    // source's rows.
    bool onMeansUnipolar = true;
    const bool switchable = polarityParameterFor (s, onMeansUnipolar) != nullptr;
    const bool bipolar = processor.isModSourceBipolar (s);
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        const auto cell = processor.matrix.cellValues (ModulationMatrix::cellIndex (s, d));
        // A kept route stays listed at amount zero. Without this a row would vanish while its
        // amount bar is dragged through the middle.
        if (std::abs (cell.amount) < smallestAmount && ! isKeptRoute (s, d))
            continue;
        RouteRow r;
        r.source = s;
        r.destination = d;
        r.destinationId = modulationDestinations[d];
        r.amount = cell.amount;
        r.min = cell.min;
        r.max = cell.max;
        r.curve = cell.curve;
        r.via = cell.via;
        r.bipolar = bipolar;
        r.switchable = switchable;
        r.bypassed = cell.byp;
        rows.push_back (std::move (r));
    }
}

int ModRoutingPage::routeCountOf (int source) const noexcept
{
    return juce::isPositiveAndBelow (source, sourceCount) ? routeCounts[(size_t) source] : 0;
}

int ModRoutingPage::totalRouteCount() const noexcept
{
    int total = 0;
    for (int n : routeCounts)
        total += n;
    return total;
}

void ModRoutingPage::keepRoute (int source, int destination)
{
    // The check keeps the list free of duplicates, since a drag calls this again for the same
    // route on every step.
    if (! isKeptRoute (source, destination))
        keptRoutes.push_back ({ source, destination });
}

void ModRoutingPage::forgetKeptRoute (int source, int destination)
{
    keptRoutes.erase (std::remove (keptRoutes.begin(), keptRoutes.end(), RouteKey { source, destination }), keptRoutes.end());
}

bool ModRoutingPage::isKeptRoute (int source, int destination) const
{
    return std::find (keptRoutes.begin(), keptRoutes.end(), RouteKey { source, destination }) != keptRoutes.end();
}

int ModRoutingPage::findRow (RouteKey key) const
{
    // A route can exist and still give -1, when the filter hides its source or its amount is zero
    // and it is not kept.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].source == key.source && rows[i].destination == key.destination)
            return (int) i;
    return -1;
}

ModRoutingPage::RouteKey ModRoutingPage::keyOf (int row) const
{
    // A row outside the list gives a default key; code that stores a key tests its source for >= 0
    // before using it.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return {};
    return { rows[(size_t) row].source, rows[(size_t) row].destination };
}

int ModRoutingPage::rowOfSlotId (int id) const
{
    // The remainder is the slot only while the row id bases are multiples of maxVisibleRows, so a
    // new base has to keep to that. With rowScroll at 5, slot 2 is row 7.
    const int row = rowScroll + id % maxVisibleRows;
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? row : -1;
}

void ModRoutingPage::refresh()
{
    // The order matters: the layout reads rows, sourceList and both scroll positions, which
    // rebuildRows() has just renewed.
    rebuildRows();
    resized();
    repaint();
}

//==== Layout ===================================================================
ModRoutingPage::RowCells ModRoutingPage::columnCells (float top, float height) const
{
    RowCells cells {};
    // The layout leaves the edges empty when the table is narrower than 120 px; all cells are then
    // empty and hasArea() drops the bars and chips.
    if (columnEdges.size() < 2)
        return cells;
    // A narrow table keeps its value columns at their least width, so the last
    // of them can run past the table: every cell ends at the table's right
    // edge, so that none lies over the detail panel.
    const float end = columnEdges.back();
    // Cell n lies between edge n and the next edge. Both are held to the table's end, so a cell
    // beyond it gets width zero rather than a negative one.
    const auto span = [&] (size_t from)
    {
        const float left = std::min (columnEdges[from], end);
        const float right = std::min (from + 1 < columnEdges.size() ? columnEdges[from + 1] : left, end);
        return juce::Rectangle<float> (left, top, std::max (right - left, 0.0f), height);
    };
    cells[0] = span (0);
    cells[1] = span (1);
    cells[2] = span (2);
    // Edges and cells count apart from here: with the source column hidden there is no edge for
    // it, cell 3 stays empty and cell 4 starts at edge 3. Callers can use fixed cell numbers
    // either way: 4 destination, 5 to 8 amount, min, max and curve, 9 via, 10 remove.
    size_t edge = 3;
    if (showSourceColumn)
        cells[3] = span (edge++);
    for (size_t c = 4; c < cellCount; ++c)
        cells[c] = span (edge++);
    return cells;
}

void ModRoutingPage::layoutRegions (const juce::Rectangle<float>& area)
{
    const auto& p = palette::get();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Panels.
    const float sw = std::min (w, 150.0f);
    sourceArea = { x, y, sw, h };
    const float gap = std::min (w - sw, 1.0f);
    const float rest = std::max (w - sw - gap, 0.0f);
    const float dw = std::min (rest, 300.0f);
    // The detail panel takes its width before the table does, so the table is the first to shrink.
    // At a width of 1000 the sources take 0 to 150, the table 151 to 699 and the detail panel 700
    // to 1000.
    detailArea = { x + sw + gap + rest - dw, y, dw, h };
    tableArea = { x + sw + gap, y, std::max (rest - dw - std::min (rest - dw, 1.0f), 0.0f), h };

    // SOURCE panel.
    const float ix = sourceArea.getX() + 8.0f, iw = std::max (sw - 16.0f, 0.0f);
    const float hh = std::max (h - 12.0f, 0.0f);
    const float lt = y + 6.0f + std::min (hh, 18.0f);
    float r = hh - std::min (hh, 18.0f);
    float sb = std::min (iw, 6.0f);
    // The scroll track takes 5 px of a 6 px lane at the right. The rows keep another 3 px away
    // from it, so a full panel leaves them 125 px.
    sourceScrollArea = { ix + iw - sb + 1.0f, lt, std::max (sb - 1.0f, 0.0f), r };
    const float lw = std::max (iw - sb - std::min (iw - sb, 3.0f), 0.0f);
    const float ch = std::min (r, 20.0f);
    allSourcesArea = { ix, lt, lw - std::min (lw, 22.0f), ch };
    routeTotalArea = { ix + lw - std::min (lw, 22.0f), lt, std::min (lw, 22.0f), ch };
    addChipRegion (allSourcesArea, "ALL SOURCES", allSourcesChip, sourceFilter == -1, p.accentCool);

    // Source rows.
    r -= ch;
    const float listGap = std::min (r, 4.0f);
    const float top0 = lt + ch + listGap;
    const float listHeight = std::max (r - listGap, 0.0f);
    const int n = (int) sourceList.size();
    // Few sources share the whole height, many fall back to 21 px rows and scroll. In 300 px, 7
    // sources get 42 px each; 8 would get 37, so they get 21 and up to 14 would fit.
    float pitch = std::floor (listHeight / (float) std::max (n, 1));
    if (pitch < 41.0f)
        pitch = 21.0f;
    sourceRowHeight = pitch;
    sourceVisibleRows = std::max (1, (int) (listHeight / pitch));

    // The list scrolls to the filtered source only when the filter has changed. Doing it on every
    // layout would pull the list back while the user scrolls away.
    if (sourceFilter != seenSourceFilter)
    {
        seenSourceFilter = sourceFilter;
        const auto found = std::find (sourceList.begin(), sourceList.end(), sourceFilter);
        if (sourceFilter != -1 && found != sourceList.end())
        {
            // The list moves just far enough to show the source: with 5 rows visible from 0, entry
            // 7 makes entry 3 the first.
            const int i = (int) (found - sourceList.begin());
            if (i < sourceScroll)
                sourceScroll = i;
            else if (i >= sourceScroll + sourceVisibleRows)
                sourceScroll = i - sourceVisibleRows + 1;
        }
    }
    sourceScroll = clampFirst (sourceScroll, n, sourceVisibleRows);

    sourceRowAreas.clear();
    sourceTraceAreas.clear();
    for (int j = 0; j < sourceVisibleRows && sourceScroll + j < n; ++j)
    {
        const int s = sourceList[(size_t) (sourceScroll + j)];
        const float ty = top0 + (float) j * pitch;
        const float c = std::min (std::max (pitch - 1.0f, 0.0f), 20.0f);
        sourceRowAreas.push_back ({ ix, ty, lw, c });
        addChipRegion ({ ix, ty, std::max (lw - 26.0f, 0.0f), c }, sourceId (s).toUpperCase(), sourceChipBase + s, s == sourceFilter, {});
        // What is left under the chip becomes a trace if it is high enough. A 42 px row leaves 21
        // px, less a 3 px gap, which just reaches 18; a 41 px row gets no trace. An empty area is
        // stored then, so that trace j still belongs to row j.
        const float below = std::max (pitch - 1.0f, 0.0f) - c;
        const float t = std::min (below, 3.0f);
        if (below - t >= 18.0f)
            sourceTraceAreas.push_back ({ ix, ty + c + t, lw, std::max (below - t - 2.0f, 0.0f) });
        else
            sourceTraceAreas.push_back ({});
    }

    // Table panel.
    const float tx = tableArea.getX() + 8.0f, tw0 = std::max (tableArea.getWidth() - 16.0f, 0.0f);
    const float ct = y + 6.0f + std::min (hh, 18.0f);
    r = hh - std::min (hh, 18.0f);
    const float chh = std::min (r, 16.0f);
    headerArea = { tx, ct, tw0, chh };
    r -= chh;
    sb = std::min (tw0, 6.0f);
    rowScrollArea = { tx + tw0 - sb + 1.0f, ct + chh, std::max (sb - 1.0f, 0.0f), r };
    const float tw = std::max (tw0 - sb - std::min (tw0 - sb, 3.0f), 0.0f);
    // With a filter on, the rows share one source, so its column is dropped and the space goes to
    // the others.
    showSourceColumn = sourceFilter == -1;

    columnEdges.clear();
    if (tw >= 120.0f)
    {
        const float sc = showSourceColumn ? 96.0f : 0.0f;
        // d0 is what remains after the fixed columns: 58 px of small cells, the source, 64 px for
        // VIA and 18 px for remove. For a 700 px table with sources that is 464 px: the
        // destination gets its least width of 150 and the four value columns 78.5 each.
        const float d0 = std::max (tw - 58.0f - sc - 64.0f - 18.0f, 0.0f);
        const float destinationWidth = std::max (0.26f * d0, 150.0f);
        const float valueWidth = std::max ((d0 - destinationWidth) / 4.0f, 54.0f);
        columnEdges = { tx, tx + 26.0f, tx + 44.0f, tx + 58.0f };
        if (showSourceColumn)
            columnEdges.push_back (tx + 154.0f);
        columnEdges.push_back (columnEdges.back() + destinationWidth);
        // Three edges are enough for four value columns, because the curve column runs from the
        // last of them to where VIA begins.
        for (int i = 0; i < 3; ++i)
            columnEdges.push_back (columnEdges.back() + valueWidth);
        columnEdges.push_back (tx + tw - 82.0f);
        columnEdges.push_back (tx + tw - 18.0f);
        columnEdges.push_back (tx + tw);
        // In a narrow table the value columns keep their least width and reach
        // past where VIA and remove would begin: no column starts left of the
        // one before it, and none past the table's right edge, so VIA and
        // remove give way there rather than lie over AMOUNT and MIN.
        for (size_t i = 1; i < columnEdges.size(); ++i)
            columnEdges[i] = std::min (std::max (columnEdges[i], columnEdges[i - 1]), tx + tw);
    }

    // GLOBAL row.
    const float gh = std::min (r, 24.0f);
    globalRowArea = { tx, ct + chh, tw, gh };
    {
        const auto g = columnCells (globalRowArea.getY() + 1.0f, gh - 2.0f);
        const juce::Colour colours[] = { p.accentWarm, juce::Colour (minColour), juce::Colour (maxColour), juce::Colour (curveColour) };
        const auto ids = globalParameterIds();
        // One index ties the parameter, the colour, the cell and the region id together, so the
        // four lists have to keep the same order.
        for (int i = 0; i < 4; ++i)
        {
            if (! hasArea (g[(size_t) (5 + i)]))
                continue;
            const int index = addParameterRegion (inset (g[(size_t) (5 + i)], 1.0f, 1.0f), bindingFor (ids[i]), colours[i],
                                                  globalAmountBar + i, ValueFormat::bipolarPercent);
            setTextInside (index);
            setCentredText (index);
            setPlain (index);
        }
    }

    // Route rows.
    r -= gh;
    const float rowGap = std::min (r, 4.0f);
    const float rt = globalRowArea.getBottom() + rowGap;
    const float rh = std::max (r - rowGap, 0.0f);
    // At least one slot is laid out even without room for it. The upper limit keeps a slot number
    // from running into the next base of region ids.
    visibleRows = juce::jlimit (1, maxVisibleRows, (int) (rh / rowPitch));
    // This has to come after visibleRows is known and before the row areas are made, since slot k
    // stands for row rowScroll + k from here on.
    rowScroll = clampFirst (rowScroll, (int) rows.size(), visibleRows);
    rowsArea = { tx, rt, tw, rh };

    rowAreas.clear();
    for (int k = 0; k < visibleRows && rowScroll + k < (int) rows.size(); ++k)
    {
        const auto& row = rows[(size_t) (rowScroll + k)];
        rowAreas.push_back ({ tx, rt + rowPitch * (float) k, tw, rowPitch });
        const auto c = columnCells (rt + rowPitch * (float) k + 1.0f, 22.0f);

        // In a narrow table the remove and VIA cells can shrink to nothing, so a region is added
        // only where there is something to press.
        if (hasArea (c[10]))
            setPlain (addChipRegion (inset (c[10], 2.0f, 1.0f), juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), removeChipBase + k, false, {}));
        addCommandRegion (c[0], bypassCellBase + k);
        if (showSourceColumn && hasArea (c[3]))
            addCommandRegion (c[3], sourceCellBase + k);
        addCommandRegion (c[1], polarityCellBase + k);
        if (hasArea (c[9]))
            setPlain (addChipRegion (inset (c[9], 3.0f, 1.0f), row.via >= 0 ? sourceId (row.via).toUpperCase() : juce::String ("VIA"),
                                     viaChipBase + k, row.via >= 0, p.accentCool));

        const auto bar = [&] (juce::Rectangle<float> cell, float value, juce::Colour colour, int id, int format, bool centred)
        {
            if (! hasArea (cell))
                return;
            const int index = addValueRegion (inset (cell, 1.0f, 1.0f), value, colour, id, format);
            setTextInside (index);
            setPlain (index);
            if (centred)
                setCentredText (index);
        };
        bar (c[8], row.curve, juce::Colour (curveColour), curveBarBase + k, ValueFormat::curve, false);
        bar (c[7], row.max, juce::Colour (maxColour), maxBarBase + k, ValueFormat::percent, false);
        bar (c[6], row.min, juce::Colour (minColour), minBarBase + k, ValueFormat::percent, false);
        // The bar works in 0 to 1 while the amount runs from -1 to 1, so no modulation lies in the
        // middle: an amount of -0.5 is drawn at 0.25. setRegionValue() does the reverse. The
        // colour tells the sign.
        bar (c[5], row.amount * 0.5f + 0.5f, row.amount < 0.0f ? p.accentCool : p.accentWarm, amountBarBase + k,
             amountFormatFor (row.destinationId), true);
    }

    // Meter strip.
    const int shown = std::min (visibleRows, std::max ((int) rows.size() - rowScroll, 0));
    // The meters use the space under the last row once at least three slots are free: with 12
    // slots, up to 9 rows leave the strip in place.
    if (visibleRows - shown >= 3)
    {
        const float top = rt + rowPitch * (float) shown + 6.0f;
        meterStripArea = { tx, top, tw, std::max (std::max (rt + rh - top, 0.0f) - 2.0f, 0.0f) };
    }
    else
        meterStripArea = {};

    // The list is filled on the first layout and then kept. A tag whose source is out of range
    // gets -1, which keeps its place but is skipped when values are read.
    if (meterSources.empty())
        for (const auto& [source, tag] : sources::stripTags())
            meterSources.push_back ({ juce::isPositiveAndBelow (source, sourceCount) ? source : -1, tag });

    // The captions come from the same edges as the rows, so they line up with them. The remove
    // column, the eleventh cell, has none.
    const auto captions = columnCells (headerArea.getY(), headerArea.getHeight());
    captionCells.assign (captions.begin(), captions.begin() + 10);
}

//==== Refresh ==================================================================
bool ModRoutingPage::tick()
{
    bool changed = false;

    const int selected = processor.selectedModSource.load();
    if (selected != seenSelectedSource)
    {
        // The selection is remembered even when it is not followed. One made while all sources
        // were listed is therefore not applied later, when a filter is chosen.
        seenSelectedSource = selected;
        // A filtered table follows the source selected elsewhere; the list of all sources stays as
        // it is.
        if (sourceFilter != -1 && juce::isPositiveAndBelow (selected, sourceCount) && selected != sourceFilter)
        {
            sourceFilter = selected;
            changed = true;
        }
    }

    const auto revision = processor.revisions.routeRevision.load();
    if (revision != seenRevision)
    {
        seenRevision = revision;
        changed = true;
    }

    // This runs on ticks without changes too, since the live values move without a new route
    // revision. It still works on the old rows, which are rebuilt further down.
    advanceHistories();

    // A hidden page shows no route, also when only an ancestor was hidden.
    if (shownRow >= 0 && ! isShowing())
        showRow (-1);

    if (! changed)
        return false;
    rebuildRows();
    resized();
    return true;
}

void ModRoutingPage::advanceHistories()
{
    const auto& matrix = processor.matrix;
    // The live values follow the route under the mouse, else the first visible row; an empty table
    // has none.
    const int row = juce::isPositiveAndBelow (shownRow, (int) rows.size())   ? shownRow
                    : juce::isPositiveAndBelow (rowScroll, (int) rows.size()) ? rowScroll
                                                                              : -1;
    if (row >= 0)
    {
        const auto& r = rows[(size_t) row];
        // Relaxed order is enough here, as each value is a reading for display on its own and no
        // other data depends on it.
        const float value = matrix.sourceValues[(size_t) r.source].load (std::memory_order_relaxed);
        const auto detail = detailArea.getSmallestIntegerContainer().getIntersection (getLocalBounds());
        if (std::abs (value - liveSourceValue) > 0.001f)
        {
            liveSourceValue = value;
            repaint (detail);
        }
        if (getHeight() > 318)
        {
            const RouteKey key { r.source, r.destination };
            // Another route starts with empty histories, so that one trace never joins the samples
            // of two routes.
            if (key != historyRoute)
            {
                historyRoute = key;
                sourceHistory.fill (0.0f);
                destinationHistory.fill (0.0f);
            }
            // The index moves before the write, so it points at the newest sample, and the entry
            // after it is the oldest.
            historyIndex = (historyIndex + 1) % historyLength;
            sourceHistory[(size_t) historyIndex] = value;
            destinationHistory[(size_t) historyIndex] = matrix.getModulatedValueAt (r.destination);
            repaint (detail);
        }
    }

    if (std::any_of (sourceTraceAreas.begin(), sourceTraceAreas.end(), hasArea))
    {
        // One write index serves the histories of all sources. A source that is not in the list
        // gets no samples during that time.
        sourceHistoryIndex = (sourceHistoryIndex + 1) % historyLength;
        for (int s : sourceList)
            sourceHistories[(size_t) s][(size_t) sourceHistoryIndex] = matrix.sourceValues[(size_t) s].load (std::memory_order_relaxed);
        repaint (sourceArea.getSmallestIntegerContainer());
    }

    if (! meterStripArea.isEmpty() && ! meterSources.empty())
    {
        bool moved = false;
        for (const auto& m : meterSources)
        {
            if (m.source < 0)
                continue;
            const float v = matrix.sourceValues[(size_t) m.source].load (std::memory_order_relaxed);
            // The stored value moves only together with a repaint, so a slow drift adds up until
            // it passes the threshold instead of being missed.
            if (std::abs (v - meterValues[(size_t) m.source]) > 0.002f)
            {
                meterValues[(size_t) m.source] = v;
                moved = true;
            }
        }
        if (moved)
            repaint (meterStripArea.getSmallestIntegerContainer());
    }
}

//==== Commands =================================================================
void ModRoutingPage::handleRegionCommand (int id)
{
    if (id == allSourcesChip || (id >= sourceChipBase && id < sourceChipBase + sourceCount))
    {
        sourceFilter = id == allSourcesChip ? -1 : id - sourceChipBase;
        // Choosing a filter ends the grace for routes at amount zero: they drop out of the table
        // in the refresh below, while the matrix is left as it is.
        keptRoutes.clear();
        rowScroll = 0;
        refresh();
        return;
    }

    // This test and the chain below rely on the order of the id bases: remove, via, polarity,
    // bypass, then source. A base moved out of that order would send presses to the wrong command.
    const bool rowCommand = (id >= removeChipBase && id < removeChipBase + maxVisibleRows)
                            || (id >= viaChipBase && id < sourceCellBase + maxVisibleRows);
    if (! rowCommand)
        return;
    const int row = rowOfSlotId (id);
    if (row < 0)
        return;
    // The row is copied because refresh() empties and refills rows, which would leave a reference
    // dangling.
    const auto r = rows[(size_t) row];
    const auto source = sourceId (r.source);

    if (id < removeChipBase + maxVisibleRows)
    {
        // A route is removed by setting its amount to zero. It must also leave the kept list
        // before the refresh, or its row would stay.
        processor.matrix.setRouteAmount (source, r.destinationId, 0.0f);
        forgetKeptRoute (r.source, r.destination);
        refresh();
    }
    else if (id < polarityCellBase)
        offerVia (id - viaChipBase);
    else if (id < bypassCellBase)
    {
        togglePolarity (r.source);
        refresh();
    }
    else if (id < sourceCellBase)
    {
        processor.matrix.setRouteBypassed (source, r.destinationId, ! r.bypassed);
        // Keeping the route makes its row stay in place after the press, whatever its amount.
        keepRoute (r.source, r.destination);
        refresh();
    }
    else if (onShowSource != nullptr)
        onShowSource (source);
}

void ModRoutingPage::togglePolarity (int source)
{
    if (source >= macroFirst && source <= macroLast)
    {
        // Macros go through the processor, which takes them counted from 0: source 17 is macro
        // index 2.
        processor.toggleMacroPolarity (source - macroFirst);
        return;
    }
    bool onMeansUnipolar = true;
    auto* p = polarityParameterFor (source, onMeansUnipolar);
    if (p == nullptr)
        return;
    const bool bipolarNow = processor.isModSourceBipolar (source);
    // The switch goes to the state opposite to the present one. A bipolar source whose switch
    // means unipolar is turned on; one whose switch means bipolar is turned off.
    const bool switchOn = bipolarNow == onMeansUnipolar;
    setParameterAsGesture (*p, switchOn ? 1.0f : 0.0f);
}

juce::PopupMenu ModRoutingPage::viaMenuFor (const RouteRow& row) const
{
    juce::PopupMenu menu;
    // Item ids start at 1 because JUCE returns 0 for a dismissed menu. None is 1 and source i is i
    // + 2, so chooseVia() subtracts 2 and gets -1 for none.
    menu.addItem (1, "None", true, row.via < 0);
    menu.addSeparator();
    for (int i = 0; i < sourceCount; ++i)
        if (i != row.source)
            menu.addItem (i + 2, sourceId (i).toUpperCase(), true, i == row.via);
    return menu;
}

void ModRoutingPage::offerVia (int slot)
{
    const int row = rowScroll + slot;
    if (slot < 0 || ! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;
    // The route is captured by its key, not by its row number, because the rows can be rebuilt or
    // scrolled while the menu is open.
    const auto key = keyOf (row);
    auto onResult = guardedMenuResult (*this, [this, key] (int result) { chooseVia (key, result); });
    // A showMenu callback, when set, takes the menu in place of the popup at the mouse.
    if (showMenu != nullptr)
        showMenu (viaMenuFor (rows[(size_t) row]), std::move (onResult));
    else
        showMenuAtMouse (viaMenuFor (rows[(size_t) row]), *this, std::move (onResult));
}

void ModRoutingPage::chooseVia (RouteKey key, int result)
{
    const int row = findRow (key);
    if (result < 1 || row < 0)
        return;
    const auto& r = rows[(size_t) row];
    // The transfer is written as a whole, so min, max and curve are passed on from the row;
    // leaving them out would lose the user's settings.
    processor.matrix.setRouteTransfer (sourceId (r.source), r.destinationId, { r.min, r.max, r.curve, result - 2 });
    refresh();
}

//==== Route bars ===============================================================
bool ModRoutingPage::setRegionValue (int id, float value)
{
    // Ids below the route bars are not handled here, the GLOBAL bars among them, which are bound
    // to parameters.
    if (id < amountBarBase)
        return false;

    // An edit that lasts stays with the route it began on.
    int row = -1;
    // A slot can come to show another route during a drag or while a value box is open, for
    // example after scrolling. The key stored at the press finds the route again; the slot number
    // serves only for single edits.
    if (dragIndexNow() >= 0 && regionIdAt (dragIndexNow()) == id && dragRoute.source >= 0)
        row = findRow (dragRoute);
    else if (getValueEntry() != nullptr && getValueEntryRegionId() == id && entryRoute.source >= 0)
        row = findRow (entryRoute);
    else
        row = rowOfSlotId (id);
    // The id still belongs to a route bar, so it is reported as handled even though its route is
    // gone and nothing is written.
    if (row < 0)
        return true;

    showRow (row);
    const auto r = rows[(size_t) row];
    const auto source = sourceId (r.source);
    if (id < minBarBase)
    {
        // The route is kept before its amount is written, so that the rebuild below does not drop
        // the row when the bar crosses the middle.
        keepRoute (r.source, r.destination);
        // A bar at 0.75 gives an amount of 0.5, and one at 0.5 gives zero.
        processor.matrix.setRouteAmount (source, r.destinationId, juce::jlimit (-1.0f, 1.0f, 2.0f * value - 1.0f));
    }
    else
    {
        RouteTransfer t { r.min, r.max, r.curve, r.via };
        if (id < maxBarBase)
            t.min = value;
        else if (id < curveBarBase)
            t.max = value;
        else
            t.curve = value;
        processor.matrix.setRouteTransfer (source, r.destinationId, t);
    }
    // The rows are renewed without a new layout, which leaves the region being dragged in place.
    // Its bar then has to be given the new value by hand.
    rebuildRows();
    setShownValue (id, value);
    return true;
}

float ModRoutingPage::regionDefaultValue (int id)
{
    if (id < amountBarBase)
        return 0.0f;
    // The defaults are bar positions: 0.5 for the amount means no modulation. Min and max go back
    // to the full range 0 to 1, and the curve to its middle.
    if (id < minBarBase)
        return 0.5f;
    if (id < maxBarBase)
        return 0.0f;
    if (id < curveBarBase)
        return 1.0f;
    return 0.5f;
}

//==== The shown route ==========================================================
void ModRoutingPage::showRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        row = -1;
    // Mouse moves call this all the time, so the same row neither writes the shared route again
    // nor repaints.
    if (row == shownRow)
        return;
    shownRow = row;

    if (row < 0)
        hoveredRoute.clear();
    else
        hoveredRoute.set (sourceId (rows[(size_t) row].source), rows[(size_t) row].destinationId);
    // From now on the destructor has to clear the shared route.
    wroteHoveredRoute = true;
    repaint();
}

int ModRoutingPage::rowAt (juce::Point<float> position) const
{
    for (size_t k = 0; k < rowAreas.size(); ++k)
        if (rowAreas[k].contains (position))
        {
            // The area's index is a slot, so the scroll position is added. The check covers rows
            // that have changed since the areas were laid out.
            const int row = rowScroll + (int) k;
            return juce::isPositiveAndBelow (row, (int) rows.size()) ? row : -1;
        }
    return -1;
}

int ModRoutingPage::gripRowAt (juce::Point<float> position) const
{
    for (size_t k = 0; k < rowAreas.size(); ++k)
    {
        // The grip is the third cell and has no region of its own, so its place is worked out
        // again from the row with the same 1 px inset the layout uses.
        const auto grip = columnCells (rowAreas[k].getY() + 1.0f, rowAreas[k].getHeight() - 2.0f)[2];
        if (grip.contains (position))
        {
            const int row = rowScroll + (int) k;
            return juce::isPositiveAndBelow (row, (int) rows.size()) ? row : -1;
        }
    }
    return -1;
}

juce::Image ModRoutingPage::makeSourceDragImage (int source)
{
    const auto& p = palette::get();
    juce::Image image (juce::Image::ARGB, 56, 18, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> inner { 1.0f, 1.0f, 54.0f, 16.0f };
    const auto c = modSourceColour (source);
    g.setColour (c.withAlpha ((juce::uint8) 46));
    g.fillRoundedRectangle (inner, p.controlCorner);
    g.setColour (c);
    // The outline is set in by half a pixel so that its stroke lies inside the 56 by 18 image.
    g.drawRoundedRectangle ({ 1.5f, 1.5f, 53.0f, 15.0f }, p.controlCorner, 1.2f);
    g.setColour (p.textPrimary);
    g.setFont (fonts::forRole (fonts::Chip));
    g.drawText (readableParameterName (sourceId (source)).toUpperCase(), inner, juce::Justification::centred, false);
    return image;
}

//==== Mouse ====================================================================
void ModRoutingPage::updateCursor (juce::Point<float> position)
{
    const bool onGrip = gripRowAt (position) >= 0;
    if (onGrip)
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else if (gripCursorShown)
    {
        // The pointer has left a grip, so the cursor for what lies under it now is put back: the
        // normal one, the one for dragging a bar or the hand. Without a grip before, the cursor is
        // left as it was.
        const auto* r = regionAtIndex (hoverIndexNow());
        setMouseCursor (r == nullptr                ? juce::MouseCursor::NormalCursor
                        : r->kind == valueRegion ? juce::MouseCursor::LeftRightResizeCursor
                                                 : juce::MouseCursor::PointingHandCursor);
    }
    gripCursorShown = onGrip;
}

void ModRoutingPage::mouseMove (const juce::MouseEvent& e)
{
    showRow (rowAt (e.position));
    RoutingPage::mouseMove (e);
    // This comes after the base's handler because it reads the hover index and may replace the
    // cursor.
    updateCursor (e.position);
}

void ModRoutingPage::mouseExit (const juce::MouseEvent& e)
{
    // While a grip is held the row stays shown, since dragging a source leads out of the page.
    if (gripRow < 0)
        showRow (-1);
    gripCursorShown = false;
    RoutingPage::mouseExit (e);
}

void ModRoutingPage::mouseDown (const juce::MouseEvent& e)
{
    // A press is tried as a grip, then as a scroll track, and only then goes to the base's
    // regions. mouseDrag() and mouseUp() follow the same split, so the base is not sent half a
    // gesture.
    gripRow = gripRowAt (e.position);
    sourceDragStarted = false;
    if (gripRow >= 0)
    {
        gripPressPosition = e.position;
        return;
    }

    scrollDrag = 0;
    if (inWidenedTrack (sourceScrollArea, e.position))
        scrollDrag = 1;
    else if (inWidenedTrack (rowScrollArea, e.position))
        scrollDrag = 2;
    if (scrollDrag != 0)
    {
        scrollDragTo (e.position);
        return;
    }

    const auto key = keyOf (rowAt (e.position));
    // The key is stored before the base handles the press, since an edit that starts there looks
    // it up in setRegionValue().
    dragRoute = key;
    // The route of the value box changes only on an Alt press, so an ordinary press elsewhere does
    // not turn an open box to another route.
    if (e.mods.isAltDown())
        entryRoute = key;
    RoutingPage::mouseDown (e);
}

void ModRoutingPage::mouseDrag (const juce::MouseEvent& e)
{
    if (gripRow < 0)
    {
        if (scrollDrag == 0)
            RoutingPage::mouseDrag (e);
        else
            scrollDragTo (e.position);
        return;
    }
    // A press becomes a drag after more than 3 px, and the drag starts once per press. The row is
    // checked again because the list may have become shorter since.
    if (sourceDragStarted || e.position.getDistanceFrom (gripPressPosition) <= 3.0f
        || ! juce::isPositiveAndBelow (gripRow, (int) rows.size()))
        return;
    sourceDragStarted = true;
    const int source = rows[(size_t) gripRow].source;
    if (onStartDrag != nullptr)
        onStartDrag (sourceId (source), *this, makeSourceDragImage (source));
}

void ModRoutingPage::mouseUp (const juce::MouseEvent& e)
{
    showRow (rowAt (e.position));
    if (gripRow >= 0)
    {
        gripRow = -1;
        sourceDragStarted = false;
    }
    else if (scrollDrag != 0)
        scrollDrag = 0;
    else
        RoutingPage::mouseUp (e);
    // This is cleared after the base's handler, which may still write a last value for the dragged
    // route.
    dragRoute = {};
    repaint();
}

void ModRoutingPage::scrollDragTo (juce::Point<float> position)
{
    const bool list = scrollDrag == 1;
    const auto& track = list ? sourceScrollArea : rowScrollArea;
    const int count = list ? (int) sourceList.size() : (int) rows.size();
    const int visible = list ? sourceVisibleRows : visibleRows;
    // The least height of 1 avoids a division by zero on a track without height.
    const float d = (position.y - track.getY()) / std::max (track.getHeight(), 1.0f);
    // The view is centred on the pointer: with 40 entries and 10 visible, the middle of the track
    // gives 20 - 5 = 15. Near the ends the result is held to 0 and 30.
    int first = (int) std::lround ((float) count * juce::jlimit (0.0f, 1.0f, d)) - visible / 2;
    first = first < 0 ? 0 : std::min (first, std::max (count - std::max (visible, 1), 0));
    if (list)
        setSourceScroll (first);
    else
        setRowScroll (first);
}

void ModRoutingPage::setSourceScroll (int first)
{
    // Without a change the layout is not run again, which matters as a drag calls this on every
    // move.
    if (first == sourceScroll)
        return;
    sourceScroll = first;
    resized();
    repaint();
}

void ModRoutingPage::setRowScroll (int first)
{
    if (first == rowScroll)
        return;
    rowScroll = first;
    resized();
    repaint();
}

void ModRoutingPage::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // A wheel event moves one row whatever its delta, up for a positive one; a purely horizontal
    // move has been dropped above.
    const int step = wheel.deltaY > 0.0f ? -1 : 1;
    // Anywhere outside the source panel, the detail panel included, the wheel scrolls the routes.
    if (sourceArea.contains (e.position))
        setSourceScroll (clampFirst (sourceScroll + step, (int) sourceList.size(), sourceVisibleRows));
    else
        setRowScroll (clampFirst (rowScroll + step, (int) rows.size(), visibleRows));
}

void ModRoutingPage::visibilityChanged()
{
    // This catches the page itself being hidden at once; a hidden ancestor does not change
    // isVisible() and is left to tick().
    if (! isVisible())
        showRow (-1);
}
} // namespace brevalon
