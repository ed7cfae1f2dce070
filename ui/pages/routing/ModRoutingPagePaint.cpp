// What the modulation matrix page paints under its regions: the three panels,
// the source list's counts and mini traces, the scroll bars, the meter strip,
// the column captions, the GLOBAL row, the table grid, the row cells that are
// no regions (BYP, polarity, grip, source and destination names) and the
// detail panel with its traces and transfer curve.

#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/ModRoutingPage.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // An odd count puts a point exactly on the middle input: i = 32 gives u = 0.5, which is input
    // 0 for a bipolar route.
    constexpr int curvePoints = 65;

    // Cells and panels that do not fit are left empty, so this test is what decides whether a part
    // is drawn at all.
    bool hasArea (juce::Rectangle<float> r)
    {
        return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
    }

    // An index outside the table gives an empty string, so callers can draw it or join it to other
    // text without a check of their own.
    juce::String sourceName (int source)
    {
        return juce::isPositiveAndBelow (source, modulationSourceCount) ? juce::String (modulationSources[source]) : juce::String();
    }

    juce::Font roleFont (int role)
    {
        return fonts::forRole (role);
    }

    // The test is strict, so a route kept in the list with amount 0 takes the warm colour.
    juce::Colour amountColour (float amount)
    {
        const auto& p = palette::get();
        return amount < 0.0f ? p.accentCool : p.accentWarm;
    }

    // A count of 0 is still drawn, dimmed, so the numbers stay a complete column; lit is used from
    // 1 upwards.
    void drawCount (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::Colour lit)
    {
        g.setFont (roleFont (fonts::Control));
        g.setColour (count < 1 ? palette::get().textSecondary.withAlpha (0.45f) : lit);
        g.drawText (juce::String (count), area, juce::Justification::centredRight, false);
    }

    // 65 points of y (u) over a plot, y = 1 at the top, -1 at the bottom.
    template <class Transfer>
    juce::Path curvePath (juce::Rectangle<float> plot, Transfer&& transfer)
    {
        juce::Path path;
        for (int i = 0; i < curvePoints; ++i)
        {
            const float u = (float) i / (float) (curvePoints - 1);
            // Output 0 lies on the plot's centre line and each unit is half the height: in a plot
            // 100 high, 1 lands at 0, 0 at 50 and -1 at 100. Nothing is clamped here, so a
            // transfer that leaves -1..1 would draw outside the plot.
            const juce::Point<float> pt { plot.getX() + plot.getWidth() * u, plot.getCentreY() - plot.getHeight() * transfer (u) / 2.0f };
            if (i == 0)
                path.startNewSubPath (pt);
            else
                path.lineTo (pt);
        }
        return path;
    }

    // Draws a ring buffer from its oldest to its newest value. newest must be the index belonging
    // to this ring: the detail panel's histories and the source list's histories each advance
    // their own. With a title the plot gives up a caption line at the top; without one it fills
    // the area but for a thin margin.
    void paintTrace (juce::Graphics& g, juce::Rectangle<float> area, const std::array<float, ModRoutingPage::historyLength>& ring,
                     bool bipolar, juce::Colour colour, const juce::String& title, int newest)
    {
        paintGridWell (g, area, 4, 2);
        juce::Rectangle<float> plot;
        if (title.isNotEmpty())
        {
            // What is left inside 8 px of padding above and below. The caption takes up to 12 px
            // of it and the plot the rest: an area 100 high gives hh = 84 and a plot 72 high
            // starting 20 px down. An area 20 high leaves 4 px for the caption and a plot of
            // height 0, never a negative one.
            const float hh = std::max (area.getHeight() - 16.0f, 0.0f);
            g.setFont (roleFont (fonts::Caption));
            // The cast selects the 0..255 overload of withAlpha; a float argument would be read as
            // 0..1.
            g.setColour (palette::get().textSecondary.withAlpha ((juce::uint8) 204));
            g.drawText (title, juce::Rectangle<float> (area.getX() + 10.0f, area.getY() + 8.0f, std::max (area.getWidth() - 20.0f, 0.0f), 12.0f),
                        juce::Justification::topLeft, false);
            plot = { area.getX() + 10.0f, area.getY() + 8.0f + std::min (hh, 12.0f), std::max (area.getWidth() - 20.0f, 0.0f),
                     hh - std::min (hh, 12.0f) };
        }
        else
        {
            plot = { area.getX() + 4.0f, area.getY() + 3.0f, std::max (area.getWidth() - 8.0f, 0.0f), std::max (area.getHeight() - 6.0f, 0.0f) };
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 18));
        // The zero line: half way up for a bipolar signal, the bottom pixel row for a unipolar
        // one.
        g.fillRect (plot.getX(), bipolar ? plot.getY() + plot.getHeight() / 2.0f : plot.getBottom() - 1.0f, plot.getWidth(), 1.0f);

        juce::Path path;
        const int n = ModRoutingPage::historyLength;
        for (int i = 0; i < n; ++i)
        {
            // The slot after the newest holds the oldest value, so reading starts there and wraps.
            // With newest = 5, i = 0 reads slot 6, i = 113 reads 119, i = 114 reads 0 and i = 119
            // reads 5.
            const float v = ring[(size_t) ((newest + 1 + i) % n)];
            // Dividing by n - 1 puts the oldest value on the left edge and the newest exactly on
            // the right edge.
            const float x = plot.getX() + (float) i * plot.getWidth() / (float) (n - 1);
            // Values are clamped to the range of the polarity, so a reading beyond it runs along
            // the plot's edge instead of over its neighbours.
            const float y = bipolar ? plot.getY() + plot.getHeight() / 2.0f - plot.getHeight() * juce::jlimit (-1.0f, 1.0f, v) / 2.0f
                                    : plot.getBottom() - plot.getHeight() * juce::jlimit (0.0f, 1.0f, v);
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved));
    }
} // namespace

