/*
 * Lays out, paints and updates a mixer page with one row per filter above one row per bus, over
 * the shared meter panel. layoutRegions() sets the areas and control regions that the paint
 * methods later read, so layout has to come first. Both tables use the one column grid, which
 * keeps the bus cells lined up under the filter cells. tick() polls the return levels and the
 * derived dry values, while the other cells are bound to their parameters. Region ids carry a
 * filter or lane index, which handleRegionCommand() turns back into a filter for the on switches.
 */
#include "ui/pages/mix/MixSendsPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // One animation channel per filter, 210 to 212, so the switches ease independently; another
    // animation on this page needs a number outside that range.
    constexpr int switchEaseChannel = 210; // + filter
    constexpr float switchEaseSeconds = 0.16f;

    // The order is the column index used in layoutRegions() and must match titleColours in
    // paintContent().
    constexpr const char* filterColumnTitles[MixSendsPage::filterColumnCount] { "LEVEL", "PAN", "POL", "FEEDBACK", "DRY", "A", "B" };
} // namespace

MixSendsPage::MixSendsPage (BrevalonProcessor& owner, std::shared_ptr<MixScopeHistory> sharedHistory)
    : MixPageBase (owner, std::move (sharedHistory))
{
    // Parameter ids count filters from one, so index 0 binds "filter1-out-invert".
    for (int f = 0; f < filterCount; ++f)
        filterInvertBindings[(size_t) f] = bindingFor ("filter" + juce::String (f + 1) + "-out-invert");
    for (int b = 0; b < laneCount; ++b)
        laneMuteBindings[(size_t) b] = bindingFor (juce::String (laneId (b)) + "-mute");
}

// The filters take three fifths of the height beyond 61 px, plus 30 px: a height of 300 gives
// floor (143.4 + 30) = 173, leaving 127 for the gap and the buses.
float MixSendsPage::filtersHeight (float h) noexcept
{
    // Below 11 px the formula turns negative: the section never leaves the page.
    const float d = std::min (h, std::floor ((h - 61.0f) / 5.0f * 3.0f + 30.0f));
    return juce::jlimit (0.0f, std::max (h, 0.0f), d);
}

juce::String MixSendsPage::returnText (float level)
{
    const float c = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
    const float db = c > 0.0001f ? std::max (20.0f * std::log10 (c), -100.0f) : -100.0f;
    return db <= -99.0f ? juce::String ("-INF") : juce::String (db, 1) + " DB";
}

