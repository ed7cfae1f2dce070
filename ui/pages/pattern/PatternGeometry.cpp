// The pattern page's coordinates and heartbeat: the meter and lengths, the
// mappings between ticks, pitches, levels and pixels, snapping, the view
// limits and scrolling; the per-frame update and the capture hook's staging.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    const juce::String laneSourceNames[] { "lane1", "lane2", "lane3", "lane4" };

    // A missing parameter reads as 0, so the page works with the first choice when one is not
    // found.
    float valueOf (const juce::RangedAudioParameter* p)
    {
        return p != nullptr ? p->getValue() : 0.0f;
    }
} // namespace

int PatternPage::signatureIndex() const
{
    const float v = valueOf (signatureParameter);
    // Written as a negated comparison so that NaN, for which each comparison is false, also gives
    // index 0. For valid values, 0.5 * 5 = 2.5 gives 2, and 1.0 gives 5, held at 4.
    if (! (v >= 0.0f))
        return 0;
    return std::min ((int) (std::min (v, 1.0f) * 5.0f), 4);
}

// Eight bars of the current meter. The overview spans this length, and clampView() keeps the view
// within it.
int PatternPage::maxPatternTicks() const
{
    return timing::ticksPerBar (signatureIndex()) * 8;
}

int PatternPage::viewTicks() const
{
    return timing::ticksPerBar (signatureIndex()) * viewBars[(size_t) juce::jlimit (0, 3, viewBarsIndex)];
}

double PatternPage::patternLengthTicks() const
{
    return timing::sequenceLengthTicks (valueOf (lengthParameter), signatureIndex());
}

double PatternPage::laneLengthTicks (int lane) const
{
    return timing::sequenceLengthTicks (valueOf (laneLengthParameters[(size_t) juce::jlimit (0, 3, lane)]), signatureIndex());
}

// The step of one horizontal wheel movement. Over a denominator of 8 a beat is three eighths, 3 *
// 2520 = 7560; otherwise it is a quarter, 5040.
int PatternPage::beatTicks() const
{
    return timeSignatures[(size_t) signatureIndex()].denominator == 8 ? 7560 : 5040;
}

float PatternPage::pixelsPerTick() const
{
    return (float) timeArea().getWidth() / (float) std::max (viewTicks(), 1);
}

float PatternPage::xOfTick (double tick) const
{
    return (float) timeArea().getX() + pixelsPerTick() * (float) (tick - viewStartTick);
}

// The inverse of xOfTick(). The lower limit on the scale avoids a division by zero while the area
// has no width. The result is not clamped: left of the area it can be negative, so callers limit
// it themselves.
double PatternPage::tickAtX (float x) const
{
    return (double) (x - (float) timeArea().getX()) / (double) std::max (pixelsPerTick(), 1.0e-6f) + viewStartTick;
}

int PatternPage::rowHeight() const
{
    return rowHeights[(size_t) juce::jlimit (0, 5, expanded ? expandedRowSizeIndex : rowSizeIndex)];
}

// Gives the top edge of the pitch's row; topPitch is the row at the top of the grid, and lower
// pitches lie further down.
float PatternPage::yOfPitch (int pitch) const
{
    return (float) ((topPitch - pitch) * rowHeight() + noteGridArea.getY());
}

int PatternPage::pitchAtY (float y) const
{
    // Floor, not truncation, is needed above the grid. With rows 12 pixels high, one pixel above
    // gives -1 and so topPitch + 1, where truncation would give topPitch; 25 pixels below the top
    // gives topPitch - 2.
    return topPitch - (int) std::floor ((y - (float) noteGridArea.getY()) / (float) rowHeight());
}

float PatternPage::levelYOf (float level) const
{
    const auto& l = levelStripArea;
    // Leaves 4 pixels below and 6 above the drawn range. In a strip 50 high, level 0 lies 46
    // pixels from its top and level 1 lies 6. levelAtY() must use the same margins or a dragged
    // bar would leave the pointer.
    return (float) (l.getY() + l.getHeight() - 4) - (float) (l.getHeight() - 10) * level;
}