// Works from back to front: the panel backgrounds must come before the counts, captions and rows
// that lie on them, because paintSection would otherwise cover those. It only reads the areas and
// scroll positions that the layout has set; no geometry is stored here.
void ModRoutingPage::paintContent (juce::Graphics& g)
{
    const auto& p = palette::get();

    paintSection (g, sourceArea, "SOURCE", 0.0f, true);
    paintDetail (g);

    g.setColour (p.outline.withAlpha (juce::jlimit (0.0f, 1.0f, p.routingShade)));
    // The dividing line sits one pixel left of the table and runs the full height of the page, not
    // just that of the table.
    g.fillRect (juce::roundToInt (tableArea.getX()) - 1, 0, 1, getHeight());
    paintSection (g, tableArea, {}, 0.0f, true);

    paintScrollBar (g, sourceScrollArea, (int) sourceList.size(), sourceScroll, sourceVisibleRows);
    paintScrollBar (g, rowScrollArea, (int) rows.size(), rowScroll, visibleRows);

    drawCount (g, routeTotalArea, totalRouteCount(), p.accentCool);

    // Area j shows the source at sourceScroll + j, and both lists bound the loop: with 52 sources
    // scrolled to 40, it stops after 12 even if more areas exist.
    for (size_t j = 0; j < sourceRowAreas.size() && sourceScroll + (int) j < (int) sourceList.size(); ++j)
    {
        const int s = sourceList[(size_t) sourceScroll + j];
        const auto row = sourceRowAreas[j];
        // The count keeps to the last 22 px of the row, or to the whole row if that is narrower.
        drawCount (g, row.withLeft (row.getRight() - std::min (row.getWidth(), 22.0f)), routeCountOf (s), p.accentWarm);
        // The trace areas are a list of their own that may be shorter or hold empty entries, so a
        // row without one shows just its count.
        if (j < sourceTraceAreas.size() && hasArea (sourceTraceAreas[j]))
            paintTrace (g, sourceTraceAreas[j], sourceHistories[(size_t) s], processor.isModSourceBipolar (s), modSourceColour (s), {},
                        sourceHistoryIndex);
    }

    paintMeterStrip (g);

    struct Caption
    {
        const char* text;
        juce::Colour colour;
    };
    // The order must match the cells of columnCells, since caption i is drawn in cell i. The first
    // three stay blank and are skipped below; the eleventh cell, remove, has no entry, hence the
    // limit of 10.
    const Caption captions[10] = { { "", {} },
                                   { "", {} },
                                   { "", {} },
                                   { "SOURCE", p.accentWarm },
                                   { "DESTINATION", p.textBright },
                                   { "AMOUNT", p.accentWarm },
                                   { "MIN", juce::Colour (minColour) },
                                   { "MAX", juce::Colour (maxColour) },
                                   { "CURVE", juce::Colour (curveColour) },
                                   { "VIA", p.accentCool } };
    for (size_t i = 0; i < captionCells.size() && i < 10; ++i)
        if (hasArea (captionCells[i]) && *captions[i].text != 0)
            paintCaption (g, captionCells[i], captions[i].text,
                          i <= 4 ? juce::Justification::centredLeft : juce::Justification::centred, captions[i].colour.withAlpha (0.85f));

    // paintGlobalRow reads the first and last column edge unchecked, so it may be called only when
    // columns exist.
    if (hasArea (globalRowArea) && columnEdges.size() >= 2)
        paintGlobalRow (g);

    if (! rowAreas.empty() && columnEdges.size() >= 2)
    {
        const float first = columnEdges.front(), last = columnEdges.back();
        // The vertical lines run from the top of the captions to the last row area, however many
        // of those areas hold a route.
        const float bottom = rowAreas.back().getBottom();
        g.setColour (p.outline.withAlpha (0.5f));
        // Only inner edges get a line; the first and last are the table's own sides. Rounding down
        // keeps each line on whole coordinates, where it stays crisp instead of spreading over two
        // pixels.
        for (size_t i = 1; i + 1 < columnEdges.size(); ++i)
            g.fillRect (std::floor (columnEdges[i]), headerArea.getY(), 1.0f, bottom - headerArea.getY());
        g.fillRect (first, std::floor (headerArea.getBottom()), last - first, 1.0f);
        g.setColour (p.outline.withAlpha (0.28f));
        // Starts at the second row, so no separator is drawn along the top of the first.
        for (size_t k = 1; k < rowAreas.size(); ++k)
            g.fillRect (first, std::floor (rowAreas[k].getY()), last - first, 1.0f);
    }

    // Comes after the grid, so the shading of alternate rows is laid translucently over the lines
    // as well.
    paintRows (g);
}

