/*
 * Shows one modulation source's routes as an editable list and turns pointer gestures into writes
 * to the processor's matrix. The matrix holds the truth: after a write the handlers call
 * rebuildRows, which reads the values back into the row list that painting and hit testing share.
 * Opening the panel on a source sets the source before it reads rows, then starts a timer that
 * repeats the read to pick up changes made elsewhere. Box height, row positions and scroll range
 * all follow from the row count and component size, so the scroll position is clamped again after
 * each rebuild. Drags remember a destination instead of a row index, because rows can shift under
 * the pointer.
 */
#include "ui/pages/routing/ModulationAssignmentPanel.h"

#include "engine/modulation/ModulationMatrix.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/MenuAtMouse.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The values index destinationGroups, so their order must match that array: groupRouting is 4
    // and entry 4 is "Routing". Reordering one without the other files destinations under the
    // wrong submenu.
    enum AssignmentGroup
    {
        groupOscillators,
        groupNoise,
        groupFilters,
        groupVoice,
        groupRouting,
        groupEffects,
        groupMaster,
        groupPattern,
        groupModulators
    };

    // An amount smaller than this in magnitude counts as no route, both for the row list and for
    // the routed test in the destination menu.
    constexpr float assignmentNoRoute = 1.0e-6f;
    // Inclusive range of the source indices that have a polarity parameter. The macro number is
    // index - 15 + 1, so source 15 gives macro 1 and source 22 gives macro 8.
    constexpr int firstMacroSource = 15, lastMacroSource = 22;
    constexpr int assignmentBarWidth = 3;

    juce::String assignmentNumberText (float v)
    {
        return juce::String (v, 2);
    }
} // namespace

// Order decides the result, since the first match wins. "noise-gate" must precede "noise", and
// "fx-send" must precede "fx-", or the broader prefix would take the id. Keep the array size equal
// to the number of rows: spare elements would hold a null prefix and come after the catch-all.
const std::array<ModulationAssignmentPanel::GroupPrefix, 38> ModulationAssignmentPanel::destinationGroupPrefixes { {
    // The sends first: they begin like the groupOscillators, noises, sub and filters.
    { "route-", groupRouting },
    { "osc1-fx-send", groupRouting },
    { "osc2-fx-send", groupRouting },
    { "osc3-fx-send", groupRouting },
    { "noise-fx-send", groupRouting },
    { "noise2-fx-send", groupRouting },
    { "noise3-fx-send", groupRouting },
    { "sub-fx-send", groupRouting },
    { "filter1-fx-send", groupRouting },
    { "filter2-fx-send", groupRouting },
    { "filter3-fx-send", groupRouting },
    { "fx-send", groupRouting },
    { "osc", groupOscillators },
    { "ring-", groupOscillators },
    { "sub-", groupOscillators },
    { "unison-", groupVoice },
    { "semitones", groupVoice },
    { "porta-", groupVoice },
    { "bend-range", groupVoice },
    { "vel-", groupVoice },
    { "velocity-curve", groupVoice },
    { "voice-stereo", groupVoice },
    { "pitch", groupVoice },
    { "filter", groupFilters },
    { "cutoff", groupFilters },
    { "res", groupFilters },
    { "noise-gate", groupMaster },
    { "noise", groupNoise },
    { "modenv", groupModulators },
    { "lfo", groupModulators },
    { "macro", groupModulators },
    { "track", groupModulators },
    { "seq-", groupPattern },
    { "groove-", groupPattern },
    { "arp-", groupPattern },
    { "transient-", groupEffects },
    { "fx-", groupEffects },
    { "", groupMaster },
} };

// Scans from the top and stops at the first prefix that fits: "filter2-fx-send" gives
// groupRouting, while "filter2-" followed by anything else falls through to "filter". The empty
// last prefix matches any id, so the return after the loop is a fallback for a table without it.
int ModulationAssignmentPanel::groupOf (const juce::String& destinationId)
{
    for (const auto& row : destinationGroupPrefixes)
        if (destinationId.startsWith (row.prefix))
            return row.group;
    return groupMaster;
}

// Starts hidden with no source. Accepting keyboard focus is what lets showSource grab it, so that
// Escape reaches keyPressed.
ModulationAssignmentPanel::ModulationAssignmentPanel (BrevalonProcessor& owner) : processor (owner)
{
    setWantsKeyboardFocus (true);
    setVisible (false);
}