float PatternPage::levelAtY (float y) const
{
    const auto& l = levelStripArea;
    return juce::jlimit (0.0f, 1.0f, ((float) (l.getY() + l.getHeight() - 4) - y) / (float) std::max (l.getHeight() - 10, 1));
}

float PatternPage::laneYOfValue (float value) const
{
    const auto& a = laneArea;
    // Here the margins are 6 pixels at both ends: in a lane 112 high, value 1 lies 6 pixels down
    // and value 0 lies 106 down. laneValueAtY() inverts this and clamps, so a drag beyond the lane
    // stays at 0 or 1.
    return (float) (a.getHeight() - 12) * (1.0f - value) + (float) a.getY() + 6.0f;
}

float PatternPage::laneValueAtY (float y) const
{
    const auto& a = laneArea;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (y - (float) a.getY() - 6.0f) / (float) std::max (a.getHeight() - 12, 1));
}

// The grid's tick counts must stay above zero, because snapping, paste, duplicate and quantize
// divide by this value.
int PatternPage::snapTicks() const
{
    return snapGrid[(size_t) juce::jlimit (0, 12, snapIndex)].ticks;
}

double PatternPage::snapRound (double tick) const
{
    const double s = snapTicks();
    return std::round (tick / s) * s;
}

double PatternPage::snapFloor (double tick) const
{
    const double s = snapTicks();
    return std::floor (tick / s + 1.0e-9) * s;
}

float PatternPage::parameterValue (const juce::String& id) const
{
    return valueOf (findParameter (id));
}

int PatternPage::choiceIndex (const juce::String& id, int count) const
{
    if (count <= 1)
        return 0;
    // Equal bands over 0..1: with 5 choices, 0.5 gives 2. A value of 1 would give the count
    // itself, so the last index is the limit.
    return std::min ((int) ((float) count * juce::jlimit (0.0f, 1.0f, parameterValue (id))), count - 1);
}

void PatternPage::setChoice (const juce::String& id, int index, int count)
{
    // Writes the middle of the choice's band so that choiceIndex() reads the same index back:
    // index 2 of 5 is written as 0.5, and 0.5 * 5 truncates to 2.
    if (count > 0)
        setParameter (id, ((float) juce::jlimit (0, count - 1, index) + 0.5f) / (float) count);
    else
        setParameter (id, 0.0f);
}

// The one place that enforces the view limits. Whatever changes the view's start, its width, the
// row height or topPitch calls this afterwards.
void PatternPage::clampView()
{
    const int barTicks = timing::ticksPerBar (signatureIndex());
    const int latestStart = std::max (0, 8 * barTicks - barTicks * viewBars[(size_t) juce::jlimit (0, 3, viewBarsIndex)]);
    // The negated test also sends NaN to 0. The casts below drop the fraction, so the view starts
    // on a whole tick.
    if (! (viewStartTick >= 0.0))
        viewStartTick = 0.0;
    else
        viewStartTick = (double) std::min ((std::int64_t) viewStartTick, (std::int64_t) latestStart);

    const int rows = noteGridArea.getHeight() / rowHeight();
    // Keeps the lowest full row at pitch 24 or above: with 20 rows the limit is 43, and 43 - 19 =
    // 24. When 61 rows or more fit, both limits meet at 84 and the pitch view cannot scroll.
    const int low = std::min (std::max (rows, 1) + 23, 84);
    topPitch = topPitch < low ? low : std::min (topPitch, 84);
}

void PatternPage::scrollPitch (int rows)
{
    topPitch += rows;
    clampView();
    repaint();
}

void PatternPage::scrollTicks (double ticks)
{
    viewStartTick += ticks;
    clampView();
    repaint();
}

// The window's left edge and width are the view's start and length as fractions of the eight-bar
// maximum, drawn across the overview.
juce::Rectangle<float> PatternPage::overviewWindow() const
{
    const auto o = overviewArea.toFloat();
    const double span = std::max (maxPatternTicks(), 1);
    return { o.getX() + (float) (viewStartTick / span) * o.getWidth(), o.getY(),
             o.getWidth() * (float) viewTicks() / (float) span, o.getHeight() };
}