// Two numberings meet here. Region ids count slots on screen, so hover tests compare with base +
// slot; gripRow and gripRowAt count rows of the whole list, so they compare with rowIndex. With
// rowScroll = 5, slot 2 is row 7, and mixing the two would light the wrong row as soon as the list
// is scrolled.
void ModRoutingPage::paintRows (juce::Graphics& g)
{
    // A table too narrow for columns shows its rows bare: no cells, no shading.
    if (columnEdges.size() < 2)
        return;
    const auto& p = palette::get();
    const int hovered = hoveredRegionId();
    const int gripUnderMouse = gripRowAt (getMouseXYRelative().toFloat());
    const auto switchFont = roleFont (fonts::Switch), controlFont = roleFont (fonts::Control);

    for (size_t k = 0; k < rowAreas.size() && rowScroll + (int) k < (int) rows.size(); ++k)
    {
        const int slot = (int) k;
        const int rowIndex = rowScroll + slot;
        const auto& r = rows[(size_t) rowIndex];
        const auto area = rowAreas[k];
        // The cells keep 1 px clear of the row's top and bottom: a row 24 high has cells 22 high.
        const auto c = columnCells (area.getY() + 1.0f, area.getHeight() - 2.0f);

        // The shading belongs to the slot, so a route changes shade when the list scrolls by one
        // row.
        if ((k % 2) == 1)
        {
            g.setColour (palette::tinted (1, palette::wellColour()).withAlpha (0.55f));
            g.fillRect (area);
        }

        // BYP.
        const juce::Rectangle<float> byp { c[0].getX() + 3.0f, c[0].getY() + 2.0f, c[0].getWidth() - 6.0f, c[0].getHeight() - 4.0f };
        // Below this size the cell is dropped, text included.
        if (byp.getWidth() > 4.0f && byp.getHeight() > 4.0f)
        {
            const bool hot = hovered == bypassCellBase + slot;
            juce::Colour text;
            // Bypass is tested before hover, so a bypassed row stays filled under the pointer and
            // only grows stronger.
            if (r.bypassed)
            {
                g.setColour (p.destructive.withAlpha (hot ? 0.92f : 0.78f));
                g.fillRect (byp);
                text = p.windowBackground;
            }
            else if (hot)
            {
                g.setColour (p.outline.withAlpha (0.8f));
                g.drawRect (byp, 1.0f);
                text = p.textSecondary.withAlpha (0.95f);
            }
            else
                text = p.textSecondary.withAlpha (0.45f);
            g.setColour (text);
            g.setFont (switchFont);
            g.drawText ("BYP", byp, juce::Justification::centred, false);
        }

        // Polarity: a half-filled square for unipolar, a full one for bipolar.
        {
            const auto cell = c[1];
            // The largest square that leaves 3 px on the tighter side: a cell 22 high and at least
            // as wide gives s = 16.
            const float s = std::min (cell.getWidth(), cell.getHeight()) - 6.0f;
            if (s > 3.0f)
            {
                // A source without a polarity switch stays faint even under the pointer, since a
                // click there has nothing to switch.
                const float alpha = ! r.switchable ? 0.3f : hovered == polarityCellBase + slot ? 1.0f : 0.85f;
                g.setColour (modSourceColour (r.source).withAlpha (alpha));
                const juce::Rectangle<float> q { cell.getCentreX() - s / 2.0f, cell.getCentreY() - s / 2.0f, s, s };
                g.drawRect (q, 1.0f);
                const float i = std::max (s - 4.0f, 0.0f);
                const float qx = q.getX() + 2.0f, qy = q.getY() + 2.0f;
                juce::Path t1;
                // The upper left half. Its legs stop 1.2 px short and those of the second triangle
                // start 1.2 px in, which leaves a thin diagonal gap between them. For s = 16, i is
                // 12 and both triangles have legs of 10.8.
                t1.addTriangle (qx, qy, qx + i - 1.2f, qy, qx, qy + i - 1.2f);
                g.fillPath (t1);
                if (r.bipolar)
                {
                    juce::Path t2;
                    t2.addTriangle (qx + i, qy + 1.2f, qx + i, qy + i, qx + 1.2f, qy + i);
                    g.fillPath (t2);
                }
            }
        }

        // Grip.
        if (hasArea (c[2]))
        {
            // gripRow keeps the pressed grip lit after the pointer has left it.
            const bool lit = rowIndex == gripRow || rowIndex == gripUnderMouse;
            g.setColour (p.textSecondary.withAlpha (lit ? 0.95f : 0.45f));
            // Three bars 1 px high at -4.5, -0.5 and 3.5 from the centre, so the group spans
            // -4.5..4.5 and is centred.
            for (int i = 0; i < 3; ++i)
                g.fillRect (c[2].getCentreX() - 3.0f, c[2].getCentreY() - 4.5f + 4.0f * (float) i, 6.0f, 1.0f);
        }

        // SOURCE.
        if (showSourceColumn && hasArea (c[3]))
        {
            const auto cell = c[3];
            const bool hot = hovered == sourceCellBase + slot;
            const auto text = sourceName (r.source).toUpperCase();
            if (hot)
            {
                g.setColour (p.accentWarm.withAlpha (0.18f));
                g.fillRect (cell.getX() + 2.0f, cell.getY() + 1.0f, cell.getWidth() - 4.0f, cell.getHeight() - 2.0f);
            }
            g.setFont (controlFont);
            g.setColour (p.accentWarm.withAlpha (hot ? 1.0f : 0.85f));
            g.drawText (text, juce::Rectangle<float> (cell.getX() + 4.0f, cell.getY() + 1.0f, cell.getWidth() - 6.0f, cell.getHeight() - 2.0f),
                        juce::Justification::centredLeft, false);
            // The underline reuses the text colour set above and is as long as the name, but stops
            // with the cell when the name is longer.
            if (hot)
                g.fillRect (cell.getX() + 4.0f, cell.getBottom() - 2.0f, std::min (controlFont.getStringWidthFloat (text), cell.getWidth() - 8.0f), 1.0f);
        }

        // DESTINATION.
        g.setFont (controlFont);
        g.setColour (p.textBright);
        // A long name is squeezed to no less than 75 % of its width on one line before it is cut
        // short.
        g.drawFittedText (readableParameterName (r.destinationId).toUpperCase(), c[4].toNearestInt(), juce::Justification::centredLeft, 1,
                          0.75f);
    }
}

