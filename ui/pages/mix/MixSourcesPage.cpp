/*
 * Lays out, paints and animates a table with one row per sound source. The constructor looks up
 * the switch bindings; layoutRegions joins them and the inherited parameter bindings to screen
 * regions and stores the rectangles that the two paint methods later read. On each tick the meter
 * levels are polled from the processor's atomics and smoothed into sourceLevels, which
 * paintContent draws as bars. The result of tick tells the caller whether anything shown has
 * changed.
 */
#include "ui/pages/mix/MixSourcesPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    const std::array<const char*, MixSourcesPage::columnCount> sourceColumnTitles { "LEVEL", "PAN", "F 1", "F 2", "F 3", "DRY", "A", "B" };
} // namespace

MixSourcesPage::MixSourcesPage (BrevalonProcessor& owner, std::shared_ptr<MixScopeHistory> sharedHistory)
    : MixPageBase (owner, std::move (sharedHistory))
{
    for (int s = 0; s < sourceCount; ++s)
    {
        // The ids are joined from the source's prefix and a fixed suffix, so a changed suffix here
        // no longer finds its parameter.
        const juce::String prefix (sourcePrefix (s));
        muteBindings[(size_t) s] = bindingFor (prefix + "-route-mute");
        soloBindings[(size_t) s] = bindingFor (prefix + "-route-solo");
        invertBindings[(size_t) s] = bindingFor (prefix + "-route-invert");
    }
}

void MixSourcesPage::layoutRegions (const juce::Rectangle<float>& bounds)
{
    auto area = bounds;
    // Works on a copy of the bounds; contentArea is taken after the meter panel has had its share,
    // so this order must stay.
    layoutMeterPanel (area);
    contentArea = area;

    const auto& p = palette::get();
    // Has to come before the reads of columns.header below, as the row height depends on the
    // header's height.
    layoutColumns (area, columnCount);
    const float x0 = area.getX() + 8.0f;
    const float w = std::max (area.getWidth() - 16.0f, 0.0f);
    const float hh = columns.header.getHeight();
    // The rows share what is left after 12 px of padding and the header: a height of 212 with a 20
    // px header leaves 180 px to divide by sourceCount. The floor of 17 px means that in a low
    // area the last rows run past the bottom instead of shrinking further.
    const float rh = std::max ((std::max (area.getHeight() - 12.0f, 0.0f) - hh) / (float) sourceCount, 17.0f);

    for (int s = 0; s < sourceCount; ++s)
    {
        const auto i = (size_t) s;
        const float y = area.getY() + 6.0f + hh + (float) s * rh;
        // Fills the gap from x0 + 50 to x0 + 54, between the name, which ends at 48, and the row
        // area, which starts at 54.
        levelBarAreas[i] = { x0 + 50.0f, y + 3.0f, 4.0f, std::max (rh - 6.0f, 0.0f) };
        nameAreas[i] = { x0, y, 48.0f, rh };
        rowAreas[i] = { x0 + 54.0f, y + (rh - 18.0f) / 2.0f, std::max (w - 54.0f, 0.0f), 18.0f };

        const float sy = y + (rh - 14.0f) / 2.0f;
        addToggleRegion ({ x0 + 54.5f, sy, 12.0f, 14.0f }, "M", muteBindings[i], p.destructive);
        addToggleRegion ({ x0 + 67.5f, sy, 12.0f, 14.0f }, "S", soloBindings[i], p.accentDefault);
        addToggleRegion ({ x0 + 80.5f, sy, 12.0f, 14.0f }, "I", invertBindings[i], p.traceLight);

        const auto colour = sourceColour (s);
        const juce::Rectangle<float> row (x0, y, w, rh);
        // The null entry must stay at index sourceDryColumn: the dry part has no parameter of its
        // own and is added below as a plain value.
        const std::array<Binding*, columnCount> bound { trimBindings[i], panBindings[i], routeBindings[i][0], routeBindings[i][1],
                                                        routeBindings[i][2], nullptr, sendABindings[i], sendBBindings[i] };
        const std::array<juce::Colour, columnCount> colours { colour, p.traceLight, colour, colour, colour,
                                                              p.accentCool, p.accentCool, p.accentDefault };
        for (int k = 0; k < columnCount; ++k)
        {
            const int format = k == 1 ? ValueFormat::pan : ValueFormat::percent;
            const auto cell = cellArea (row, k);
            // Ids are spaced 16 apart per source, so the 8 columns of neighbouring rows can't
            // collide: source 2, column 5 is the base plus 37. tick uses the same id to refresh
            // the dry cell.
            const int index = k == sourceDryColumn
                                  ? addValueRegion (cell, sourceDry (s), colours[(size_t) k], regionId (s, k), format)
                                  : addParameterRegion (cell, bound[(size_t) k], colours[(size_t) k], regionId (s, k), format);
            setTextInside (index);
        }
    }
}