void PatternPage::centreOverviewOn (float x)
{
    const auto o = overviewArea.toFloat();
    // Half the view is subtracted so that its middle lands on x. A press halfway along with two
    // bars in view gives 4 - 1, a start at bar position 3.
    viewStartTick = (double) (x - o.getX()) / std::max (o.getWidth(), 1.0f) * maxPatternTicks() - viewTicks() * 0.5;
    clampView();
    repaint();
}

// Works from the start held at the press and the whole distance since, not from step to step.
// Dragging past an end and back therefore keeps the window aligned with the pointer, and the ticks
// clampView() cuts off do not add up.
void PatternPage::dragOverviewTo (float x, float pressX, double startAtPress)
{
    viewStartTick = (double) (x - pressX) / std::max ((double) overviewArea.getWidth(), 1.0) * maxPatternTicks() + startAtPress;
    clampView();
    repaint();
}

void PatternPage::dragPitchBarTo (float y, float pressY, int topAtPress)
{
    // The bar stands for the 61 pitches 24 to 84. On a bar 122 pixels high, dragging down 10
    // pixels is 5 rows, so topPitch falls by 5 from its value at the press.
    const double rows = (double) (y - pressY) * 61.0 / std::max ((double) pitchBarArea.getHeight(), 1.0);
    topPitch = topAtPress - juce::roundToInt (std::nearbyint (rows));
    clampView();
    repaint();
}

void PatternPage::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The axis with the larger movement decides the direction. Its size is then ignored, so each
    // event moves by one fixed step.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (delta == 0.0f)
        return;
    const int region = regionAt (e.position);
    if (region == regionList)
    {
        scrollPatternList (delta > 0.0f ? -1 : 1);
        return;
    }
    if (region == regionNone || region == regionRail || region == regionHeader || region == regionSidePanel
        || region == regionLaneHeader)
        return;

    const int s = delta > 0.0f ? 1 : -1;
    const auto& mods = e.mods;
    if (mods.isCommandDown())
    {
        const double t = tickAtX (e.position.x);
        // The pointer's place in the view, as a fraction, must be taken before the width changes,
        // so that the tick under the pointer stays there. At a quarter of a four-bar view starting
        // at 0 that tick is one bar; with two bars in view the new start is 1 - 0.5, half a bar.
        // clampView() may still shift it near the ends.
        const double f = (t - viewStartTick) / std::max (viewTicks(), 1);
        viewBarsIndex = juce::jlimit (0, 3, viewBarsIndex - s);
        viewStartTick = t - viewTicks() * f;
    }
    else if (mods.isAltDown())
    {
        // Normal and expanded layouts each keep their own row size. The new size changes how many
        // rows fit, so clampView() below may have to move topPitch.
        auto& index = expanded ? expandedRowSizeIndex : rowSizeIndex;
        index = juce::jlimit (0, 5, index + s);
    }
    else if ((region == regionKeyboard || region == regionNotes || region == regionPitchBar) && ! mods.isShiftDown()
             && std::abs (wheel.deltaY) >= std::abs (wheel.deltaX))
    {
        topPitch += 2 * s;
    }
    else
    {
        // Reached with Shift held, with a mainly horizontal movement, or over a region without
        // pitch rows. A positive delta moves towards the start.
        viewStartTick -= s * beatTicks();
    }
    clampView();
    repaint();
}