void ModRoutingPage::paintScrollBar (juce::Graphics& g, juce::Rectangle<float> track, int count, int first, int visible)
{
    if (! hasArea (track))
        return;
    const auto& p = palette::get();
    const float r = std::min (track.getWidth() / 2.0f, p.chipCorner);
    g.setColour (p.gridLine.withAlpha ((juce::uint8) 128));
    g.fillRoundedRectangle (track, r);
    // The track is drawn even when everything fits; only the thumb is left out then.
    if (visible < count && count > 0)
    {
        // The thumb never falls below 12 % of the track, so it stays large enough to grab: 20 of
        // 400 rows would be 5 % and is raised to 12 %.
        const float f = juce::jlimit (0.12f, 1.0f, (float) visible / (float) count);
        // The share of the scroll range already passed, applied to the travel the thumb has left.
        // On a track 200 high, 20 of 100 rows with first = 40 give a thumb of 40, a travel of 160
        // and a position of 0.5, so it starts 80 px down. The clamp holds it inside the track if
        // first is out of range.
        const float position = juce::jlimit (0.0f, 1.0f, (float) first / (float) std::max (count - visible, 1));
        g.setColour (p.accentWarm.withAlpha ((juce::uint8) 191));
        g.fillRoundedRectangle (track.getX(), track.getY() + std::max (track.getHeight() * (1.0f - f), 0.0f) * position, track.getWidth(),
                                std::max (track.getHeight() * f, 0.0f), r);
    }
}