ModulationAssignmentPanel::~ModulationAssignmentPanel()
{
    // The callback uses the rows and the processor reference, so the timer stops while those
    // members still exist.
    stopTimer();
}

// Also used to switch an open panel to another source. Scroll is reset only when the source really
// changes, so showing the same one again keeps the list where it was. The drag is dropped before
// rebuildRows, which would otherwise list the old drag's destination under the new source even
// with an amount of 0.
void ModulationAssignmentPanel::showSource (int newSource)
{
    if (! juce::isPositiveAndBelow (newSource, modulationSourceCount))
    {
        dismiss();
        return;
    }
    if (newSource != source)
        rowScroll = 0;
    source = newSource;
    sourceId = modulationSources[newSource];
    dragDestination = -1;
    dragColumn = noColumn;
    rebuildRows();
    if (auto* polarity = polarityParameter())
        shownBipolar = polarity->getValue() > 0.5f;
    setVisible (true);
    toFront (true);
    // Focus can only be taken by a component that is on screen, hence the check after setVisible.
    if (isShowing())
        grabKeyboardFocus();
    refreshHover();
    repaint();

    // The refresh runs at no more than 12 ticks a second: a rate of 60 gives 1000 / 12 = 83 ms, a
    // rate of 5 gives 200 ms. A rate of 0 or less leaves the timer stopped and also avoids
    // dividing by zero.
    const int fps = frameRate();
    if (fps > 0)
        startTimer (1000 / std::min (fps, 12));
    else
        stopTimer();
}

void ModulationAssignmentPanel::dismiss()
{
    stopTimer();
    setVisible (false);
    // With source at -1, rebuildRows lists nothing, writeCell returns early, and a menu result
    // still pending from the old source no longer matches in chooseDestination.
    source = -1;
    sourceId.clear();
    rows.clear();
    rowScroll = 0;
    dragDestination = -1;
    dragColumn = noColumn;
    refreshHover();
}

// Reads every destination's cell afresh, so row indices and references into rows taken before a
// call must not be used after it.
void ModulationAssignmentPanel::rebuildRows()
{
    rows.clear();
    if (source < 0)
        return;
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        const auto v = processor.matrix.cellValues (ModulationMatrix::cellIndex (source, d));
        if (std::abs (v.amount) >= assignmentNoRoute || d == dragDestination)
            rows.push_back ({ d, modulationDestinations[d], v.amount, v.min, v.max, v.curve, (int) v.via });
    }
    // The list may have become shorter. With room for 26 rows, 30 routes allow a scroll of 4; once
    // only 28 remain, it is pulled back to 2.
    setRowScroll (rowScroll);
}

// The last allowed first row is the one that fills the box to its bottom: 10 rows with 4 visible
// allow 0..6. When everything fits, the range collapses to 0.
void ModulationAssignmentPanel::setRowScroll (int first)
{
    rowScroll = juce::jlimit (0, std::max ((int) rows.size() - visibleRowCount(), 0), first);
}

int ModulationAssignmentPanel::rowOfDestination (int destination) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].destination == destination)
            return (int) i;
    return -1;
}

float ModulationAssignmentPanel::cellValue (const AssignmentRow& row, int column) const noexcept
{
    switch (column)
    {
        case 0: return row.amount;
        case 1: return row.min;
        case 2: return row.max;
        default: return row.curve;
    }
}

// Turns a row index into its destination; an index or column out of range is ignored. The caller
// rebuilds the rows afterwards to see the result.
void ModulationAssignmentPanel::setCell (int row, int column, float value)
{
    if (juce::isPositiveAndBelow (row, (int) rows.size()) && juce::isPositiveAndBelow (column, noColumn))
        writeCell (rows[(size_t) row].destination, column, value);
}

