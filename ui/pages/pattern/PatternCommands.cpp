// The pattern page's commands on notes and lanes: the process-wide clipboard,
// copy, cut, paste and duplicate, quantize and legato, the generators, the
// lane commands, and the note and lane menus that offer them.

#include "ui/pages/pattern/PatternPage.h"

#include "ui/shared/MenuAtMouse.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
// The static lives as long as the process and is shared by every page in it, so what one plugin
// window copies another can paste. Notes and lane are separate contents: copying one leaves the
// other in place.
PatternClipboard& patternClipboard()
{
    static PatternClipboard clipboard;
    return clipboard;
}

// The area test matters when the lane strip is laid out with no size: the focus may still name the
// lane, but the edit keys then act on the notes.
bool PatternPage::hasLaneFocus() const
{
    return editFocus == regionLane && laneArea.getWidth() > 0 && laneArea.getHeight() > 0;
}

// With nothing selected the old clipboard is kept. Otherwise starts are stored relative to the
// earliest selected note: notes at 5040 (length 1260) and 7560 (length 2520) become 0 and 2520,
// with a span of 5040 from the first start to the latest end.
void PatternPage::copy()
{
    if (hasLaneFocus())
    {
        copyLane();
        return;
    }
    if (! hasSelection())
        return;
    auto& clipboard = patternClipboard();
    clipboard.notes.clear();
    int a = SequencerPattern::spanTicks, b = 0;
    for (size_t i = 0; i < pattern.notes.size(); ++i)
        if (isSelected ((int) i))
        {
            clipboard.notes.push_back (pattern.notes[i]);
            a = std::min (a, pattern.notes[i].start);
            b = std::max (b, pattern.notes[i].start + pattern.notes[i].len);
        }
    for (auto& n : clipboard.notes)
        n.start -= a;
    clipboard.span = b - a;
}

// The copy has to come first, as it reads the lane or the selection that the next step removes.
// Both branches test the same focus as copy(), so what is removed is what was copied.
void PatternPage::cut()
{
    copy();
    if (hasLaneFocus())
    {
        currentLanePoints().clear();
        pushPattern();
        repaint();
        return;
    }
    if (hasSelection())
        deleteSelected();
}

// The origin comes from the first of three that applies: the pointer inside the note grid, the
// grid step after the selection, or the left edge of the view. Pasted notes are added to the
// pattern without replacing those already there.
void PatternPage::paste()
{
    if (hasLaneFocus())
    {
        pasteLane();
        return;
    }
    const auto& clipboard = patternClipboard();
    if (clipboard.notes.empty())
        return;
    const int snap = snapTicks();
    double origin = 0.0;
    const auto grid = noteGridArea.toFloat();
    if (grid.contains (hoverPoint) && hoverPoint.x < grid.getRight() && hoverPoint.y < grid.getBottom())
    {
        const double t = tickAtX (hoverPoint.x);
        // With a snap of 1260 a pointer at tick 3000 pastes at 2520; with snapping off it pastes
        // at 3000. The lower limit covers a tick just left of zero.
        origin = std::max (0.0, snapOn ? snapFloor (t) : std::round (t));
    }
    else if (hasSelection())
    {
        int earliest = SequencerPattern::spanTicks;
        for (size_t i = 0; i < pattern.notes.size(); ++i)
            if (isSelected ((int) i))
                earliest = std::min (earliest, pattern.notes[i].start);
        // The clipboard's span is rounded up to whole snap steps: a span of 3000 with a snap of
        // 1260 takes 3 steps, so the paste starts 3780 after the earliest selected note. This is
        // measured from the selection's start and not from its end.
        origin = earliest + (double) snap * std::ceil ((double) clipboard.span / snap);
    }
    else
    {
        // The view's start is moved down to a grid line even when snapping is off. The small
        // addend keeps a start already on a line from dropping a whole step through rounding.
        origin = std::max (0.0, std::floor (viewStartTick / snap + 1.0e-9) * snap);
    }
    const int before = (int) pattern.notes.size();
    for (const auto& n : clipboard.notes)
    {
        const double start = origin + n.start;
        // The note count is tested again for each note, since it grows in this loop. Notes that
        // start inside the span keep their full length, even if they end beyond it.
        if (start >= SequencerPattern::spanTicks || (int) pattern.notes.size() >= SequencerPattern::maxNotes)
            continue;
        pattern.notes.push_back ({ (int) start, n.len, n.pitch, n.level });
    }
    // The index of the first new note holds only while the new notes sit at the end, so the
    // selection must be made before sorting moves them.
    selectAppended (before);
    sortNotes();
    pushPattern();
    repaint();
}