void ModRoutingPage::paintMeterStrip (juce::Graphics& g)
{
    // The empty check also protects the division by the number of meters below.
    if (! hasArea (meterStripArea) || meterSources.empty())
        return;
    const auto& p = palette::get();
    g.setFont (roleFont (fonts::Caption));
    const float x0 = meterStripArea.getX(), y0 = meterStripArea.getY(), h = meterStripArea.getHeight();
    const float cw = meterStripArea.getWidth() / (float) meterSources.size();
    const float lh = std::min (h, 12.0f);
    // The bar gets what the label and a gap of up to 3 px leave: h = 40 gives 25, while h = 10
    // goes wholly to the label and leaves 0.
    const float bh = h - lh - std::min (h - lh, 3.0f);

    for (size_t j = 0; j < meterSources.size(); ++j)
    {
        const int s = meterSources[j].source;
        // An entry whose id is no source is left blank but keeps its column, as cx follows j. The
        // test must come before meterValues is indexed.
        if (! juce::isPositiveAndBelow (s, sourceCount))
            continue;
        const float cx = x0 + (float) j * cw;
        const float bx = cx + (cw - 6.0f) / 2.0f;
        const int n = routeCountOf (s);

        g.setColour (p.textSecondary.withAlpha (0.09f));
        g.fillRoundedRectangle (bx, y0, 6.0f, bh, p.smallCorner);

        const float v = meterValues[(size_t) s];
        float top = 0.0f, height = 0.0f;
        if (processor.isModSourceBipolar (s))
        {
            const float centre = y0 + bh / 2.0f;
            g.setColour (p.textSecondary.withAlpha (0.35f));
            g.fillRect (bx - 2.0f, centre - 0.5f, 10.0f, 1.0f);
            // A bipolar bar grows from the centre either way: with bh = 40, v = -0.5 gives an edge
            // 10 px below the centre. At least 1 px is drawn, so a value of 0 still shows.
            const float e = centre - bh * juce::jlimit (-1.0f, 1.0f, v) / 2.0f;
            top = std::min (e, centre);
            height = std::max (std::abs (e - centre), 1.0f);
        }
        else
        {
            // A unipolar bar grows from the bottom and has no minimum height, so 0 draws nothing.
            top = y0 + bh - bh * juce::jlimit (0.0f, 1.0f, v);
            height = std::max (y0 + bh - top, 0.0f);
        }
        const auto colour = modSourceColour (s);
        // A source that modulates nothing still moves its meter, only dimmed.
        g.setColour (colour.withAlpha (n > 0 ? 1.0f : 0.42f));
        g.fillRoundedRectangle (bx, top, 6.0f, height, p.smallCorner);

        g.setColour (n < 1 ? p.textSecondary.withAlpha (0.7f) : colour);
        g.drawText (meterSources[j].label, juce::Rectangle<float> (cx, y0 + h - lh, cw, lh), juce::Justification::centred, false);
    }
}