void ModulationAssignmentPanel::writeCell (int destination, int column, float value)
{
    // The finite check comes before the clamps because a NaN fails both comparisons in jlimit and
    // would pass through into the matrix.
    if (source < 0 || ! juce::isPositiveAndBelow (destination, modulationDestinationCount) || ! std::isfinite (value))
        return;
    const juce::String destinationId { modulationDestinations[destination] };
    if (column == 0)
    {
        processor.matrix.setRouteAmount (sourceId, destinationId, juce::jlimit (-1.0f, 1.0f, value));
        return;
    }

    // The other fields as last rebuilt (or as stored, for a route not listed).
    const int row = rowOfDestination (destination);
    // Min, max, curve and via are written together, so the three fields not being edited have to
    // be filled in first. Carrying via along keeps an edit of, say, the curve from replacing it.
    RouteTransfer transfer = row >= 0 ? RouteTransfer { rows[(size_t) row].min, rows[(size_t) row].max, rows[(size_t) row].curve,
                                                        rows[(size_t) row].via }
                                      : processor.matrix.getRouteTransfer (sourceId, destinationId);
    const float v = juce::jlimit (0.0f, 1.0f, value);
    if (column == 1)
        transfer.min = v;
    else if (column == 2)
        transfer.max = v;
    else
        transfer.curve = v;
    processor.matrix.setRouteTransfer (sourceId, destinationId, transfer);
}

// Callers test for null, which also stands for "no chip": polarityChipBounds is then empty, so it
// is neither painted nor hit.
juce::RangedAudioParameter* ModulationAssignmentPanel::polarityParameter() const
{
    if (source < firstMacroSource || source > lastMacroSource)
        return nullptr;
    return processor.parameters.getParameter ("macro" + juce::String (source - firstMacroSource + 1) + "-bipolar");
}

//==============================================================================
int ModulationAssignmentPanel::visibleRowCount() const
{
    // At least one row is counted even for an empty list or a very low panel, so the smallest box
    // is 20 + 66 = 86 px high. A 600 px panel has room for (600 - 66) / 20 = 26 rows.
    const int fit = std::max ((getHeight() - boxChrome) / rowHeight, 1);
    return std::min (std::max ((int) rows.size(), 1), fit);
}

juce::Rectangle<int> ModulationAssignmentPanel::panelBounds() const
{
    const int h = rowHeight * visibleRowCount() + boxChrome;
    return { getWidth() / 2 - boxWidth / 2, getHeight() / 2 - h / 2, boxWidth, h };
}

// The index counts from the top of the whole list, not of the view: with a scroll of 3, row 5 sits
// in slot 2, at 34 + 40 = 74 px below the box top. The cell and remove bounds build on this, so
// they are empty for the same rows.
juce::Rectangle<int> ModulationAssignmentPanel::rowBounds (int row) const
{
    const int slot = row - rowScroll;
    if (! juce::isPositiveAndBelow (row, (int) rows.size()) || ! juce::isPositiveAndBelow (slot, visibleRowCount()))
        return {};
    const auto box = panelBounds();
    return { box.getX() + 10, box.getY() + 34 + rowHeight * slot, 400, rowHeight };
}

juce::Rectangle<int> ModulationAssignmentPanel::cellBounds (int row, int column) const
{
    const auto r = rowBounds (row);
    if (r.isEmpty() || ! juce::isPositiveAndBelow (column, noColumn))
        return {};
    // The four columns start at 184, 236, 288 and 340 and end at 392, where the remove glyph
    // begins. Paint repeats 184 + 52 * column for the captions, so both must change together.
    return { panelBounds().getX() + 184 + 52 * column, r.getY(), 52, rowHeight };
}

juce::Rectangle<int> ModulationAssignmentPanel::removeBounds (int row) const
{
    const auto r = rowBounds (row);
    return r.isEmpty() ? juce::Rectangle<int>() : juce::Rectangle<int> (panelBounds().getX() + 392, r.getY(), 18, rowHeight);
}

juce::Rectangle<int> ModulationAssignmentPanel::addButtonBounds() const
{
    const auto box = panelBounds();
    // The rows start 34 px below the box top and this strip takes the last 32 px. Together they
    // make up boxChrome, 66, so the button begins exactly where the last visible row ends.
    return { box.getX() + 10, box.getBottom() - 32, 400, 22 };
}

juce::Rectangle<int> ModulationAssignmentPanel::polarityChipBounds() const
{
    if (polarityParameter() == nullptr)
        return {};
    const auto box = panelBounds();
    return { box.getX() + 138, box.getY() + 14, 46, 16 };
}