// Works on the selection directly and leaves the clipboard alone, so a later paste still gives
// what was last copied. Lane focus plays no part here.
void PatternPage::duplicate()
{
    if (! hasSelection())
        return;
    int a = SequencerPattern::spanTicks, b = 0;
    for (size_t i = 0; i < pattern.notes.size(); ++i)
        if (isSelected ((int) i))
        {
            a = std::min (a, pattern.notes[i].start);
            b = std::max (b, pattern.notes[i].start + pattern.notes[i].len);
        }
    const int snap = snapTicks();
    // A whole number of snap steps keeps each copy at the same place within the grid as its
    // original. A selection 3000 long with a snap of 1260 moves by 3780, so the copies begin at or
    // after its end.
    const int offset = snap * (int) std::ceil ((double) (b - a) / snap);
    const int before = (int) pattern.notes.size();
    // Copies the processor would drop (past the span, past the note limit, which
    // would also cost originals later in time) are not made.
    for (int i = 0; i < before; ++i)
        if (isSelected (i))
        {
            // The reference is taken anew in each pass because push_back may move the vector's
            // storage. The new note's values are read before the vector grows, and the reference
            // is not used after that.
            const auto& n = pattern.notes[(size_t) i];
            if (n.start + offset >= SequencerPattern::spanTicks || (int) pattern.notes.size() >= SequencerPattern::maxNotes)
                continue;
            pattern.notes.push_back ({ n.start + offset, n.len, n.pitch, n.level });
        }
    selectAppended (before);
    sortNotes();
    pushPattern();
    repaint();
}

// Moves starts only; lengths stay. With a snap of 1260, a start of 1900 goes to 2520, and one
// exactly halfway, such as 630, goes up to 1260.
void PatternPage::quantize()
{
    const int snap = snapTicks();
    // The last grid line that still lies inside the span the processor keeps.
    const int lastLine = ((SequencerPattern::spanTicks - 1) / snap) * snap;
    for (size_t i = 0; i < pattern.notes.size(); ++i)
        if (isTarget ((int) i))
        {
            auto& n = pattern.notes[i];
            // Near the end, rounding up could put a start at the span itself, where it would no
            // longer lie inside, so the last line is the limit.
            n.start = std::min (lastLine, (int) std::max (0.0, std::round ((double) n.start / snap) * snap));
        }
    sortNotes();
    pushPattern();
    repaint();
}

// Stretches or shortens each target to the next later start among all notes, whether targets or
// not, or to the pattern's end. Starts do not change, so no sort is needed.
void PatternPage::legato()
{
    const int snap = snapTicks();
    const int length = (int) patternLengthTicks();
    for (size_t i = 0; i < pattern.notes.size(); ++i)
        if (isTarget ((int) i))
        {
            auto& n = pattern.notes[i];
            int end = length;
            for (const auto& q : pattern.notes)
                if (q.start > n.start && q.start < end)
                    end = q.start;
            // The minimum of one snap step also covers a note that starts at or past the pattern's
            // end, where the difference is zero or negative.
            n.len = std::max (snap, end - n.start);
        }
    pushPattern();
    repaint();
}