void ModRoutingPage::paintGlobalRow (juce::Graphics& g)
{
    const auto& p = palette::get();
    // One GLOBAL value more than 0.002 from its centre lights the row; 0.501 still counts as
    // centred.
    bool active = false;
    for (const auto& id : globalParameterIds())
        if (std::abs (bindingFor (id)->value() - 0.5f) > 0.002f)
            active = true;

    g.setColour (p.cellBackground.withAlpha (active ? 0.55f : 0.3f));
    g.fillRect (globalRowArea);

    // Cell 4 is the DESTINATION column, so the word lines up with the names below it.
    const auto cell = columnCells (globalRowArea.getY(), globalRowArea.getHeight())[4];
    if (hasArea (cell))
        paintCaption (g, { cell.getX() + 4.0f, cell.getY(), std::max (cell.getWidth() - 4.0f, 0.0f), cell.getHeight() }, "GLOBAL",
                      juce::Justification::centredLeft, active ? p.textBright.withAlpha (0.95f) : p.textSecondary.withAlpha (0.6f));

    g.setColour (p.outline.withAlpha (0.8f));
    g.fillRect (columnEdges.front(), globalRowArea.getBottom(), columnEdges.back() - columnEdges.front(), 1.0f);
}

// Draws the route's source trace on top, its transfer curve in the middle and its destination
// trace at the bottom. The curve is drawn last because it takes the space the two traces leave.
void ModRoutingPage::paintDetail (juce::Graphics& g)
{
    const auto& p = palette::get();
    // Falls back from the shown row to the first one scrolled into view, then to none, which shows
    // the GLOBAL transfer. The range check matters after the list has shrunk: with 5 rows,
    // shownRow = 7 and rowScroll = 0, row 0 is shown.
    const int d = juce::isPositiveAndBelow (shownRow, (int) rows.size())   ? shownRow
                  : juce::isPositiveAndBelow (rowScroll, (int) rows.size()) ? rowScroll
                                                                            : -1;
    const RouteRow* row = d >= 0 ? &rows[(size_t) d] : nullptr;

    // The separator is not ASCII, so its bytes have to go through CharPointer_UTF8; a plain char
    // pointer would not be read as UTF-8.
    const auto title = row == nullptr ? juce::String ("GLOBAL")
                                      : sourceName (row->source).toUpperCase() + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 "))
                                            + readableParameterName (row->destinationId);
    auto k = paintSection (g, detailArea, title, 0.0f, true);
    k.removeFromTop (std::min (k.getHeight(), 4.0f));

    // On a page 318 px high or less the traces are dropped and the transfer plot takes the whole
    // panel.
    const bool traces = row != nullptr && getHeight() > 318;
    juce::Rectangle<float> t = k;
    if (traces)
    {
        // Three equal parts with two gaps of 5 px: a height of 310 gives 100 each. The middle part
        // is then what remains, 310 - 100 - 5 = 205 less 100 and 5.
        const float th = std::min (k.getHeight(), (k.getHeight() - 10.0f) / 3.0f);
        paintTrace (g, { k.getX(), k.getY(), k.getWidth(), th }, sourceHistory, row->bipolar, modSourceColour (row->source), "SOURCE",
                    historyIndex);
        const float rest = k.getHeight() - th;
        const float gap = std::min (rest, 5.0f);
        const float tt = k.getY() + th + gap;
        const float rest2 = rest - gap;
        const float dh = std::min (rest2, (k.getHeight() - 10.0f) / 3.0f);
        // The destination is drawn as bipolar whatever the source, because a negative amount can
        // push even a unipolar source below zero.
        paintTrace (g, { k.getX(), tt + rest2 - dh, k.getWidth(), dh }, destinationHistory, true,
                    row->bypassed ? p.textSecondary : amountColour (row->amount), "DESTINATION", historyIndex);
        t = { k.getX(), tt, k.getWidth(), std::max (rest2 - dh - std::min (rest2 - dh, 5.0f), 0.0f) };
    }

    paintGridWell (g, t, 1, 1);
    const float px = t.getX() + 10.0f, pw = std::max (t.getWidth() - 20.0f, 0.0f), py = t.getY() + 8.0f;
    const float hh = std::max (t.getHeight() - 16.0f, 0.0f);
    // The axis labels take up to 12 px from the bottom, and the plot keeps the rest.
    const float ls = std::min (hh, 12.0f), ph = hh - ls;
    const juce::Rectangle<float> plot { px, py, pw, ph };
    const juce::Rectangle<float> labels { px, py + ph, pw, ls };

    if (traces)
    {
        g.setFont (roleFont (fonts::Caption));
        g.setColour (p.textSecondary.withAlpha ((juce::uint8) 204));
        g.drawText ("TRANSFER", juce::Rectangle<float> (px, py, pw, 12.0f), juce::Justification::topLeft, false);
    }

    // The axes cross where the output is 0 and the input is half way: input 0 for a bipolar route,
    // 0.5 for a unipolar one.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 18));
    g.fillRect (px, py + ph / 2.0f, pw, 1.0f);
    g.fillRect (px + pw / 2.0f, py, 1.0f, ph);

    // paintGlobalTransfer sets no font and relies on this one, so it must stay ahead of the branch
    // below.
    g.setFont (roleFont (fonts::Caption));
    const auto labelColour = p.textSecondary.withAlpha ((juce::uint8) 178);

    if (row == nullptr)
    {
        paintGlobalTransfer (g, plot, labels);
        return;
    }

    g.setColour (labelColour);
    g.drawText (row->bipolar ? "-1" : "0", labels, juce::Justification::centredLeft, false);
    g.drawText ("+1", labels, juce::Justification::centredRight, false);

    const auto& r = *row;
    // Bypass changes only the colour: routeOutput does not look at it, so the curve keeps the
    // shape it will have when switched on again.
    g.setColour (r.bypassed ? p.textSecondary.withAlpha ((juce::uint8) 128) : amountColour (r.amount));
    g.strokePath (transferPath (plot, r), juce::PathStrokeType (1.8f, juce::PathStrokeType::curved));

    // liveSourceValue starts at -2, below anything a source can give, so no marker appears before
    // the first reading.
    if (liveSourceValue > -1.5f)
    {
        // Held to the range the curve covers, so the marker cannot leave the plot.
        const float live = juce::jlimit (r.bipolar ? -1.0f : 0.0f, 1.0f, liveSourceValue);
        const float o = routeOutput (r, live);
        // Must mirror the mapping in transferPath, or the marker would slide off the curve: a
        // bipolar -0.5 lies a quarter of the way across, a unipolar 0.5 half way.
        const float mx = r.bipolar ? px + pw * (live + 1.0f) / 2.0f : px + pw * live;
        g.setColour (amountColour (r.amount).withAlpha ((juce::uint8) 76));
        g.fillRect (mx - 0.5f, py, 1.0f, ph);
        g.setColour (p.textPrimary);
        g.fillEllipse (mx - 3.5f, py + ph / 2.0f - ph * o / 2.0f - 3.5f, 7.0f, 7.0f);
    }
}