void MixSourcesPage::paintContent (juce::Graphics& g)
{
    const auto& p = palette::get();
    paintSection (g, contentArea, "SOURCES", 0.0f, true);
    paintMeterPanel (g);

    const auto& header = columns.header;
    for (int k = 0; k < columnCount; ++k)
    {
        // Columns 5 to 7 repeat the cell colours chosen in layoutRegions; change both together.
        const auto colour = k == 7 ? p.accentDefault : (k >= 5 ? p.accentCool : p.textBright);
        paintCaption (g, { columns.x[(size_t) k], header.getY(), std::max (columns.pitch - 6.0f, 0.0f), header.getHeight() },
                      sourceColumnTitles[(size_t) k], juce::Justification::centredLeft, colour);
    }

    const auto wellFill = palette::tinted (1, palette::wellColour());
    for (int s = 0; s < sourceCount; ++s)
    {
        const auto i = (size_t) s;
        const auto colour = sourceColour (s);
        paintCaption (g, nameAreas[i], sourceDisplayName (s), juce::Justification::centredLeft,
                      isSourceOn (s) ? colour : palette::mutedInk().withAlpha ((juce::uint8) 140));

        const auto bar = levelBarAreas[i];
        // A laid-out bar is at least 17 - 6 = 11 px high, so this skips bars that have had no
        // layout yet.
        if (bar.isEmpty())
            continue;
        g.setColour (wellFill);
        g.fillRect (bar);
        // Meter levels may exceed 1, so they are limited here and not in tick. The bar grows
        // upwards: 0.25 on a 20 px bar fills the lowest 5 px.
        const float level = juce::jlimit (0.0f, 1.0f, sourceLevels[i]);
        if (level > 0.001f)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 217));
            g.fillRect (bar.getX(), bar.getBottom() - level * bar.getHeight(), bar.getWidth(), level * bar.getHeight());
        }
    }
}

void MixSourcesPage::paintOverlay (juce::Graphics& g)
{
    // rowAreas begin to the right of the name and level bar, so those two stay unwashed while the
    // switches and cells are dimmed.
    for (int s = 0; s < sourceCount; ++s)
        if (! isSourceOn (s))
            paintSectionWash (g, rowAreas[(size_t) s]);
}

bool MixSourcesPage::tick()
{
    bool changed = refreshOnStates();
    // The call stands left of the || so that it runs for each source; with changed first,
    // short-circuiting would leave later dry cells stale.
    for (int s = 0; s < sourceCount; ++s)
        changed = setShownValue (regionId (s, sourceDryColumn), sourceDry (s)) || changed;

    for (int s = 0; s < sourceCount; ++s)
    {
        float v = processor.meters.levels[(size_t) s].load (std::memory_order_relaxed);
        // An infinite level would be stored and then stick, since the next step from it is NaN and
        // fails the test below.
        v = std::isfinite (v) ? v : 0.0f;
        auto& level = sourceLevels[(size_t) s];
        // Rises at once and falls by a quarter of the gap per tick: from 0.8 towards 0 it goes
        // 0.6, 0.45 and so on. Steps of 0.001 or less are dropped, which ends the repaints once
        // the gap is about 0.004.
        const float next = v > level ? v : level + (v - level) * 0.25f;
        if (std::abs (next - level) > 0.001f)
        {
            level = next;
            changed = true;
        }
    }
    // Called before the || so that the meters advance even when changed is already true.
    const bool meters = updateMeters();
    return meters || changed;
}
} // namespace brevalon