// Replaces all notes of the pattern, including those past its present length, and leaves the lanes
// alone. A kind without a case, such as the 8 that the menu's "Clear" sends, leaves the new list
// empty and so clears the notes.
void PatternPage::generate (int kind)
{
    const int rows = noteGridArea.getHeight() / rowHeight();
    // The root is the multiple of 12 nearest the middle visible row, so the result appears in view
    // where the limits allow. With topPitch 71 and 24 rows, the middle is 59, and 59 / 12 = 4.92
    // rounds to 5, giving 60.
    const int root = juce::jlimit (24, 60, 12 * (int) std::round ((double) (topPitch - std::max (rows, 1) / 2) / 12.0));
    const int length = (int) patternLengthTicks();
    const int steps = (int) (patternLengthTicks() / 1260.0);
    std::vector<PatternNote> notes;
    switch (kind)
    {
        case 1:
        case 2:
        case 3:
        case 4:
        {
            static constexpr int pulses[] { 3, 5, 5, 7 }, cycles[] { 8, 8, 16, 16 };
            const int k = pulses[kind - 1], n = cycles[kind - 1];
            bool pulseInCycle = false;
            for (int i = 0; i < steps; ++i)
            {
                const int p = i % n;
                if (p == 0)
                    pulseInCycle = false;
                // Spreads k pulses over n steps as evenly as whole steps allow. For 3 in 8, k * p
                // modulo 8 runs 0, 3, 6, 1, 4, 7, 2, 5, and the values below 3 fall at steps 0, 3
                // and 6. Step 0 of a cycle is a pulse in each case and takes the full level.
                if ((k * p) % n < k)
                {
                    notes.push_back ({ i * 1260, 1260, root, pulseInCycle ? 0.8f : 1.0f });
                    pulseInCycle = true;
                }
            }
            break;
        }
        case 5:
        {
            static constexpr int scale[] { 0, 3, 5, 7, 10 };
            juce::Random random;
            for (int b = 0; b < steps; ++b)
            {
                // About 45 in 100 of the steps tried get a note; the others stay silent.
                if (random.nextFloat() > 0.45f)
                    continue;
                const int len = (random.nextInt (2) + 1) * 1260;
                int pitch = root + scale[random.nextInt (5)];
                pitch += 12 * random.nextInt (2);
                const float level = 0.5f + 0.5f * random.nextFloat();
                notes.push_back ({ b * 1260, len, pitch, level });
                // A note of two steps uses up the next step too, so the generated notes do not
                // overlap.
                if (len == 2520)
                    ++b;
            }
            break;
        }
        case 6:
        case 7:
        {
            const int step = kind == 6 ? 2520 : 1260;
            for (int t = 0; t < length; t += step)
                notes.push_back ({ t, step, root, 0.8f });
            break;
        }
        default: break;
    }
    pattern.notes = std::move (notes);
    // The old selection refers to indices of the replaced list, so it cannot be kept.
    deselectAll();
    pushPattern();
    repaint();
}

void PatternPage::copyLane()
{
    auto& clipboard = patternClipboard();
    clipboard.lane = currentLanePoints();
    // A flag of its own is needed because an empty lane is a valid copy: pasting it clears the
    // target, which an emptiness test could not tell from having nothing to paste.
    clipboard.hasLane = true;
}

void PatternPage::pasteLane()
{
    const auto& clipboard = patternClipboard();
    if (! clipboard.hasLane)
        return;
    currentLanePoints() = clipboard.lane;
    pushPattern();
    repaint();
}

// Returns true for the four letters even when the command finds nothing to do, so the key counts
// as handled.
bool PatternPage::clipboardKey (char key)
{
    switch (key)
    {
        case 'c': copy(); return true;
        case 'x': cut(); return true;
        case 'v': paste(); return true;
        case 'd': duplicate(); return true;
        default: return false;
    }
}

//==============================================================================
juce::PopupMenu PatternPage::noteMenu() const
{
    const bool selected = hasSelection();
    juce::PopupMenu menu;
    menu.addItem (1, "Select all");
    menu.addItem (6, "Copy", selected);
    menu.addItem (7, "Cut", selected);
    menu.addItem (8, "Paste", ! patternClipboard().notes.empty());
    menu.addItem (2, "Duplicate", selected);
    menu.addItem (3, "Quantize");
    menu.addItem (4, "Legato");
    menu.addItem (5, "Delete", selected);
    menu.addSeparator();
    juce::PopupMenu generators;
    const char* const names[] { "Euclid 3/8", "Euclid 5/8", "Euclid 5/16", "Euclid 7/16", "Random", "Fill 1/8", "Fill 1/16" };
    for (int i = 0; i < 7; ++i)
        generators.addItem (101 + i, names[i]);
    menu.addSubMenu ("Generate", generators);
    menu.addItem (108, "Clear");
    return menu;
}