float ModRoutingPage::routeOutput (const RouteRow& r, float input)
{
    // The amount scales the shaped value, so a negative one turns the curve over: a transfer
    // result of 0.8 with amount -0.5 gives -0.4. The clamp comes last and keeps the result inside
    // the plot.
    return juce::jlimit (-1.0f, 1.0f, curves::applyTransfer (input, r.bipolar, r.min, r.max, r.curve) * r.amount);
}

juce::Path ModRoutingPage::transferPath (juce::Rectangle<float> plot, const RouteRow& r)
{
    // The plot's 0..1 is stretched to -1..1 for a bipolar route, so u = 0.25 asks for the output
    // at -0.5.
    return curvePath (plot, [&r] (float u) { return routeOutput (r, r.bipolar ? 2.0f * u - 1.0f : u); });
}

juce::Path ModRoutingPage::globalTransferPath (juce::Rectangle<float> plot, const GlobalRouteTransfer& global)
{
    return curvePath (plot, [&global] (float u)
    {
        // Uses the default min, max and curve of a route (0, 1 and 0.5), so what shows is the
        // effect of GLOBAL alone. The amount acts as a factor around 1: -1 silences, 0 changes
        // nothing, and 1 doubles until the clamp flattens the top.
        return juce::jlimit (-1.0f, 1.0f, curves::applyRouteTransfer (u, false, true, 0.0f, 1.0f, 0.5f, global) * (1.0f + global.amount));
    });
}

