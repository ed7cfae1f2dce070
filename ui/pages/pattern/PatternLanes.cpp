// Editing the automation lanes with the pointer: the seven lane tools,
// moving and bending, lines, painted steps, stamped shapes, erasing, adding
// and removing points, and the lane's length handle.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Turns pointer gestures on the current lane into edits of its points. A press notes the point
    // and segment under the pointer, takes a snapshot and either picks a mode at once or stays
    // pending until a drag, a long press or a click decides. While dragging, updateLaneGesture
    // works out the result from that snapshot and writes it to the live lane, so repeated updates
    // do not pile up and a shrinking drag gives old points back. Points must stay in tick order
    // and within SequencerPattern::maxLanePoints, which the range tools check before they replace
    // anything.
    const char* const laneToolNames[] { "Select", "Line", "Hold", "Ramp down", "Ramp up", "Triangle", "Sine" };

    // Must agree with the number of points stampLaneShape adds for each step, because the stamp
    // gesture uses it to work out how many steps fit within the lane's limit.
    int pointsPerStep (int tool)
    {
        return tool == 3 || tool == 4 || tool == 5 ? 2 : tool == 6 ? 4 : 1;
    }

    // The shape and tension of the point governing a tick (the one whose
    // segment holds it), 0 and 0 when none does.
    LanePoint governing (const std::vector<LanePoint>& points, int tick)
    {
        // A segment includes its first tick but not its last: with points at 0 and 24, tick 23
        // belongs to the first and tick 24 does not. The final point governs nothing, and of two
        // points on one tick the later one governs.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (points[i].tick <= tick && tick < points[i + 1].tick)
                return points[i];
        return {};
    }

    juce::String twoDecimals (double v)
    {
        return juce::String (v, 2);
    }
} // namespace