juce::Rectangle<int> ModulationAssignmentPanel::scrollTrackBounds() const
{
    const int visible = visibleRowCount();
    if ((int) rows.size() <= visible)
        return {};
    const auto box = panelBounds();
    return { box.getRight() - 10 + (10 - assignmentBarWidth) / 2, box.getY() + 34, assignmentBarWidth, rowHeight * visible };
}

// Searches the visible rows only and returns row -1 when the position is over a name, a remove
// glyph or empty space; callers test for row >= 0.
ModulationAssignmentPanel::Cell ModulationAssignmentPanel::cellAt (juce::Point<int> position) const
{
    const int visible = visibleRowCount();
    for (int i = rowScroll; i < (int) rows.size() && i < rowScroll + visible; ++i)
        for (int j = 0; j < noColumn; ++j)
            if (cellBounds (i, j).contains (position))
                return { i, j };
    return {};
}

//==============================================================================
void ModulationAssignmentPanel::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.windowBackground.withAlpha (0.72f));

    const auto box = panelBounds();
    draw::box (g, box.toFloat(), p.raised, p.outline);

    const juce::Rectangle<int> header { box.getX() + 10, box.getY() + 10, 400, 24 };
    const auto chip = polarityChipBounds();
    g.setFont (fonts::forRole (fonts::Title));
    g.setColour (p.accentWarm);
    // A macro's heading keeps clear of its polarity chip, squeezed if need be.
    const auto heading = chip.isEmpty() ? header : header.withRight (chip.getX() - 4);
    g.drawFittedText ((sourceId + "  ASSIGNMENTS").toUpperCase(), heading, juce::Justification::centredLeft, 1, 0.8f);

    if (! chip.isEmpty())
    {
        const bool bipolar = polarityParameter()->getValue() > 0.5f;
        const auto c = chip.toFloat();
        g.setColour (bipolar ? p.modulation.withAlpha (0.22f) : palette::surfaceColour());
        g.fillRoundedRectangle (c, p.controlCorner);
        g.setColour (bipolar ? p.modulation : p.outline);
        // The half-pixel inset keeps a 1 px line, drawn centred on its path, inside the chip's
        // bounds.
        g.drawRoundedRectangle (c.getX() + 0.5f, c.getY() + 0.5f, std::max (c.getWidth() - 1.0f, 0.0f), std::max (c.getHeight() - 1.0f, 0.0f),
                                p.controlCorner, 1.0f);
        g.setFont (fonts::forRole (fonts::Switch));
        g.setColour (bipolar ? p.textPrimary : p.textSecondary);
        g.drawFittedText (bipolar ? "BIPOLAR" : "UNIPOLAR", chip.reduced (2, 0), juce::Justification::centred, 1, 0.7f);
    }

    g.setFont (fonts::forRole (fonts::Caption));
    g.setColour (p.textSecondary);
    for (int j = 0; j < noColumn; ++j)
        g.drawText (columnCaptions[(size_t) j], box.getX() + 184 + 52 * j, header.getY(), 52, 24, juce::Justification::centred, false);

    const auto control = fonts::forRole (fonts::Control);
    g.setFont (control);
    const int visible = visibleRowCount();
    for (int i = rowScroll; i < (int) rows.size() && i < rowScroll + visible; ++i)
    {
        const auto& row = rows[(size_t) i];
        const auto r = rowBounds (i);
        // The name keeps to the room left of the numbers.
        g.setColour (p.textPrimary);
        g.drawFittedText (readableParameterName (row.destinationId).toUpperCase(), { box.getX() + 14, r.getY(), 184 - 14 - 4, rowHeight },
                          juce::Justification::centredLeft, 1, 0.75f);
        for (int j = 0; j < noColumn; ++j)
        {
            const float v = cellValue (row, j);
            const auto valueBox = cellBounds (i, j).reduced (2, 3);
            // Values at their column's default are drawn faint and without a box, so edited cells
            // stand out: an amount of 0.25 gets a box, a max of 1 does not. The cast selects the
            // 0..255 alpha overload; a plain int would be ambiguous with the float one.
            if (std::abs (v - columnDefaults[(size_t) j]) < 1.0e-6f)
                g.setColour (p.textSecondary.withAlpha ((juce::uint8) 140));
            else
            {
                g.setColour (palette::surfaceColour());
                g.fillRoundedRectangle (valueBox.toFloat(), p.controlCorner);
                g.setColour (p.textPrimary);
            }
            g.drawText (assignmentNumberText (v), valueBox, juce::Justification::centred, false);
        }
        g.setColour (p.textSecondary);
        g.drawText ("X", removeBounds (i), juce::Justification::centred, false);
    }

    if (const auto track = scrollTrackBounds(); ! track.isEmpty())
    {
        const auto t = track.toFloat();
        const float corner = t.getWidth() / 2.0f;
        g.setColour (p.gridLine.withAlpha ((juce::uint8) 128));
        g.fillRoundedRectangle (t, corner);
        const int count = (int) rows.size();
        // The thumb covers the visible share of the rows, but at least 12% of the track so that it
        // stays noticeable in long lists. Its travel is the remaining part: 26 of 52 rows at
        // scroll 13 give a share of 0.5 and a position of 0.5, so it starts a quarter of the way
        // down.
        const float f = juce::jlimit (0.12f, 1.0f, (float) visible / (float) count);
        const float at = (float) rowScroll / (float) std::max (count - visible, 1);
        g.setColour (p.accentWarm.withAlpha ((juce::uint8) 191));
        g.fillRoundedRectangle (t.getX(), t.getY() + t.getHeight() * (1.0f - f) * at, t.getWidth(), t.getHeight() * f, corner);
    }

    g.setColour (p.outline);
    // The outline is drawn 2 px inside the top and bottom of addButtonBounds, so the clickable
    // strip is slightly taller than what is seen.
    g.drawRoundedRectangle ((float) box.getX() + 10.0f, (float) box.getBottom() - 30.0f, 400.0f, 18.0f, p.controlCorner, 1.0f);
    g.setFont (fonts::forRole (fonts::Tab));
    g.setColour (p.modulation);
    g.drawText ("+  ADD DESTINATION", addButtonBounds(), juce::Justification::centred, false);
}