juce::Path ModRoutingPage::referencePath (juce::Rectangle<float> plot)
{
    // Runs from the centre of the left edge to the top right corner, not from corner to corner,
    // because the plot's height covers -1..1.
    return curvePath (plot, [] (float u) { return u; });
}

GlobalRouteTransfer ModRoutingPage::globalTransfer()
{
    // The record is filled by position, so the order of these ids decides which value becomes
    // amount, min, max and curve.
    const auto ids = globalParameterIds();
    float values[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto* binding = bindingFor (ids[i]);
        // A parameter that is not there counts as centred, which becomes 0 and has no effect.
        const float v = binding != nullptr && binding->getParameter() != nullptr ? binding->value() : 0.5f;
        // Spreads 0..1 to -1..1 around the centre: 0.75 becomes 0.5.
        values[i] = (v - 0.5f) * 2.0f;
    }
    // The comparison is exact: a single value off its centre, however little, clears bypass.
    return { values[0], values[1], values[2], values[3],
             values[0] == 0.0f && values[1] == 0.0f && values[2] == 0.0f && values[3] == 0.0f };
}

void ModRoutingPage::paintGlobalTransfer (juce::Graphics& g, juce::Rectangle<float> plot, juce::Rectangle<float> labels)
{
    const auto& p = palette::get();
    const auto global = globalTransfer();

    g.setColour (p.textSecondary.withAlpha ((juce::uint8) 178));
    g.drawText ("0", labels, juce::Justification::centredLeft, false);
    g.drawText ("+1", labels, juce::Justification::centredRight, false);

    juce::Path dashed;
    const float dashes[] = { 3.0f, 3.0f };
    // The 2 is the number of entries in dashes. The result is already the outline of the dashes,
    // which is why it is filled below and not stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, referencePath (plot), dashes, 2);
    g.setColour (p.textPrimary.withAlpha ((juce::uint8) 102));
    g.fillPath (dashed);

    // Drawn after the reference, so the curve stays on top where the two coincide.
    g.setColour (global.bypass ? p.textSecondary : p.accentWarm);
    g.strokePath (globalTransferPath (plot, global), juce::PathStrokeType (1.8f, juce::PathStrokeType::curved));
}
} // namespace brevalon