//==============================================================================
void PatternPage::onFrame()
{
    // 1. A gesture's edits reach the processor at most once a frame.
    if (patternDirty)
        pushPattern();

    // 2. View settings.
    storeViewSettings();

    // 3. A pattern changed elsewhere, once no gesture runs.
    if (gesture.mode == GestureMode::None
        && (std::int64_t) processor.revisions.stateRevision.load (std::memory_order_relaxed) != seenPatternRevision)
        pullPattern();

    // 4. Lane route counts.
    if (const auto routes = (std::int64_t) processor.revisions.routeRevision.load (std::memory_order_relaxed);
        routes != seenRouteRevision)
    {
        // Counting goes through the matrix for each lane, so it is done again only when the route
        // revision has moved.
        seenRouteRevision = routes;
        for (int n = 0; n < 4; ++n)
            laneRouteCounts[(size_t) n] = processor.matrix.countSourceRoutes (modulationIndex (laneSourceNames[n], modulationSources));
        repaint (sectionRailArea.getIntersection (getLocalBounds()));
    }

    // 5. A still press turns into a long press.
    if (gesture.mode == GestureMode::Pending && ! gesture.moved && ! gesture.held
        && clockMs() - gesture.downTime > longPressMs)
        longPress();

    // 6. Repaint when anything shown moved.
    const double play = processor.notePlayers.sequencer.sequencerPlayhead.load (std::memory_order_relaxed);
    std::array<double, 4> lanes {};
    for (size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = processor.notePlayers.lanes.lanePlayheads[i].load (std::memory_order_relaxed);

    // A member buffer, so its storage is reused from frame to frame once it has its full size.
    frameSettings.resize (settingParameters.size());
    for (size_t i = 0; i < settingParameters.size(); ++i)
        frameSettings[i] = valueOf (settingParameters[i]);
    std::uint64_t active = 0;
    int bit = 0;
    for (const auto& s : controlSections)
        for (const auto& item : s.items)
            if (item.isActive == nullptr || item.isActive())
                active |= (std::uint64_t) 1 << (bit++ & 63);
            else
                ++bit;
    int mask = 0;
    for (int n = 0; n < 4; ++n)
        if (processor.matrix.isSourceBypassed (laneSourceNames[n]))
            mask |= 1 << n;

    const bool keyChanged = frameSettings != shown.settings || active != shown.activeFlags;
    // The pattern's playhead may differ by rounding noise without a repaint; the lane playheads
    // are compared exactly.
    if (std::abs (play - shown.play) <= 1.0e-6 && lanes == shown.lanes && ! keyChanged && mask == shown.bypassMask)
        return;

    shown.play = play;
    shown.lanes = lanes;
    // The swap hands the old buffer back for the next frame. It must follow the comparison above,
    // since afterwards frameSettings holds the previous values.
    std::swap (shown.settings, frameSettings);
    shown.activeFlags = active;
    shown.bypassMask = mask;
    playTick = play;
    lanePlayTicks = lanes;
    // Settings and active flags can alter the layout, so they need a new one; a moving playhead
    // only needs painting.
    if (keyChanged)
        resized();
    ++repaintsByFrame;
    repaint();
}

//==============================================================================
void PatternPage::showDevView (const juce::String& spec)
{
    static const char* const toolNames[] { "select", "line", "hold", "rampdown", "rampup", "triangle", "sine" };
    for (const auto& token : juce::StringArray::fromTokens (spec, "+", {}))
    {
        if (token == "browse")
        {
            patternListOpen = true;
            refreshPatternList();
            resized();
            repaint();
            continue;
        }
        if (token == "expand")
        {
            setExpanded (true);
            continue;
        }
        if (token.startsWith ("bars"))
        {
            const auto digits = token.substring (4).initialSectionContainingOnly ("0123456789");
            const auto n = digits.isEmpty() ? 0 : digits.getLargeIntValue();
            // Bar counts between the choices go to the next larger one, so "bars3" selects index
            // 2, the same as "bars4". Missing digits count as 0 and select index 0.
            viewBarsIndex = n < 2 ? 0 : n == 2 ? 1 : n <= 4 ? 2 : 3;
            viewStartTick = 0.0;
            resized();
            repaint();
            continue;
        }
        if (token == "bi")
        {
            setParameter ("lane" + juce::String (currentLane() + 1) + "-bipolar", 1.0f);
            continue;
        }
        if (const auto* found = std::find (std::begin (toolNames), std::end (toolNames), token); found != std::end (toolNames))
        {
            // The tool's number is its position in toolNames, so the order of that list matters.
            laneTool = (int) (found - std::begin (toolNames));
            juce::Component::SafePointer<PatternPage> page (this);
            // The hover point is worked out when the delay ends, from the lane area as laid out by
            // then, and the SafePointer covers a page closed in the meantime.
            juce::Timer::callAfterDelay (1500, [page]
            {
                if (page == nullptr)
                    return;
                const auto& a = page->laneArea;
                page->hoverPoint = { (float) a.getX() + 0.42f * (float) a.getWidth(),
                                     (float) a.getY() + 0.25f * (float) a.getHeight() };
                page->resized();
                page->repaint();
            });
            continue;
        }
        showSection (token);
    }
}
} // namespace brevalon