void MixSendsPage::layoutRegions (const juce::Rectangle<float>& bounds)
{
    auto area = bounds;
    // Shrinks area from the bottom, so the page's own measures are taken only afterwards.
    layoutMeterPanel (area);

    const auto& p = palette::get();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float d = filtersHeight (h);
    filtersArea = { x, y, w, d };
    // The gap gives way before the bus section's height could turn negative.
    const float gap = std::min (h - d, 1.0f);
    busesArea = { x, y + d + gap, w, h - d - gap };

    // Fills the column grid; the header height and each cellArea() call below depend on it.
    layoutColumns (filtersArea, filterColumnCount);
    const float x0 = x + 8.0f, iw = std::max (w - 16.0f, 0.0f);
    const float hh = columns.header.getHeight();
    // Three equal rows share what the header leaves, but a row is never lower than 17 px, enough
    // for a 14 px cell.
    const float rh = std::max ((std::max (d - 12.0f, 0.0f) - hh) / (float) filterCount, 17.0f);

    for (int f = 0; f < filterCount; ++f)
    {
        const auto i = (size_t) f;
        const float yf = y + 6.0f + hh + (float) f * rh;
        const float sy = yf + (rh - 14.0f) / 2.0f;
        filterNameAreas[i] = { x0, sy, 24.0f, 14.0f };
        filterSwitchAreas[i] = { x0 + 26.0f, sy + 1.0f, 22.0f, 12.0f };
        // The click area reaches 2 px beyond the drawn switch on each side.
        addCommandRegion ({ x0 + 24.0f, sy - 1.0f, 26.0f, 16.0f }, filterSwitchBase + f);
        // Starts right of the name and switch, so the wash over a switched-off filter leaves both
        // clear.
        filterRowAreas[i] = { x0 + 95.0f, yf + (rh - 18.0f) / 2.0f, std::max (iw - 95.0f, 0.0f), 18.0f };

        const juce::Rectangle<float> row (x0, yf, iw, rh);
        const auto bound = [&] (int k, Binding* binding, juce::Colour colour, int format)
        { setTextInside (addParameterRegion (cellArea (row, k), binding, colour, filterRegionId (f, k), format)); };
        bound (0, filterOutBindings[i], p.accentWarm, ValueFormat::percent);
        bound (1, filterPanBindings[i], p.traceLight, ValueFormat::pan);
        const auto cell2 = cellArea (row, 2);
        addToggleRegion ({ cell2.getX(), cell2.getY(), 30.0f, 14.0f }, "POL", filterInvertBindings[i], p.traceLight);
        bound (3, filterFeedbackBindings[i], p.destructive, ValueFormat::percent);
        // Dry is a derived value without a binding here, so the region starts from filterDry() and
        // tick() keeps it current under the same id.
        setTextInside (addValueRegion (cellArea (row, filterDryColumn), filterDry (f), p.accentCool, filterRegionId (f, filterDryColumn),
                                       ValueFormat::percent));
        bound (5, filterSendABindings[i], p.accentCool, ValueFormat::percent);
        bound (6, filterSendBBindings[i], p.accentDefault, ValueFormat::percent);
    }

    const float hb = std::min (std::max (busesArea.getHeight() - 12.0f, 0.0f), 18.0f);
    lanesHeader = { busesArea.getX() + 8.0f, busesArea.getY() + 6.0f, std::max (busesArea.getWidth() - 16.0f, 0.0f), hb };
    // The header takes at most the height there is, so the pitch can't fall below zero: a section
    // of 126 px gives (114 - 18) / 2 = 48 per bus.
    const float pitch = (std::max (busesArea.getHeight() - 12.0f, 0.0f) - hb) / (float) laneCount;
    const float e = std::max (pitch, 0.0f);
    for (int b = 0; b < laneCount; ++b)
    {
        const auto i = (size_t) b;
        const float yb = busesArea.getY() + 6.0f + hb + (float) b * pitch;
        const auto colour = b == 0 ? p.accentCool : p.accentDefault;
        laneNameAreas[i] = { x0, yb + (e - 14.0f) / 2.0f, 24.0f, 14.0f };
        addToggleRegion ({ x0 + 24.0f, laneNameAreas[i].getY(), 26.0f, 14.0f }, "M", laneMuteBindings[i], p.destructive);

        const juce::Rectangle<float> row (x0, yb, iw, e);
        setTextInside (addParameterRegion (cellArea (row, 0), laneLevelBindings[i], colour, laneRegionId (b, 0), ValueFormat::percent));
        setTextInside (addParameterRegion (cellArea (row, 1), lanePanBindings[i], p.traceLight, laneRegionId (b, 1), ValueFormat::pan));
        // Width covers columns 2 and 3 and the return meter 4 to 6, matching the header spans in
        // paintContent().
        setTextInside (addParameterRegion (cellArea (row, 2).getUnion (cellArea (row, 3)), laneWidthBindings[i], p.traceLight,
                                           laneRegionId (b, 2), ValueFormat::percent200));
        returnAreas[i] = cellArea (row, 4).getUnion (cellArea (row, 6));
    }
}

// Both arrays need at least columns.count entries, and the grid must be laid out already.
void MixSendsPage::paintColumnTitles (juce::Graphics& g, const char* const titles[], const juce::Colour colours[])
{
    const auto& header = columns.header;
    for (int k = 0; k < columns.count; ++k)
        paintCaption (g, { columns.x[(size_t) k], header.getY(), std::max (columns.pitch - 6.0f, 0.0f), header.getHeight() },
                      titles[k], juce::Justification::centredLeft, colours[k]);
}

void MixSendsPage::paintContent (juce::Graphics& g)
{
    const auto& p = palette::get();
    paintSection (g, filtersArea, "FILTERS", 0.0f, true);
    paintSection (g, busesArea, "BUSES", 0.0f, true);
    paintMeterPanel (g);
    paintRowRule (g, busesArea.getY());

    const auto dim178 = palette::mutedInk().withAlpha ((juce::uint8) 178);
    const juce::Colour titleColours[filterColumnCount] { p.textBright, p.textBright, dim178, p.destructive.withAlpha ((juce::uint8) 178),
                                                         p.accentCool, p.accentCool, p.accentDefault };
    paintColumnTitles (g, filterColumnTitles, titleColours);

    for (int f = 0; f < filterCount; ++f)
    {
        const auto i = (size_t) f;
        const bool on = filterOnBindings[i]->value() > 0.5f;
        paintCaption (g, filterNameAreas[i], "F " + juce::String (f + 1), juce::Justification::centredLeft,
                      on ? p.accentWarm : palette::mutedInk().withAlpha ((juce::uint8) 140));
        const float position = ease::follow (this, switchEaseChannel + f, on ? 1.0f : 0.0f, switchEaseSeconds);
        draw::pillSwitch (g, filterSwitchAreas[i], on, hoveredRegionId() == filterSwitchBase + f, 0.0f, position);
    }

    const float pitch = std::max (columns.pitch - 6.0f, 0.0f);
    const float hy = lanesHeader.getY(), hh = lanesHeader.getHeight();
    // Runs from the first column's left edge to the end of the last one's cell: at a pitch of 60,
    // columns 4 to 6 give 120 + 54 = 174 px.
    const auto span = [&] (int first, int last)
    { return juce::Rectangle<float> (columns.x[(size_t) first], hy, columns.x[(size_t) last] - columns.x[(size_t) first] + pitch, hh); };
    paintCaption (g, span (0, 0), "LEVEL", juce::Justification::centredLeft, p.textBright);
    paintCaption (g, span (1, 1), "PAN", juce::Justification::centredLeft, p.textBright);
    paintCaption (g, span (2, 3), "WIDTH", juce::Justification::centredLeft, p.textBright);
    paintCaption (g, span (4, 6), "RETURN", juce::Justification::centredLeft, dim178);

    for (int b = 0; b < laneCount; ++b)
    {
        paintCaption (g, laneNameAreas[(size_t) b], b == 0 ? "A" : "B", juce::Justification::centredLeft,
                      b == 0 ? p.accentCool : p.accentDefault);
        paintReturnMeter (g, b);
    }
}