//==============================================================================
void ModulationAssignmentPanel::mouseDown (const juce::MouseEvent& e)
{
    // Hit tests run from the outside in, and each one that acts returns, because dismissing or
    // rebuilding changes the geometry that later tests would use.
    const auto at = e.getPosition();
    if (! panelBounds().contains (at))
    {
        dismiss();
        return;
    }
    if (addButtonBounds().contains (at))
    {
        offerDestinations();
        return;
    }
    if (polarityChipBounds().contains (at))
    {
        // Only macro sources have a non-empty chip, so the index passed here lies in 0..7.
        processor.toggleMacroPolarity (source - firstMacroSource);
        repaint();
        return;
    }
    const int visible = visibleRowCount();
    for (int i = rowScroll; i < (int) rows.size() && i < rowScroll + visible; ++i)
        if (removeBounds (i).contains (at))
        {
            // There is no separate removal: an amount of 0 falls below the route threshold, and
            // the rebuild then leaves the row out.
            processor.matrix.setRouteAmount (sourceId, rows[(size_t) i].destinationId, 0.0f);
            rebuildRows();
            repaint();
            return;
        }
    if (const auto cell = cellAt (at); cell.row >= 0)
    {
        // Pressing only records the starting point; nothing is written until the pointer moves.
        const auto& row = rows[(size_t) cell.row];
        dragDestination = row.destination;
        dragColumn = cell.column;
        dragStartValue = cellValue (row, cell.column);
        dragStartY = at.y;
    }
}

// Each move is computed from the starting value and not from the previous one, so clamping does
// not build up error: dragging past the limit and back to the starting height restores the
// starting value.
void ModulationAssignmentPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragDestination < 0 || ! juce::isPositiveAndBelow (dragColumn, noColumn))
        return;
    // Moving up raises the value. 50 px add 0.3, or 0.075 with Shift. The factor applies to the
    // whole distance, so pressing or releasing Shift in mid-drag rescales the change made so far.
    const float step = e.mods.isShiftDown() ? 0.0015f : 0.006f;
    writeCell (dragDestination, dragColumn, dragStartValue + (float) (dragStartY - e.getPosition().y) * step);
    rebuildRows();
    repaint();
}

void ModulationAssignmentPanel::mouseUp (const juce::MouseEvent&)
{
    const bool dragging = dragDestination >= 0;
    // Cleared before the rebuild, since rebuildRows keeps the dragged destination listed whatever
    // its amount.
    dragDestination = -1;
    dragColumn = noColumn;
    if (dragging && source >= 0)
    {
        // A route dragged to 0 leaves the list now.
        rebuildRows();
        repaint();
    }
}

void ModulationAssignmentPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const auto cell = cellAt (e.getPosition()); cell.row >= 0)
    {
        // The second press of the double-click has already begun a drag. Ending it here keeps a
        // small movement from overwriting the default, and lets a route whose amount is reset to 0
        // leave the list at once.
        dragDestination = -1;
        setCell (cell.row, cell.column, columnDefaults[(size_t) cell.column]);
        rebuildRows();
        repaint();
    }
}

// Moves one row per wheel event, whatever the size of the delta, and does nothing when all rows
// fit.
void ModulationAssignmentPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! panelBounds().contains (e.getPosition()) || wheel.deltaY == 0.0f || scrollTrackBounds().isEmpty())
        return;
    const int before = rowScroll;
    setRowScroll (rowScroll + (wheel.deltaY < 0.0f ? 1 : -1));
    if (rowScroll != before)
        repaint();
}

// Takes Escape only without modifiers; false for other keys lets them travel on to the parent
// components.
bool ModulationAssignmentPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        dismiss();
        return true;
    }
    return false;
}

//==============================================================================
juce::PopupMenu ModulationAssignmentPanel::destinationMenu() const
{
    juce::PopupMenu menu;
    for (int group = 0; group < (int) destinationGroups.size(); ++group)
    {
        juce::PopupMenu sub;
        // Walking all destinations once per group keeps them in index order within each submenu.
        // Refused routes are left out entirely, and a group with nothing left gets no submenu.
        for (int d = 0; d < modulationDestinationCount; ++d)
        {
            const juce::String id { modulationDestinations[d] };
            if (groupOf (id) != group || (source >= 0 && isRefusedRoute (source, d)))
                continue;
            // Reads the live matrix instead of the rows, which may be a tick old. A relaxed load
            // is enough because a single value is read and nothing else depends on its order.
            const bool routed = source >= 0 && std::abs (processor.matrix.cell (source, d).amount.load (std::memory_order_relaxed)) >= assignmentNoRoute;
            // Ids start at 1 because PopupMenu reports 0 for a dismissed menu. Existing routes
            // stay visible but disabled, so choosing one cannot reset its amount to 0.25.
            sub.addItem (d + 1, readableParameterName (id), ! routed);
        }
        if (sub.getNumItems() > 0)
            menu.addSubMenu (juce::String (destinationGroups[(size_t) group]).toUpperCase(), sub);
    }
    return menu;
}

void ModulationAssignmentPanel::offerDestinations()
{
    // The source is captured now, since the panel may be switched or dismissed before the result
    // arrives.
    const int sourceAtOpen = source;
    auto onResult = guardedMenuResult (*this, [this, sourceAtOpen] (int result) { chooseDestination (sourceAtOpen, result); });
    if (showMenu != nullptr)
        showMenu (destinationMenu(), std::move (onResult));
    else
        showMenuAtMouse (destinationMenu(), *this, std::move (onResult));
}

void ModulationAssignmentPanel::chooseDestination (int sourceAtOpen, int result)
{
    // Nothing when the menu was dismissed, or the panel has moved on meanwhile.
    if (result < 1 || result > modulationDestinationCount || sourceAtOpen != source || source < 0)
        return;
    // Result 5 means destination 4. The starting amount is well above the route threshold, so the
    // rebuild lists the new row, in destination order and not at the end. The scroll position does
    // not follow it.
    processor.matrix.setRouteAmount (sourceId, modulationDestinations[result - 1], 0.25f);
    rebuildRows();
    repaint();
}

void ModulationAssignmentPanel::timerCallback()
{
    if (! isShowing())
        return;
    // The copy allows a field-by-field comparison after the rebuild, so an unchanged list costs no
    // repaint. Polarity is compared separately because it is not part of a row.
    const auto before = rows;
    rebuildRows();
    const auto* polarity = polarityParameter();
    const bool bipolar = polarity != nullptr && polarity->getValue() > 0.5f;
    const bool polarityMoved = bipolar != shownBipolar;
    shownBipolar = bipolar;
    if (rows != before || polarityMoved)
        repaint();
}
} // namespace brevalon
