// The pattern page's input and its note gestures: presses, drags and releases
// routed to the tools, the rail, the lanes or the notes; selecting, drawing,
// moving, copying, resizing, levelling and deleting notes; dragging the pattern
// end; hover, keys and the audition of edited notes.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/DragHandCursor.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace brevalon
{
namespace
{
    // Orders notes by start tick, then by pitch, so a chord runs from its lowest note upward.
    // Notes equal in both count as equivalent, and the stable sort in sortNotes keeps those in
    // their old order.
    bool noteOrderLess (const PatternNote& a, const PatternNote& b)
    {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    }

    // Turns a level of 0 to 1 into the 0 to 127 number shown while levels are edited. nearbyint
    // rounds by the current rounding mode, by default to nearest with halves going to even: 0.8
    // gives 101.6 and reads 102, 0.5 gives 63.5 and reads 64.
    int levelReadout (float level)
    {
        return (int) std::nearbyint (level * 127.0f);
    }

    // Left and top edges count as inside, right and bottom edges do not, so a point on a shared
    // border belongs to one area and an empty rectangle contains nothing.
    bool containsPoint (const juce::Rectangle<int>& r, juce::Point<float> p)
    {
        return (float) r.getX() <= p.x && p.x < (float) r.getRight() && (float) r.getY() <= p.y && p.y < (float) r.getBottom();
    }
} // namespace

//==============================================================================
juce::Rectangle<float> PatternPage::noteRect (const PatternNote& note) const
{
    // The box is one pixel shorter than the note's length, which leaves a gap between notes that
    // touch, and one pixel is trimmed at the top and bottom of the row. The minimum width of 3
    // keeps very short notes visible when zoomed out.
    return { xOfTick (note.start), yOfPitch (note.pitch) + 1.0f,
             std::max (3.0f, (float) note.len * pixelsPerTick() - 1.0f), (float) rowHeight() - 2.0f };
}

// Returns the index of the note under the point, or -1. The search runs from the back, so where
// notes overlap the one later in the vector wins.
int PatternPage::noteAt (juce::Point<float> p) const
{
    for (int i = (int) pattern.notes.size() - 1; i >= 0; --i)
    {
        const auto box = noteRect (pattern.notes[(size_t) i]);
        // Undoes the vertical trim of noteRect, so the full row height answers to the mouse and
        // there is no dead pixel line between two rows.
        const float x0 = box.getX(), y0 = box.getY() - 1.0f;
        const float x1 = x0 + std::max (box.getWidth(), 0.0f), y1 = y0 + std::max (box.getHeight() + 2.0f, 0.0f);
        if (x0 <= p.x && p.x < x1 && y0 <= p.y && p.y < y1)
            return i;
    }
    return -1;
}

// The last 5 pixels of a note resize it, but only when its box is wider than 9 pixels; a narrower
// note could otherwise hardly be grabbed for moving. There is no test of the right edge or of y,
// so the index should come from noteAt for the same point. An index of -1 gives false.
bool PatternPage::isOnResizeHandle (int index, float x) const
{
    if (index < 0 || index >= (int) pattern.notes.size())
        return false;
    const auto box = noteRect (pattern.notes[(size_t) index]);
    return box.getWidth() > 9.0f && x >= box.getRight() - 5.0f;
}

// The flags run parallel to pattern.notes but may be shorter for a while after notes were added.
// An index past their end, or -1, counts as not selected.
bool PatternPage::isSelected (int index) const
{
    return index >= 0 && index < (int) selection.size() && selection[(size_t) index] != 0;
}

// Clearing first also brings the flags to the current note count, so a note that was just appended
// can be selected by its index. An index out of range leaves nothing selected.
void PatternPage::selectOnly (int index)
{
    deselectAll();
    if (index >= 0 && index < (int) selection.size())
        selection[(size_t) index] = 1;
}

void PatternPage::deselectAll()
{
    selection.assign (pattern.notes.size(), 0);
}

// Selects the notes from oldCount to the end and clears the rest. With 5 notes before and 7 now,
// the flags of notes 5 and 6 are set.
void PatternPage::selectAppended (int oldCount)
{
    selection.assign (pattern.notes.size(), 0);
    for (size_t i = (size_t) std::max (0, oldCount); i < selection.size(); ++i)
        selection[i] = 1;
}

bool PatternPage::hasSelection() const
{
    return std::any_of (selection.begin(), selection.end(), [] (char c) { return c != 0; });
}

// Level edits apply to the selection, or to every note when nothing is selected.
bool PatternPage::isTarget (int index) const
{
    return ! hasSelection() || isSelected (index);
}

// Rebuilds the list from the unselected notes and hands it to the processor at once. The flags are
// reset after the list is replaced, because deselectAll sizes them by the notes that remain.
void PatternPage::deleteSelected()
{
    std::vector<PatternNote> kept;
    for (size_t i = 0; i < pattern.notes.size(); ++i)
        if (! isSelected ((int) i))
            kept.push_back (pattern.notes[i]);
    pattern.notes = std::move (kept);
    deselectAll();
    pushPattern();
    repaint();
}

// Sorts indices instead of the notes themselves, so that each selection flag can be moved along
// with its note. Note indices taken before the call are stale afterwards, which is why the drag
// modes sort only on release.
void PatternPage::sortNotes()
{
    // The flags are read by note index below, so they must first be as long as the note list.
    selection.resize (pattern.notes.size(), 0);
    std::vector<size_t> order (pattern.notes.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::stable_sort (order.begin(), order.end(),
                      [this] (size_t a, size_t b) { return noteOrderLess (pattern.notes[a], pattern.notes[b]); });
    std::vector<PatternNote> notes;
    std::vector<char> marks;
    notes.reserve (order.size());
    marks.reserve (order.size());
    for (auto i : order)
    {
        notes.push_back (pattern.notes[i]);
        marks.push_back (selection[i]);
    }
    pattern.notes = std::move (notes);
    selection = std::move (marks);
}

// Plays an edited note for about its own length at the current tempo, and remembers its pitch so
// that a move can tell when the pitch has changed.
void PatternPage::auditionNote (const PatternNote& note)
{
    double bpm = processor.currentTempo();
    // Written as a negated comparison so that a tempo that is not a number also ends up at 20, as
    // does zero, which would otherwise be divided by.
    if (! (bpm >= 20.0))
        bpm = 20.0;
    // 5040 ticks last one beat here: a note of 2520 ticks at 120 bpm sounds for 0.5 * 60000 / 120
    // = 250 ms. The limits keep short notes audible and long ones from ringing on past 1.2
    // seconds.
    const auto ms = juce::jlimit (80, 1200, (int) std::round ((double) note.len / 5040.0 * 60000.0 / bpm));
    processor.notePlayers.audition.requestAuditionNote (juce::jlimit (0, 127, note.pitch), std::max (note.level, 0.15f), ms);
    lastAuditionPitch = note.pitch;
}

// Sets a length parameter from a tick position and shows the result in bars. The length is stored
// as a fraction of the longest pattern, so half of maxPatternTicks becomes 0.5, and it does not
// fall below 630 ticks.
void PatternPage::dragLengthTo (juce::RangedAudioParameter* parameter, const juce::String& id, double t, bool free)
{
    const int span = maxPatternTicks();
    const double length = juce::jlimit (630.0, (double) span, free ? std::round (t) : snapRound (t));
    const float normalised = (float) (length / span);
    // A drag sends many events that snap to the same length; only a changed value is passed on to
    // the parameter.
    if (parameter != nullptr && parameter->getValue() != normalised)
        setParameter (id, normalised);
    dragReadout = juce::String (length / timing::ticksPerBar (signatureIndex()), 2) + " BARS";
}

// Drag steps compute from this copy and not from the previous step. Rounding therefore does not
// add up, and notes held at a limit regain their old spacing when the pointer comes back.
void PatternPage::takeSnapshot()
{
    gesture.snapshot = pattern;
    gesture.selectionSnapshot = selection;
}

//==============================================================================
void PatternPage::mouseDown (const juce::MouseEvent& e)
{
    // Tools are tested first, then the rail, and both return without starting a note gesture. Of
    // the remaining areas, only those with a gesture of their own go on to fill in the gesture
    // record.
    const auto p = e.position;
    clearHoveredLaneSource();

    if (const int t = toolAt (e.getPosition()); t >= 0)
    {
        const auto tool = tools[(size_t) t];
        if (tool.command == cmdRoute)
            armRouteDrag (p);
        else
            runTool (tool.command, tool.value);
        return;
    }

    const int region = regionAt (p);
    if (region == regionRail)
    {
        pressRail (e);
        return;
    }
    if (region == regionNone || region == regionHeader || region == regionSidePanel || region == regionLaneHeader
        || region == regionList)
        return;

    editFocus = region == regionLane ? regionLane : regionNotes;
    // Starting from an empty record drops the moved and held flags, the note index and the
    // snapshot of the previous press.
    gesture = {};
    gesture.region = region;
    gesture.rightButton = e.mods.isRightButtonDown();
    gesture.downPosition = p;
    gesture.downTime = clockMs();
    gesture.shift = e.mods.isShiftDown();
    gesture.alt = e.mods.isAltDown();
    // The press is kept in ticks as well as pixels, since moves and resizes are measured as tick
    // differences from it.
    gesture.downTick = tickAtX (p.x);
    gesture.lastX = p.x;
    gesture.downViewStartTick = viewStartTick;
    gesture.downTopPitch = topPitch;
    // Pending means undecided: moving more than 3 pixels turns the press into a drag, longPress
    // may claim it, and a release without either makes it a click.
    gesture.mode = GestureMode::Pending;

    switch (region)
    {
        case regionRuler:
            // Within 6 pixels of the pattern end the press grabs it. The update runs at once, so
            // the end goes to the pointer, snapped or not, even if the mouse never moves.
            if (std::abs (p.x - xOfTick (patternLengthTicks())) <= 6.0f)
            {
                gesture.mode = GestureMode::DragPatternLength;
                updateGesture (p, e.mods);
            }
            else
            {
                gesture.mode = GestureMode::None;
            }
            break;
        case regionKeyboard:
        {
            // A key selects all notes of its pitch, and shift adds them to the present selection.
            // The key sounds only from 24 to 84, the range in which this page places notes. Mode
            // None makes the following drag and release do nothing.
            const int pitch = pitchAtY (p.y);
            if (! gesture.shift)
                deselectAll();
            selection.resize (pattern.notes.size(), 0);
            for (size_t i = 0; i < pattern.notes.size(); ++i)
                if (pattern.notes[i].pitch == pitch)
                    selection[i] = 1;
            if (! gesture.rightButton && pitch >= 24 && pitch <= 84)
                auditionNote ({ 0, 2520, pitch, 0.8f });
            gesture.mode = GestureMode::None;
            repaint();
            break;
        }
        case regionNotes:
            if (isShowing())
                grabKeyboardFocus();
            gesture.downPitch = pitchAtY (p.y);
            gesture.noteIndex = noteAt (p);
            // A resize is decided at the press and skips the pending stage. Pressing the handle of
            // an unselected note selects that note alone; a selected one takes the whole selection
            // along. The selection must be settled before the snapshot, which copies it.
            if (! gesture.rightButton && isOnResizeHandle (gesture.noteIndex, p.x))
            {
                if (! isSelected (gesture.noteIndex))
                    selectOnly (gesture.noteIndex);
                gesture.mode = GestureMode::ResizeNotes;
            }
            takeSnapshot();
            break;
        case regionLevels:
            takeSnapshot();
            // The left button paints levels freely and the right one draws a straight line. The
            // immediate update lets a plain click set a level.
            gesture.mode = gesture.rightButton ? GestureMode::LevelLine : GestureMode::PaintLevels;
            updateGesture (p, e.mods);
            break;
        case regionLane: pressLane (e); break;
        case regionOverview:
            gesture.mode = GestureMode::ScrollOverview;
            // A press outside the window first jumps there. The view start is then read again,
            // because the drag is measured from it and would otherwise spring back to the place
            // before the jump.
            if (const auto window = overviewWindow(); p.x < window.getX() || p.x >= window.getRight())
                centreOverviewOn (p.x);
            gesture.downViewStartTick = viewStartTick;
            break;
        case regionPitchBar: gesture.mode = GestureMode::ScrollPitch; break;
        default: gesture.mode = GestureMode::None; break;
    }
}

void PatternPage::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began on a rail source has no note gesture behind it, so it is handled before
    // the gesture's mode is looked at.
    if (sourceDragLane >= 0)
    {
        dragSource (e);
        return;
    }
    if (gesture.mode == GestureMode::None)
        return;

    const auto p = e.position;
    // The 3 pixel threshold keeps a shaky click from becoming a drag. Once passed it stays passed,
    // even if the pointer returns to where it started.
    if (! gesture.moved && p.getDistanceFrom (gesture.downPosition) > 3.0f)
    {
        gesture.moved = true;
        if (gesture.mode == GestureMode::Pending)
        {
            if (gesture.region == regionNotes && gesture.rightButton)
            {
                gesture.mode = GestureMode::BandSelect;
            }
            else if (gesture.region == regionNotes && gesture.noteIndex < 0)
            {
                // Shift reverses the snap setting: with snap on, holding shift places freely; with
                // snap off, not holding it does.
                const bool free = gesture.shift == snapOn;
                const double start = free ? std::round (gesture.downTick) : snapFloor (gesture.downTick);
                pattern.notes.push_back ({ (int) std::max (0.0, start), snapTicks(), juce::jlimit (24, 84, gesture.downPitch), 0.8f });
                // Pads or trims the flags to the count before the new note, so that the flag
                // pushed next belongs to it.
                selection.resize (pattern.notes.size() - 1, 0);
                selection.push_back (0);
                gesture.noteIndex = (int) pattern.notes.size() - 1;
                selectOnly (gesture.noteIndex);
                // Taken after the new note is added and selected, so the snapshot's indices match
                // the live list.
                takeSnapshot();
                gesture.mode = GestureMode::DrawNote;
                auditionNote (pattern.notes.back());
            }
            else if (gesture.region == regionNotes)
            {
                // Dragging a note outside the selection moves that note alone; dragging a selected
                // one moves the whole selection.
                if (! isSelected (gesture.noteIndex))
                    selectOnly (gesture.noteIndex);
                if (gesture.alt)
                {
                    // The count is fixed before copying because the list grows inside the loop.
                    // The selection then passes to the copies, so the originals stay in place and
                    // the copies follow the pointer: with notes 1 and 3 of 5 selected, the copies
                    // are 5 and 6.
                    const int oldCount = (int) pattern.notes.size();
                    for (int i = 0; i < oldCount; ++i)
                        if (isSelected (i))
                            pattern.notes.push_back (pattern.notes[(size_t) i]);
                    selectAppended (oldCount);
                }
                // Must follow the copying: the move skips notes that are not in the snapshot, so
                // copies made later would not move.
                takeSnapshot();
                // Starting from the pressed note's own pitch keeps a purely sideways move silent.
                lastAuditionPitch = pattern.notes[(size_t) gesture.noteIndex].pitch;
                gesture.mode = GestureMode::MoveNotes;
            }
            else if (gesture.region == regionLane)
            {
                startLaneDrag (e);
            }
        }
    }
    // Modes chosen at the press, such as resizing or painting, follow the mouse from the first
    // pixel; a pending press waits for the threshold.
    if (gesture.moved || gesture.mode != GestureMode::Pending)
        updateGesture (p, e.mods);
}

void PatternPage::updateGesture (juce::Point<float> p, const juce::ModifierKeys& mods)
{
    // Each step starts without a readout, and the modes that show one set it again. The snap
    // choice is read from the current modifiers, so shift can be pressed or let go in the middle
    // of a drag.
    dragReadout.clear();
    const bool free = mods.isShiftDown() == snapOn;
    const int snap = snapTicks();
    const auto snapOrRound = [&] (double t) { return free ? std::round (t) : snapRound (t); };
    const double tick = tickAtX (p.x);
    const auto& snapshot = gesture.snapshot.notes;
    auto& notes = pattern.notes;
    // Only notes that were there at the snapshot can be edited from it; the index check prevents
    // reading past its end.
    const auto selected = [this, &snapshot] (size_t i) { return i < snapshot.size() && isSelected ((int) i); };
    const auto showReadout = [this, p] (const juce::String& text)
    {
        dragReadout = text;
        dragReadoutPosition = p;
    };

    switch (gesture.mode)
    {
        case GestureMode::DrawNote:
            if (gesture.noteIndex >= 0 && gesture.noteIndex < (int) notes.size())
            {
                auto& note = notes[(size_t) gesture.noteIndex];
                // The end goes up to the next grid line, so the cell under the pointer is filled.
                // With a snap of 1260 and a start of 2520, a pointer at 4000 gives an end of 5040
                // and a length of 2520. Dragging left of the start leaves one snap step, or 157
                // ticks when free.
                const double end = free ? std::round (tick) : std::ceil (tick / snap) * snap;
                note.len = (int) std::max ((double) (free ? 157 : snap), end - note.start);
                // Kept for clickNotes, which gives a note placed by a single click the length last
                // drawn or resized.
                lastNoteLength = note.len;
                patternDirty = true;
            }
            break;
        case GestureMode::MoveNotes:
        {
            // The distance is snapped, not the resulting start, so notes off the grid keep their
            // offset: a distance of 1260 takes a note from 100 to 1360.
            const int dt = (int) snapOrRound (tick - gesture.downTick);
            const int dp = pitchAtY (p.y) - gesture.downPitch;
            const int lastStart = maxPatternTicks() - 1;
            for (size_t i = 0; i < notes.size(); ++i)
                if (selected (i))
                {
                    const auto& from = snapshot[i];
                    // Each note is limited on its own, so one at the edge waits while the others
                    // move on: with dp at 7, pitch 80 stops at 84 while pitch 60 reaches 67.
                    notes[i] = { juce::jlimit (0, lastStart, from.start + dt), from.len, juce::jlimit (24, 84, from.pitch + dp),
                                 from.level };
                }
            if (gesture.noteIndex >= 0 && gesture.noteIndex < (int) snapshot.size())
            {
                // The pitch is worked out from the snapshot of the pressed note, which also serves
                // when its copy is the one moving. auditionNote stores the pitch, so holding the
                // pointer within a row does not repeat the sound.
                auto pressed = snapshot[(size_t) gesture.noteIndex];
                pressed.pitch = juce::jlimit (24, 84, pressed.pitch + dp);
                if (pressed.pitch != lastAuditionPitch)
                    auditionNote (pressed);
            }
            patternDirty = true;
            break;
        }
        case GestureMode::ResizeNotes:
        {
            // Every selected note changes by the same number of ticks, so different lengths stay
            // different until they meet the minimum: at a snap of 1260, a note of 2520 shortened
            // by 2520 ends at 1260.
            const int dl = (int) snapOrRound (tick - gesture.downTick);
            for (size_t i = 0; i < notes.size(); ++i)
                if (selected (i))
                    notes[i].len = std::max (free ? 157 : snap, snapshot[i].len + dl);
            if (gesture.noteIndex >= 0 && gesture.noteIndex < (int) notes.size())
                lastNoteLength = notes[(size_t) gesture.noteIndex].len;
            patternDirty = true;
            break;
        }
        case GestureMode::DragLevels:
        {
            // 150 pixels cover the whole level range, so 30 pixels upward add 0.2. Differences
            // between selected notes remain unless 0 or 1 cuts them off.
            const float dv = (gesture.downPosition.y - p.y) / 150.0f;
            for (size_t i = 0; i < notes.size(); ++i)
                if (selected (i))
                    notes[i].level = juce::jlimit (0.0f, 1.0f, snapshot[i].level + dv);
            if (gesture.noteIndex >= 0 && gesture.noteIndex < (int) notes.size())
                showReadout (juce::String (levelReadout (notes[(size_t) gesture.noteIndex].level)));
            patternDirty = true;
            break;
        }
        case GestureMode::BandSelect:
        {
            selectionBand = juce::Rectangle<float> (gesture.downPosition, p);
            // With shift the selection from the press is restored at every step before the band
            // adds to it, so a note that the shrinking band leaves returns to its earlier state.
            if (gesture.shift)
                selection = gesture.selectionSnapshot;
            selection.resize (notes.size(), 0);
            if (! gesture.shift)
                std::fill (selection.begin(), selection.end(), 0);
            for (size_t i = 0; i < notes.size(); ++i)
            {
                const auto box = noteRect (notes[i]);
                // Touching the band is enough, a note need not lie inside it. A band without width
                // or height selects nothing.
                if (box.getWidth() > 0 && box.getHeight() > 0 && selectionBand.getWidth() > 0 && selectionBand.getHeight() > 0
                    && box.getX() < selectionBand.getRight() && selectionBand.getX() < box.getRight()
                    && box.getY() < selectionBand.getBottom() && selectionBand.getY() < box.getBottom())
                    selection[i] = 1;
            }
            break;
        }
        case GestureMode::PaintLevels:
        {
            const float v = levelAtY (p.y);
            // Covers the stretch since the last event, so a fast stroke does not skip notes
            // between two mouse positions. The 4 extra pixels on the left let the pointer catch a
            // note that starts slightly before it.
            const float from = std::min (p.x, gesture.lastX) - 4.0f, to = std::max (p.x, gesture.lastX);
            for (size_t i = 0; i < notes.size(); ++i)
                if (const float x = xOfTick (notes[i].start); isTarget ((int) i) && x >= from && x <= to)
                    notes[i].level = v;
            gesture.lastX = p.x;
            showReadout (juce::String (levelReadout (v)));
            patternDirty = true;
            break;
        }
        case GestureMode::LevelLine:
        {
            const float downX = gesture.downPosition.x;
            const float a = std::min (p.x, downX), b = std::max (p.x, downX);
            // The line may be drawn in either direction, so its end levels are sorted into left
            // and right before interpolating.
            const bool pressAtLeft = downX <= p.x;
            const float vl = levelAtY (pressAtLeft ? gesture.downPosition.y : p.y);
            const float vr = levelAtY (pressAtLeft ? p.y : gesture.downPosition.y);
            for (size_t i = 0; i < notes.size() && i < snapshot.size(); ++i)
            {
                // Restored first, so notes the line no longer reaches get their old level back
                // when it is shortened or swung to the other side.
                notes[i].level = snapshot[i].level;
                const float xs = xOfTick (notes[i].start);
                // From x 100 at level 0.2 to x 200 at level 0.8, a note starting at x 148 gets the
                // fraction (148 + 2 - 100) / 100 = 0.5 and so level 0.5. A line without width uses
                // the left level, which avoids a division by zero. The limits catch notes just
                // outside the ends.
                if (isTarget ((int) i) && xs >= a - 4.0f && xs <= b)
                    notes[i].level = juce::jlimit (0.0f, 1.0f, vl + (vr - vl) * (a < b ? (xs + 2.0f - a) / (b - a) : 0.0f));
            }
            showReadout (juce::String (levelReadout (vr)));
            patternDirty = true;
            break;
        }
        case GestureMode::ScrollOverview: dragOverviewTo (p.x, gesture.downPosition.x, gesture.downViewStartTick); break;
        case GestureMode::ScrollPitch: dragPitchBarTo (p.y, gesture.downPosition.y, gesture.downTopPitch); break;
        case GestureMode::DragPatternLength:
            // The length goes straight to its parameter and is not part of the notes, so the
            // pattern is not marked as changed.
            dragLengthTo (lengthParameter, "seq-length", tick, free);
            dragReadoutPosition = p;
            break;
        case GestureMode::MovePoint:
        case GestureMode::BendSegment:
        case GestureMode::DrawLine:
        case GestureMode::PaintSteps:
        case GestureMode::StampShape:
        case GestureMode::EraseRange:
        case GestureMode::DragLaneLength: updateLaneGesture (p, mods); break;
        case GestureMode::None:
        case GestureMode::Pending: break;
    }
    repaint();
}

void PatternPage::mouseUp (const juce::MouseEvent& e)
{
    if (sourceDragLane >= 0)
    {
        releaseSource (e);
        return;
    }
    hoverPoint = e.position;
    if (gesture.mode == GestureMode::None)
        return;

    // Kept because the gesture is set to None below, while the last steps still depend on what it
    // was.
    const auto mode = gesture.mode;
    // Only a press that neither moved nor was held counts as a click, so a long press does not
    // also place or delete a note on release.
    if (mode == GestureMode::Pending && ! gesture.moved && ! gesture.held)
    {
        if (gesture.region == regionNotes)
            clickNotes();
        else if (gesture.region == regionLane)
            clickLane();
    }
    if (mode == GestureMode::EraseRange && gesture.moved)
        eraseLaneRange();
    // Sorting waits for the release because the drag finds its notes, and their snapshot, by
    // index.
    if (mode == GestureMode::DrawNote || mode == GestureMode::MoveNotes || mode == GestureMode::ResizeNotes)
        sortNotes();

    // Must come before pushPattern, which tidies the page's own notes only when no gesture is
    // running.
    gesture.mode = GestureMode::None;
    selectionBand = {};
    dragReadout.clear();
    gesture.paintedPoints.clear();
    pushPattern();
    // The new length can change what fits, so the layout runs again and ends by limiting the view.
    if (mode == GestureMode::DragPatternLength || mode == GestureMode::DragLaneLength)
        resized();
    repaint();
}

// Carries out a press that stayed a click. It edits the page's pattern and mostly leaves the
// hand-over to mouseUp, which pushes the pattern right after.
void PatternPage::clickNotes()
{
    const int index = gesture.noteIndex;
    if (gesture.rightButton)
    {
        if (index < 0)
        {
            deselectAll();
        }
        else if (isSelected (index))
        {
            deleteSelected();
        }
        else
        {
            // A right click on an unselected note removes only that note and keeps the selection.
            // Its flag is erased at the same index, otherwise the flags behind it would belong to
            // the wrong notes.
            pattern.notes.erase (pattern.notes.begin() + index);
            if (index < (int) selection.size())
                selection.erase (selection.begin() + index);
        }
        return;
    }
    if (index < 0)
    {
        const bool free = gesture.shift == snapOn;
        const double start = free ? std::round (gesture.downTick) : snapFloor (gesture.downTick);
        pattern.notes.push_back ({ (int) std::max (0.0, start), lastNoteLength, juce::jlimit (24, 84, gesture.downPitch), 0.8f });
        // Copied because sorting may move the note away from the end. It is selected before the
        // sort, while its index is still known, and the flag then travels with it.
        const auto added = pattern.notes.back();
        selectOnly ((int) pattern.notes.size() - 1);
        sortNotes();
        auditionNote (added);
        return;
    }
    if (gesture.shift)
    {
        selection.resize (pattern.notes.size(), 0);
        selection[(size_t) index] = selection[(size_t) index] != 0 ? 0 : 1;
    }
    else
    {
        selectOnly (index);
    }
    auditionNote (pattern.notes[(size_t) index]);
}

void PatternPage::longPress()
{
    // Stops the release from counting as a click, also when the held spot has no action of its
    // own.
    gesture.held = true;
    if (gesture.region == regionNotes && gesture.rightButton)
    {
        // Ends the gesture before the menu opens, so the later drag and release events are
        // ignored.
        gesture.mode = GestureMode::None;
        showNoteMenu();
    }
    else if (gesture.region == regionNotes && gesture.noteIndex >= 0 && gesture.noteIndex < (int) pattern.notes.size())
    {
        if (! isSelected (gesture.noteIndex))
            selectOnly (gesture.noteIndex);
        // Level changes are measured from this point, so the snapshot must include the selection
        // just made. From here on, vertical movement sets levels instead of moving the note.
        takeSnapshot();
        gesture.mode = GestureMode::DragLevels;
        dragReadout = juce::String (levelReadout (pattern.notes[(size_t) gesture.noteIndex].level));
        dragReadoutPosition = gesture.downPosition;
        repaint();
    }
    else if (gesture.region == regionLane)
    {
        longPressLane();
    }
}

//==============================================================================
void PatternPage::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Checks the old and the new position, so the hover mark is also wiped when the pointer has
    // just left the lane. This must come before hoverPoint is overwritten.
    if (containsPoint (laneArea, hoverPoint) || containsPoint (laneArea, p))
        repaint (laneArea.getIntersection (getLocalBounds()));
    hoverPoint = p;

    const int region = regionAt (p);
    // Editing focus follows the pointer between notes and lanes. Areas such as the rail or the
    // header leave it as it was.
    if (region == regionKeyboard || region == regionNotes || region == regionLevels)
        editFocus = regionNotes;
    if (region == regionLane)
    {
        editFocus = regionLane;
        clearHoveredLaneSource();
    }
    else if (region == regionRail)
    {
        hoverRail (p);
    }
    else
    {
        clearHoveredLaneSource();
    }

    auto shape = juce::MouseCursor::NormalCursor;
    switch (region)
    {
        case regionLane: shape = laneCursorAt (p); break;
        case regionNotes:
        {
            const int note = noteAt (p);
            // The handle is tested first, since it lies inside the note and would otherwise show
            // the moving hand.
            shape = isOnResizeHandle (note, p.x) ? juce::MouseCursor::LeftRightResizeCursor
                     : note >= 0                  ? juce::MouseCursor::DraggingHandCursor
                                                  : juce::MouseCursor::CrosshairCursor;
            break;
        }
        case regionLevels: shape = juce::MouseCursor::CrosshairCursor; break;
        case regionRuler:
            // Uses the same 6 pixels as the press in mouseDown, so the cursor shows exactly where
            // the end can be grabbed.
            shape = std::abs (p.x - xOfTick (patternLengthTicks())) <= 6.0f ? juce::MouseCursor::LeftRightResizeCursor
                                                                              : juce::MouseCursor::NormalCursor;
            break;
        case regionRail: shape = railCursorAt (p); break;
        default: break;
    }
    // JUCE's own dragging hand reads its picture out of bounds on Linux.
    setMouseCursor (shape == juce::MouseCursor::DraggingHandCursor ? draggingHandCursor() : juce::MouseCursor (shape));

    const int tool = toolAt (e.getPosition());
    if (tool != hoveredTool)
    {
        hoveredTool = tool;
        repaint();
    }
    else if (region == regionRail)
    {
        repaint (sectionRailArea.getIntersection (getLocalBounds()));
    }
}