void PatternPage::runNoteMenuResult (int result)
{
    switch (result)
    {
        case 1:
            // The selection is not part of the pattern, so it is repainted but not pushed.
            selection.assign (pattern.notes.size(), 1);
            repaint();
            break;
        case 6:
        case 7:
        case 8:
            // copy() and paste() choose between lane and notes by focus, so the note menu sets it
            // first; otherwise a focused lane would be copied or overwritten.
            editFocus = regionNotes;
            if (result == 8)
            {
                paste();
                break;
            }
            copy();
            if (result == 7 && hasSelection())
                deleteSelected();
            break;
        case 2: duplicate(); break;
        case 3: quantize(); break;
        case 4: legato(); break;
        case 5: deleteSelected(); break;
        default:
            if (result >= 101 && result <= 108)
                generate (result - 100);
            break;
    }
}

std::function<void (int)> PatternPage::noteMenuHandler()
{
    // The result can arrive after the page is gone, and the SafePointer is then null. A result of
    // 0 means the menu was dismissed.
    return [page = juce::Component::SafePointer<PatternPage> (this)] (int result)
    {
        if (page != nullptr && result != 0)
            page->runNoteMenuResult (result);
    };
}

void PatternPage::showNoteMenu()
{
    showMenuAtMouse (noteMenu(), *this, noteMenuHandler());
}

// A negative segment means that none lies at the pressed position, so the items that change a
// segment are disabled. Items 1 to 3 must stay in the order of the shape values 0 to 2, since the
// handler subtracts one.
juce::PopupMenu PatternPage::laneMenu (int segment) const
{
    const bool onSegment = segment >= 0;
    juce::PopupMenu menu;
    menu.addItem (1, "Curve", onSegment);
    menu.addItem (2, "Hold", onSegment);
    menu.addItem (3, "Line", onSegment);
    menu.addItem (4, "Straighten", onSegment);
    menu.addSeparator();
    menu.addItem (6, "Copy lane", ! pattern.lanes[(size_t) currentLane()].empty());
    menu.addItem (7, "Paste lane", patternClipboard().hasLane);
    menu.addItem (5, "Clear");
    return menu;
}

void PatternPage::runLaneMenuResult (int lane, int segment, int result)
{
    auto& points = pattern.lanes[(size_t) juce::jlimit (0, SequencerPattern::laneCount - 1, lane)];
    // The segment is checked again because the lane's points may have changed while the menu was
    // open.
    const bool valid = segment >= 0 && segment < (int) points.size();
    switch (result)
    {
        case 1:
        case 2:
        case 3:
            if (valid)
                points[(size_t) segment].shape = result - 1;
            break;
        case 4:
            if (valid)
                points[(size_t) segment].tension = 0.0f;
            break;
        case 5: points.clear(); break;
        case 6:
        {
            auto& clipboard = patternClipboard();
            clipboard.lane = points;
            clipboard.hasLane = true;
            // Copying changes nothing in the pattern, so it leaves before the push and repaint
            // below.
            return;
        }
        case 7:
            if (patternClipboard().hasLane)
            {
                points = patternClipboard().lane;
                pushPattern();
                repaint();
            }
            return;
        default: return;
    }
    pushPattern();
    repaint();
}

std::function<void (int)> PatternPage::laneMenuHandler (int lane, int segment)
{
    // The lane and segment the menu was built for, whichever lane shows when
    // the result arrives.
    return [page = juce::Component::SafePointer<PatternPage> (this), lane, segment] (int result)
    {
        if (page != nullptr && result != 0)
            page->runLaneMenuResult (lane, segment, result);
    };
}

void PatternPage::showLaneMenu()
{
    // Uses the tick where the press began, not where the pointer is by now, so the menu acts on
    // the segment that was pressed.
    const int segment = laneSegmentAt (gesture.downTick);
    showMenuAtMouse (laneMenu (segment), *this, laneMenuHandler (currentLane(), segment));
}
} // namespace brevalon