void MixSendsPage::paintReturnMeter (juce::Graphics& g, int lane)
{
    const auto& p = palette::get();
    const auto r = returnAreas[(size_t) lane];
    const auto colour = lane == 0 ? p.accentCool : p.accentDefault;
    // The readout takes the right 64 px; a narrower area goes wholly to the text and the well gets
    // no width.
    const float rw = std::min (r.getWidth(), 64.0f);
    draw::well (g, { r.getX(), r.getY(), r.getWidth() - rw, r.getHeight() }, std::max (p.smallCorner, p.chipCorner));
    const float c = juce::jlimit (0.0f, 1.0f, returnLevels[(size_t) lane]);
    // Below this level no bar is drawn and the text dims, though it can still show a number.
    if (c > 0.002f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 217));
        // The bar sits 1.5 px inside the well: a 136 px well at level 0.5 fills 66.5 px.
        g.fillRoundedRectangle (r.getX() + 1.5f, r.getY() + 1.5f, std::max ((r.getWidth() - rw - 3.0f) * c, 0.0f),
                                std::max (r.getHeight() - 3.0f, 0.0f), std::min ((r.getHeight() - 3.0f) / 2.0f, p.smallCorner));
    }
    g.setColour (colour.withAlpha ((juce::uint8) (c > 0.002f ? 242 : 115)));
    g.setFont (fonts::forRole (fonts::Control));
    g.drawText (returnText (c), juce::Rectangle<float> (r.getRight() - rw, r.getY(), rw, r.getHeight()),
                juce::Justification::centredRight, false);
}

void MixSendsPage::paintOverlay (juce::Graphics& g)
{
    for (int f = 0; f < filterCount; ++f)
        if (! isFilterOn (f))
            paintSectionWash (g, filterRowAreas[(size_t) f]);
}

void MixSendsPage::handleRegionCommand (int id)
{
    const int f = id - filterSwitchBase;
    // Ids outside the filter switches are ignored, which also keeps the array index valid.
    if (! juce::isPositiveAndBelow (f, filterCount))
        return;
    auto* b = filterOnBindings[(size_t) f];
    b->setValue (b->value() > 0.5f ? 0.0f : 1.0f);
    repaint();
}

bool MixSendsPage::tick()
{
    bool changed = refreshOnStates();
    for (int b = 0; b < laneCount; ++b)
    {
        // Relaxed order is enough, since each level is used alone.
        float v = processor.meters.levels[(size_t) (10 + b)].load (std::memory_order_relaxed);
        v = std::isfinite (v) ? v : 0.0f;
        auto& level = returnLevels[(size_t) b];
        // Rises at once and falls by a quarter of the distance per tick: from 0.8 towards silence,
        // 0.6, then 0.45.
        const float next = v > level ? v : level + (v - level) * 0.25f;
        // Smaller steps are dropped, which spares repaints.
        if (std::abs (next - level) > 0.001f)
        {
            level = next;
            repaint (returnAreas[(size_t) b].expanded (2.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
        }
    }
    // setShownValue() stands before the || so that it runs for every filter, even once a change is
    // known.
    for (int f = 0; f < filterCount; ++f)
        changed = setShownValue (filterRegionId (f, filterDryColumn), filterDry (f)) || changed;
    // Called on its own line because the meters must advance each tick; inside the || it could be
    // skipped.
    const bool meters = updateMeters();
    return meters || changed;
}
} // namespace brevalon