// Finds the nearest point within 7 px, or -1. At equal distance the later index wins, which is
// also the circle painted on top.
int PatternPage::lanePointAt (juce::Point<float> p) const
{
    const auto& points = pattern.lanes[(size_t) currentLane()];
    int best = -1;
    float bestDistance = 7.0f;
    for (int i = 0; i < (int) points.size(); ++i)
    {
        const juce::Point<float> at { xOfTick (points[(size_t) i].tick), laneYOfValue (points[(size_t) i].value) };
        if (const float d = at.getDistanceFrom (p); d <= bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Returns the index of the segment's left point, by the same half-open rule as governing. It is -1
// before the first point, from the last point on, and in a lane with fewer than two points.
int PatternPage::laneSegmentAt (double tick) const
{
    const auto& points = pattern.lanes[(size_t) currentLane()];
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if ((double) points[i].tick <= tick && tick < (double) points[i + 1].tick)
            return (int) i;
    return -1;
}

bool PatternPage::isNearLaneEnd (juce::Point<float> p) const
{
    // The zone is a little larger than the painted handle: 5 px to each side instead of 4, and 14
    // px down instead of 12.
    return std::abs (p.x - xOfTick (laneLengthTicks (currentLane()))) <= 5.0f && p.y < (float) laneArea.getY() + 14.0f;
}

// Gives the low and high values of a stamped shape. A bipolar lane mirrors the pointer's value
// around the middle, so 0.8 gives 0.2 and 0.8, while 0.3 gives 0.7 and 0.3 and turns the shape
// upside down. Otherwise the low value is 0.
std::pair<float, float> PatternPage::laneToolValues (float v) const
{
    const bool bipolar = parameterValue ("lane" + juce::String (currentLane() + 1) + "-bipolar") > 0.5f;
    return { bipolar ? 1.0f - v : 0.0f, v };
}

// Appends one shape per snap step, in tick order, without sorting or clearing the vector. The snap
// step must be above zero or the loop would not advance.
void PatternPage::stampLaneShape (std::vector<LanePoint>& points, int tool, int from, int to, float low, float high) const
{
    const int step = snapTicks();
    const float mid = (low + high) / 2.0f;
    for (int a = from; a < to; a += step)
    {
        // The last step may be cut short by the end of the range. A step from 0 to 24 has its
        // quarter points at 6, 12 and 18, and a ramp ends at 23 so that the next step can jump
        // back at 24.
        const int e = std::min (a + step, to), h = a + (e - a) / 2, q1 = a + (e - a) / 4, q3 = a + 3 * (e - a) / 4;
        switch (tool)
        {
            case 3: points.insert (points.end(), { { a, high, 2, 0.0f }, { e - 1, low, 1, 0.0f } }); break;
            case 4: points.insert (points.end(), { { a, low, 2, 0.0f }, { e - 1, high, 1, 0.0f } }); break;
            case 5: points.insert (points.end(), { { a, low, 2, 0.0f }, { h, high, 2, 0.0f } }); break;
            case 6:
                points.insert (points.end(), { { a, mid, 0, -0.45f }, { q1, high, 0, 0.45f }, { h, mid, 0, -0.45f }, { q3, low, 0, 0.45f } });
                break;
            default: points.push_back ({ a, high, 1, 0.0f }); break;
        }
    }
    // Each triangle or sine step is closed by the first point of the next one. The last step has
    // no successor, so it gets a closing point of its own one tick before the end.
    if (tool == 5)
        points.push_back ({ to - 1, low, 1, 0.0f });
    else if (tool == 6)
        points.push_back ({ to - 1, mid, 1, 0.0f });
}

// Replaces everything from one tick to the other, both included, with the added points, which must
// already be in order and inside that range. With old ticks 0, 10, 20 and 30, a range of 10 to 20
// keeps only 0 and 30.
void PatternPage::rebuildLane (int from, int to, const std::vector<LanePoint>& added)
{
    const auto& before = gesture.snapshot.lanes[(size_t) currentLane()];
    std::vector<LanePoint> lane;
    for (const auto& q : before)
        if (q.tick < from)
            lane.push_back (q);
    lane.insert (lane.end(), added.begin(), added.end());
    for (const auto& q : before)
        if (q.tick > to)
            lane.push_back (q);
    // A result over the limit is dropped whole, leaving the live lane as the last accepted update
    // made it.
    if ((int) lane.size() > SequencerPattern::maxLanePoints)
        return;
    currentLanePoints() = std::move (lane);
}

//==============================================================================
void PatternPage::pressLane (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();
    gesture.pointIndex = lanePointAt (e.position);
    gesture.segmentIndex = laneSegmentAt (gesture.downTick);
    // The snapshot has to exist before a mode starts with an immediate update, because that update
    // rebuilds the lane from it.
    takeSnapshot();
    const auto now = [this, &e] (GestureMode mode)
    {
        gesture.mode = mode;
        updateGesture (e.position, e.mods);
    };
    // The length handle is tested before the button and the tool, so it can be dragged with either
    // button and any tool selected.
    if (isNearLaneEnd (e.position))
        now (GestureMode::DragLaneLength);
    else if (gesture.rightButton)
        gesture.mode = GestureMode::Pending;
    else if (laneTool == 0)
        gesture.mode = gesture.pointIndex >= 0 ? GestureMode::MovePoint : GestureMode::Pending;
    else if (laneTool == 1)
        gesture.mode = GestureMode::Pending;
    else if (laneTool == 2)
        now (GestureMode::PaintSteps);
    else
        now (GestureMode::StampShape);
}

// Settles what a pending press becomes once it moves. The right button erases whatever the tool;
// after that the line tool draws, a held press paints steps, and a plain drag bends the segment
// found at the press.
void PatternPage::startLaneDrag (const juce::MouseEvent&)
{
    gesture.mode = gesture.rightButton ? GestureMode::EraseRange
                   : laneTool == 1     ? GestureMode::DrawLine
                   : gesture.held      ? GestureMode::PaintSteps
                                       : GestureMode::BendSegment;
}

// A long right press ends the gesture before the menu opens. With the select tool on an empty
// spot, painting starts at the press position straight away, without waiting for movement.
void PatternPage::longPressLane()
{
    if (gesture.rightButton)
    {
        gesture.mode = GestureMode::None;
        showLaneMenu();
    }
    else if (laneTool == 0 && gesture.pointIndex < 0)
    {
        gesture.mode = GestureMode::PaintSteps;
        updateGesture (gesture.downPosition, {});
    }
}

void PatternPage::updateLaneGesture (juce::Point<float> p, const juce::ModifierKeys& mods)
{
    // Shift reverses the snap setting: with snap on it frees the pointer, and with snap off it
    // makes it snap.
    const bool free = mods.isShiftDown() == snapOn;
    const int snap = snapTicks();
    const auto snapOrRound = [&] (double t) { return free ? std::round (t) : snapRound (t); };
    const double t = tickAtX (p.x);
    const int lastTick = maxPatternTicks();
    auto& live = currentLanePoints();
    const auto& before = gesture.snapshot.lanes[(size_t) currentLane()];
    const auto showReadout = [this, p] (const juce::String& text)
    {
        dragReadout = text;
        dragReadoutPosition = p;
    };

    switch (gesture.mode)
    {
        case GestureMode::MovePoint:
        {
            const int g = gesture.pointIndex;
            if (g < 0 || g >= (int) live.size() || g >= (int) before.size())
                return;
            // The limits are the neighbours' ticks, so a point can meet a neighbour but not pass
            // it, and the lane stays sorted. Between neighbours at 24 and 48, a pull to tick 60
            // stops at 48.
            const int lo = g > 0 ? before[(size_t) g - 1].tick : 0;
            const int hi = g + 1 < (int) before.size() ? before[(size_t) g + 1].tick : lastTick;
            live[(size_t) g].tick = juce::jlimit (lo, hi, (int) snapOrRound (t));
            live[(size_t) g].value = laneValueAtY (p.y);
            showReadout (twoDecimals (live[(size_t) g].value));
            break;
        }
        case GestureMode::BendSegment:
        {
            const int g = gesture.segmentIndex;
            if (g < 0 || g + 1 >= (int) live.size() || g + 1 >= (int) before.size())
                return;
            const auto& a = before[(size_t) g];
            const auto& b = before[(size_t) g + 1];
            // Bending a segment of another shape turns it into shape 0, starting from no tension
            // rather than from a stored value that its shape did not show.
            const float base = a.shape != 0 ? 0.0f : a.tension;
            // The whole distance since the press counts, at 90 px per unit. From tension 0, 45 px
            // downwards gives 0.5 on a rising segment and -0.5 on a falling or level one.
            const float k = juce::jlimit (-0.95f, 0.95f, base + (p.y - gesture.downPosition.y) * (b.value > a.value ? 1.0f : -1.0f) / 90.0f);
            live[(size_t) g].shape = 0;
            live[(size_t) g].tension = k;
            showReadout (twoDecimals (k));
            break;
        }
        case GestureMode::DrawLine:
        {
            // The line's ends stay inside the span the view shows.
            const int from = juce::jlimit (0, lastTick, (int) snapOrRound (std::min (t, gesture.downTick)));
            const int to = juce::jlimit (from, lastTick, (int) snapOrRound (std::max (t, gesture.downTick)));
            // The press can be at either end of the line, so the two heights are swapped when the
            // pointer lies to its left.
            const bool pressFirst = t >= gesture.downTick;
            const float ya = laneValueAtY (pressFirst ? gesture.downPosition.y : p.y);
            const float yb = laneValueAtY (pressFirst ? p.y : gesture.downPosition.y);
            std::vector<LanePoint> added;
            // When both ends land on one tick, only the end point is added.
            if (from < to)
                added.push_back ({ from, ya, 2, 0.0f });
            // The end point takes over the shape and tension of the old segment it falls in, so
            // the part after the line keeps its kind of curve.
            const auto g = governing (before, to);
            added.push_back ({ to, yb, g.shape, g.tension });
            rebuildLane (from, to, added);
            showReadout (twoDecimals (laneValueAtY (p.y)));
            break;
        }
        case GestureMode::PaintSteps:
        {
            // The limit leaves room for a whole step before the last tick, as long as the pattern
            // holds at least one.
            const int key = juce::jlimit (0, std::max (0, lastTick - snap), (int) snapFloor (t));
            const float v = laneValueAtY (p.y);
            auto& painted = gesture.paintedPoints;
            bool add = true;
            // Only a new step can raise the count. The 2 stands for that step and the closing
            // point: three painted steps and a new one need five points, plus the old ones outside
            // the range. A step that does not fit is ignored, while painted ones can still change
            // value.
            if (! painted.empty() && painted.count (key) == 0)
            {
                const int low = std::min (painted.begin()->first, key), high = snap + std::max (painted.rbegin()->first, key);
                const auto outside = std::count_if (before.begin(), before.end(),
                                                    [low, high] (const LanePoint& q) { return q.tick < low || q.tick > high; });
                add = (int) painted.size() + 2 + (int) outside <= SequencerPattern::maxLanePoints;
            }
            if (add)
                painted[key] = v;
            if (painted.empty())
                return;
            std::vector<LanePoint> added;
            for (const auto& [tick, value] : painted)
                added.push_back ({ tick, value, 1, 0.0f });
            const int end = painted.rbegin()->first + snap;
            const auto g = governing (before, end);
            // The closing point returns to the old lane's value at that tick, so the curve after
            // the painted steps goes on from where it was.
            added.push_back ({ end, timing::evaluateLane (before.data(), (int) before.size(), end), g.shape, g.tension });
            rebuildLane (painted.begin()->first, end, added);
            showReadout (twoDecimals (v));
            break;
        }
        case GestureMode::StampShape:
        {
            int from = juce::jlimit (0, lastTick, (int) snapFloor (std::min (t, gesture.downTick)));
            // Both the pressed step and the one under the pointer are included. With a snap of 24,
            // a press at tick 30 and the pointer at 70 give 24 to 72.
            int to = juce::jlimit (from, lastTick, (int) snapFloor (std::max (t, gesture.downTick)) + snap);
            const int perStep = pointsPerStep (laneTool);
            const int closing = laneTool == 5 || laneTool == 6 ? 2 : 1;
            const auto outsideOf = [&before] (int a, int b)
            { return (int) std::count_if (before.begin(), before.end(), [a, b] (const LanePoint& q) { return q.tick < a || q.tick > b; }); };
            // Gives up whole steps on the pointer's side until the points fit, keeping the pressed
            // step. Three sine steps need 4 * 3 + 2 = 14 points. The old points are counted again
            // each time, since a shorter range leaves more of them in place.
            while (to - from > snap && closing + perStep * ((to - from) / snap) + outsideOf (from, to) > SequencerPattern::maxLanePoints)
            {
                if (t < gesture.downTick)
                    from += snap;
                else
                    to -= snap;
            }
            const auto [low, high] = laneToolValues (laneValueAtY (p.y));
            std::vector<LanePoint> added;
            stampLaneShape (added, laneTool, from, to, low, high);
            const auto g = governing (before, to);
            added.push_back ({ to, timing::evaluateLane (before.data(), (int) before.size(), to), g.shape, g.tension });
            rebuildLane (from, to, added);
            showReadout (juce::String (laneToolNames[juce::jlimit (0, 6, laneTool)]) + " " + twoDecimals (high));
            break;
        }
        case GestureMode::EraseRange:
        {
            const float x0 = std::min (p.x, gesture.downPosition.x);
            // Only the band changes during the drag. The points are removed by eraseLaneRange, so
            // this case returns before the pattern is marked as changed.
            selectionBand = { x0, (float) laneArea.getY(), std::abs (p.x - gesture.downPosition.x), (float) laneArea.getHeight() };
            return;
        }
        case GestureMode::DragLaneLength:
            dragLengthTo (laneLengthParameters[(size_t) currentLane()], "lane" + juce::String (currentLane() + 1) + "-length", t, free);
            dragReadoutPosition = p;
            return;
        case GestureMode::None:
        case GestureMode::Pending:
        case GestureMode::DrawNote:
        case GestureMode::MoveNotes:
        case GestureMode::ResizeNotes:
        case GestureMode::DragLevels:
        case GestureMode::BandSelect:
        case GestureMode::PaintLevels:
        case GestureMode::LevelLine:
        case GestureMode::ScrollOverview:
        case GestureMode::ScrollPitch:
        case GestureMode::DragPatternLength: return;
    }
    patternDirty = true;
}

void PatternPage::clickLane()
{
    auto& points = currentLanePoints();
    if (gesture.rightButton)
    {
        if (gesture.pointIndex >= 0 && gesture.pointIndex < (int) points.size())
            points.erase (points.begin() + gesture.pointIndex);
        return;
    }
    if (gesture.pointIndex >= 0)
        return;
    const bool free = gesture.shift == snapOn;
    const int tick = juce::jlimit (0, maxPatternTicks(), (int) (free ? std::round (gesture.downTick) : snapRound (gesture.downTick)));
    // The old segment is read before the insertion, so the new point continues its shape and
    // tension. On a tick that already has points, the new one goes after them.
    const auto g = governing (points, tick);
    const auto at = std::upper_bound (points.begin(), points.end(), tick, [] (int t, const LanePoint& q) { return t < q.tick; });
    points.insert (at, { tick, laneValueAtY (hoverPoint.y), g.shape, g.tension });
}

void PatternPage::eraseLaneRange()
{
    const double t0 = tickAtX (selectionBand.getX()), t1 = tickAtX (selectionBand.getRight());
    auto& points = currentLanePoints();
    // Points exactly on either edge of the band are erased too, and the others keep their order.
    points.erase (std::remove_if (points.begin(), points.end(), [t0, t1] (const LanePoint& q) { return t0 <= q.tick && q.tick <= t1; }),
                  points.end());
}

juce::MouseCursor::StandardCursorType PatternPage::laneCursorAt (juce::Point<float> p) const
{
    if (isNearLaneEnd (p))
        return juce::MouseCursor::LeftRightResizeCursor;
    return lanePointAt (p) >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::CrosshairCursor;
}
} // namespace brevalon