void PatternPage::mouseExit (const juce::MouseEvent&)
{
    clearHoveredLaneSource();
    if (containsPoint (laneArea, hoverPoint))
        repaint (laneArea.getIntersection (getLocalBounds()));
    // Lies outside all areas, so nothing is drawn as hovered until the pointer returns.
    hoverPoint = { -1.0f, -1.0f };
    if (hoveredTool >= 0)
    {
        hoveredTool = -1;
        repaint();
    }
}

void PatternPage::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! patternListOpen)
        return;
    if (const int t = toolAt (e.getPosition()); t >= 0 && tools[(size_t) t].command == cmdPatternRow)
    {
        selectedEntry = tools[(size_t) t].value;
        loadSelectedPattern();
    }
}

// Returns true only for keys that did something, so that unused ones, such as delete without a
// selection, can go on to other components.
bool PatternPage::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plain)
    {
        if (! hasSelection())
            return false;
        deleteSelected();
        return true;
    }
    if (mods.isCommandDown())
    {
        // With the command key held, the text character may be a control code below the space
        // character; the key code then names the letter instead.
        const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter() >= ' ' ? key.getTextCharacter()
                                                                                             : (juce::juce_wchar) code);
        if (c == 'a')
        {
            selection.assign (pattern.notes.size(), 1);
            repaint();
            return true;
        }
        if (c == 'c' || c == 'd' || c == 'v' || c == 'x')
            return clipboardKey ((char) c);
    }
    if (code == juce::KeyPress::escapeKey && plain)
    {
        // Escape undoes one layer for each press: first the open list, then the selection, then
        // the expanded view.
        if (patternListOpen)
        {
            closePatternList();
            return true;
        }
        if (hasSelection())
        {
            deselectAll();
            repaint();
            return true;
        }
        if (expanded)
        {
            setExpanded (false);
            return true;
        }
    }
    return false;
}
} // namespace brevalon
