// Painting of the pattern page: the frame, the section rail, the ruler, the
// pitch keyboard, the note grid, the level strip, the overview and pitch bars,
// the dividers, the section captions, the drag readout and the file-drag wash;
// the time grid, shading and play line the lanes share; and the tools.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace brevalon
{
namespace
{
    // Indexed by rail row, so the order here must match the section numbers: row 0 is the notes,
    // rows 1 to 4 are the lanes and row 5 is the play section.
    const char* const sectionLabels[] { "NOTES", "LANE 1", "LANE 2", "LANE 3", "LANE 4", "PLAY" };

    juce::Font captionFont()
    {
        return fonts::forRole (fonts::Caption);
    }

    void rowWell (juce::Graphics& g, juce::Rectangle<float> r)
    {
        draw::well (g, r, palette::get().chipCorner);
    }


    // Half-open test: the left and top edges belong to the rectangle, the right and bottom edges
    // do not, so a point on an edge shared by two boxes counts for one of them.
    bool inside (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
    }

    // The % operator keeps the sign of a negative pitch, so 12 is added before the second %. Pitch
    // -1 gives -1, then 11, then 11; pitch 60 gives 0, then 12, then 0.
    int pitchClass (int pitch)
    {
        return ((pitch % 12) + 12) % 12;
    }

    // Limits drawing to an area for the life of the object. The destructor restores the saved
    // graphics state, so an early return cannot leave the clip in place. Colours and fonts set
    // while it lives are dropped with it.
    struct ClipTo
    {
        ClipTo (juce::Graphics& graphics, juce::Rectangle<int> area) : g (graphics)
        {
            g.saveState();
            g.reduceClipRegion (area);
        }
        ~ClipTo() { g.restoreState(); }
        juce::Graphics& g;
    };
} // namespace

bool PatternPage::isCPitch (int pitch)
{
    return pitchClass (pitch) == 0;
}

// With C as 0, the black keys are classes 1, 3, 6, 8 and 10. Pitch 61 is 1 and so black; pitch 64
// is 4 and so white.
bool PatternPage::isBlackKey (int pitch)
{
    const int c = pitchClass (pitch);
    return c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
}

// Takes a zero-based lane. Lanes 0 to 3 map to source colours 48 to 51, and a lane outside that
// range falls back to the palette's modulation colour instead of picking up another source's.
juce::Colour PatternPage::laneColour (int lane) const
{
    const int index = 48 + lane;
    return lookAdjustedColour (index >= 48 && index <= 51 ? modSourceColour (index) : palette::get().modulation);
}

//==============================================================================
void PatternPage::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const int W = getWidth(), H = getHeight();
    g.fillAll (p.editorBackdrop);
    const int n = juce::roundToInt (p.layoutGapE);
    // Both sides are held at zero or more, since a page narrower than twice the gap would
    // otherwise give a negative size.
    draw::surface (g, { (float) n, (float) n, (float) std::max (W - 2 * n, 0), (float) std::max (H - 2 * n, 0) }, p.popupCorner);

    const auto& rail = sectionRailArea;
    draw::well (g, rail.toFloat().reduced (3.0f).withWidth (std::max (0.0f, (float) rail.getWidth() - 6.0f))
                       .withHeight (std::max (0.0f, (float) rail.getHeight() - 6.0f)),
                p.controlCorner);
    // Painted before the rail itself so that the label lands on top of it. The box repeats the tab
    // arithmetic in paintRail and must change with it: with the rail at y 0, section 2 starts at 2
    // * 26 + 7 = 59. With the pattern list open no row counts as current, so there is no
    // highlight.
    if (! patternListOpen)
        paintRailHighlight (g, *this,
                            { (float) rail.getX() + 6.0f, (float) (section * 26 + rail.getY() + 7),
                              (float) std::max (rail.getWidth() - 12, 0), 24.0f },
                            p.accent);
    paintRail (g);

    // The open pattern list takes the place of the ruler, grid, strips and captions, so this
    // branch paints its backdrop and returns early. Tools and overlays are still painted, in the
    // same order as at the end of the normal path.
    if (patternListOpen)
    {
        draw::fieldBackdrop (g, bodyArea.toFloat().reduced (4.0f), p.controlCorner);
        g.setColour (p.outline.withAlpha (0.6f));
        // Column divider of the list. In a body 200 high it is 200 - 8 - 26 = 166 long, running
        // from 6 to 172 and leaving 28 clear below.
        g.fillRect ((float) bodyArea.getX() + 136.0f, (float) bodyArea.getY() + 6.0f, 1.0f,
                    (float) (std::max (bodyArea.getHeight() - 8, 0) - 26));
        paintTools (g);
        paintOverlays (g);
        return;
    }

    if (! rulerArea.isEmpty())
        paintRuler (g);
    if (noteGridShown)
    {
        paintKeyboard (g);
        paintNoteGrid (g);
        paintLevelStrip (g);
    }
    if (! laneArea.isEmpty())
        paintLaneArea (g);
    if (! overviewArea.isEmpty())
        paintOverviewAndPitchBar (g);

    // The expanded page has two dividers: a vertical one from just under the header to near the
    // bottom edge, and a horizontal one across the full width at the split.
    if (expanded)
    {
        g.setColour (p.outline.withAlpha (0.8f));
        const int top = headerArea.getBottom() + 2;
        g.fillRect (sidePanelEdgeX, top, 1, std::max (0, H - 2 - top));
        g.fillRect (0, sidePanelSplitY, W, 1);
    }

    // Font and colour are set again here because the painters above leave their own behind.
    g.setFont (captionFont());
    g.setColour (p.textSecondary);
    for (const auto& s : controlSections)
        if (! s.bounds.isEmpty())
            g.drawText (s.title.toUpperCase(), s.bounds, juce::Justification::centredLeft, false);

    // The order matters: overlays come last so that the readout and the drop wash cover the tools,
    // and the readout is measured and drawn in the font that paintTools leaves set.
    paintTools (g);
    paintOverlays (g);
}

void PatternPage::paintOverlays (juce::Graphics& g)
{
    const auto& p = palette::get();
    const int W = getWidth(), H = getHeight();
    if (dragReadout.isNotEmpty())
    {
        // The text is measured in whatever font is current, which is also the one drawText uses
        // below. A font change between the two would make the box fit badly.
        const int w0 = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (dragReadout));
        // Allows 6 pixels of padding on either side of the text, but caps the box so that a 2
        // pixel margin remains on a very small page.
        const int w = std::min (w0 + 12, std::max (0, W - 4)), h = std::min (16, std::max (0, H - 4));
        // The box prefers to sit 12 pixels right of the drag position and slides back at the page
        // edge. With a page 300 wide and a box 60 wide, a position of 290 asks for 302 but is held
        // at 2 + 236 = 238, so the box ends at 298. The inner max keeps the upper limit from
        // falling below the lower one, which jlimit requires.
        const float x = juce::jlimit (2.0f, 2.0f + (float) std::max (W - 4 - w, 0), dragReadoutPosition.x + 12.0f);
        // Sits 22 pixels above the drag position, so a box 16 high ends 6 pixels clear of it. Near
        // the top of the page it is held at 2.
        const float y = juce::jlimit (2.0f, 2.0f + (float) std::max (H - 4 - 16, 0), dragReadoutPosition.y - 22.0f);
        const juce::Rectangle<float> box { x, y, (float) w, (float) h };
        // The cast selects the overload that takes 0 to 255. A plain int would be ambiguous
        // between that one and the float overload that takes 0 to 1.
        g.setColour (p.windowBackground.withAlpha ((juce::uint8) 235));
        g.fillRoundedRectangle (box, p.chipCorner);
        g.setColour (p.outline);
        g.drawRoundedRectangle (box, p.chipCorner, 1.0f);
        g.setColour (p.textPrimary);
        g.drawText (dragReadout, box, juce::Justification::centred, false);
    }
    // A thin wash over the page, 31 of 255 or about 12 percent, followed by a 2 pixel border in
    // the full accent.
    if (dropHover)
    {
        const auto accent = inheritedAccent (this);
        g.setColour (accent.withAlpha ((juce::uint8) 31));
        g.fillAll();
        g.setColour (accent);
        g.drawRect (getLocalBounds(), 2);
    }
}

//==============================================================================
void PatternPage::paintRail (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& rail = sectionRailArea;
    const float tabWidth = (float) std::max (rail.getWidth() - 12, 0);
    for (int b = 0; b < 6; ++b)
    {
        // Tabs repeat every 26 pixels but are 24 high, so a 2 pixel gap shows between them. Each
        // lies one pixel inside the top and bottom of the 26 pixel row that railRowArea uses for
        // presses.
        const juce::Rectangle<float> tab { (float) rail.getX() + 6.0f, (float) (b * 26 + rail.getY() + 7), tabWidth, 24.0f };
        const bool current = b == section && ! patternListOpen;
        const bool pointerIn = inside (tab, hoverPoint);
        // The cases are tested in order of priority: the current section is 3, the notes row of an
        // expanded page is 2, a row under the pointer is 1 and the rest are 0.
        const int state = current ? 3 : expanded && b == 0 ? 2 : pointerIn ? 1 : 0;
        const bool laneRow = b >= 1 && b <= 4;
        // The bypass box takes the last 12 pixels of a lane's tab, or the whole tab when that is
        // narrower. It stays empty for the notes and play rows, which also keeps them from being
        // muted.
        const auto slot = laneRow ? tab.withLeft (tab.getRight() - std::min (tabWidth, 12.0f)) : juce::Rectangle<float>();
        const bool bypassed = laneRow && isLaneBypassed (b - 1);
        const bool muted = ! slot.isEmpty() && bypassed;
        paintRailTab (g, tab, sectionLabels[b], state, muted, p.accent, state != 3);
        if (! laneRow)
            continue;

        // The route count and the bypass box share the right end of the tab, so the count gives
        // way while the pointer is in the row or the lane is bypassed. If the rail is too narrow
        // to have a box, the count has no rival and stays.
        if (laneRouteCounts[(size_t) (b - 1)] > 0 && (slot.isEmpty() || (! pointerIn && ! bypassed)))
        {
            g.setColour ((current ? p.windowBackground : p.textSecondary).withAlpha ((juce::uint8) 191));
            g.drawText (juce::String (laneRouteCounts[(size_t) (b - 1)]), juce::Rectangle<float> (tab.getRight() - 12.0f, tab.getY(), 11.0f, 24.0f),
                        juce::Justification::centredRight, false);
        }

        // Width of the drag grip, as in railGripArea, so the dots are centred on the part that can
        // be grabbed. A rail of 12 pixels or less has no grip.
        const float s = (float) std::min (rail.getWidth() - 12, 14);
        // The drag state holds the row number, 1 to 4, not the zero-based lane. Testing it keeps
        // the grip visible after the pointer has left the row during a drag.
        if (s > 0.0f && (pointerIn || b == sourceDragLane))
        {
            g.setColour (current ? p.windowBackground.withAlpha ((juce::uint8) 191) : p.textSecondary.withAlpha ((juce::uint8) 178));
            const float cx = (float) rail.getX() + 6.0f + s / 2.0f, cy = (float) (b * 26 + rail.getY() + 19);
            // Two columns and three rows of 1.5 pixel squares, 3 pixels apart. The columns are
            // centred 1.5 to either side of cx, and the rows at cy - 3, cy and cy + 3.
            for (int column = 0; column < 2; ++column)
                for (int row = 0; row < 3; ++row)
                    g.fillRect (cx - 1.5f - 0.75f + (float) column * 3.0f, cy - 3.0f - 0.75f + (float) row * 3.0f, 1.5f, 1.5f);
        }

        // Hovering previews the switch with a faint stroke; a bypassed lane keeps a stronger one
        // after the pointer leaves.
        if (! slot.isEmpty() && (pointerIn || bypassed))
        {
            g.setColour (p.canvasBackground.withAlpha (bypassed ? 0.75f : 0.55f));
            g.fillRect (slot);
            const auto inner = slot.reduced (2.5f);
            g.setColour (bypassed ? p.destructive : p.textSecondary.withAlpha ((juce::uint8) 128));
            g.drawLine (inner.getX(), inner.getBottom(), inner.getRight(), inner.getY(), 1.4f);
        }
    }
}

//==============================================================================
void PatternPage::paintTimeGrid (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto& p = palette::get();
    const auto& meter = timeSignatures[(size_t) signatureIndex()];
    // A whole note is 20160 ticks, so 4/4 gives 20160, 3/4 gives 15120 and 7/8 gives 17640.
    const int bar = meter.numerator * 20160 / meter.denominator;
    // Meters in eighths are counted in groups of three eighths, 7560 ticks, so 6/8 has two beats
    // to its bar of 15120. Other meters count quarters of 5040.
    const int beat = meter.denominator == 8 ? 7560 : 5040;
    const double end = viewStartTick + viewTicks();
    const float ppt = pixelsPerTick();
    const auto y = (float) area.getY(), h = (float) area.getHeight();

    g.setColour (p.textPrimary.withAlpha ((juce::uint8) 6));
    // Tints the second, fourth and later even-numbered bars. The loop starts at the bar that
    // contains the view's left edge, not at the edge: a view from tick 30000 in 4/4 starts at
    // 20160. That first fill can begin left of the area, so the caller must have set a clip.
    for (double t = (int) (viewStartTick / bar) * (double) bar; t < end; t += bar)
        if (((int) (t / bar)) % 2 == 1)
            g.fillRect (xOfTick (t), y, (float) bar * ppt, h);

    // Draws a line at each multiple of step, starting at or just before the view. For a step of
    // 5040 and a view from 6000 the first line is at 5040, outside the area and removed by the
    // clip.
    const auto lines = [&] (int step, juce::Colour colour, float width)
    {
        g.setColour (colour);
        for (double t = std::floor (viewStartTick / step) * step; t < end; t += step)
            g.fillRect (xOfTick (t), y, width, h);
    };
    // Snap lines are left out when they would be closer than 4 pixels, where they would blur into
    // a grey field. At 0.002 pixels per tick a snap of 1260 gives 2.52 pixels and is skipped.
    const int snap = snapTicks();
    if ((float) snap * ppt >= 4.0f)
        lines (snap, p.outline.withAlpha ((juce::uint8) 41), 1.0f);
    // Beats follow snaps and bars follow beats, so where they fall on the same tick the stronger
    // line ends on top.
    lines (beat, p.outline.withAlpha ((juce::uint8) 107), 1.0f);
    lines (bar, p.outline.withAlpha ((juce::uint8) 204), 1.5f);
}

// Dims the part of the area after a tick. A tick left of the area dims the whole of it, and one at
// or beyond the right edge dims nothing. Call it after the content, so that notes past the
// pattern's end are dimmed as well.
void PatternPage::shadeBeyond (juce::Graphics& g, juce::Rectangle<int> area, double tick)
{
    const float x = std::max (xOfTick (tick), (float) area.getX());
    if (x >= (float) area.getRight())
        return;
    g.setColour (palette::get().windowBackground.withAlpha ((juce::uint8) 128));
    g.fillRect (x, (float) area.getY(), (float) area.getRight() - x, (float) area.getHeight());
}

// A negative tick means there is no play position to show. The range test makes this usable
// without a clip, apart from the line's own 1.5 pixel width at the right edge.
void PatternPage::paintPlayhead (juce::Graphics& g, juce::Rectangle<int> area, double tick)
{
    if (tick < 0.0)
        return;
    const float x = xOfTick (tick);
    if (x < (float) area.getX() || x > (float) area.getRight())
        return;
    g.setColour (lookAdjustedColour (palette::get().modulation).withAlpha ((juce::uint8) 217));
    g.fillRect (x, (float) area.getY(), 1.5f, (float) area.getHeight());
}

//==============================================================================
void PatternPage::paintRuler (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& r = rulerArea;
    const auto accent = inheritedAccent (this);
    rowWell (g, r.toFloat());
    ClipTo clip (g, r);

    const double length = patternLengthTicks();
    const float endX = xOfTick (length);
    g.setColour (accent.withAlpha ((juce::uint8) 56));
    // A band along the foot of the ruler marks the pattern's extent. Its width is held at zero
    // when the view has scrolled past the pattern's end.
    g.fillRect ((float) r.getX(), (float) r.getBottom() - 4.0f, std::max (endX - (float) r.getX(), 0.0f), 4.0f);

    const auto& meter = timeSignatures[(size_t) signatureIndex()];
    // These lengths must agree with paintTimeGrid, or the ruler's marks would drift from the lines
    // below them.
    const int bar = meter.numerator * 20160 / meter.denominator;
    const int beat = meter.denominator == 8 ? 7560 : 5040;
    const double end = viewStartTick + viewTicks();
    g.setColour (p.outline.withAlpha ((juce::uint8) 153));
    for (double t = std::floor (viewStartTick / beat) * beat; t < end; t += beat)
        g.fillRect (xOfTick (t), (float) r.getBottom() - 4.0f, 1.0f, 4.0f);

    g.setFont (captionFont());
    for (double t = (int) (viewStartTick / bar) * (double) bar; t < end; t += bar)
    {
        const float x = xOfTick (t);
        // Bars that start at or after the pattern's end are numbered in a dimmer colour; a bar
        // starting exactly at the end already counts as outside.
        g.setColour (t >= length ? p.textSecondary.withAlpha ((juce::uint8) 128) : p.textPrimary);
        g.fillRect (x, (float) r.getY(), 1.0f, (float) r.getHeight());
        // Bars are numbered from one: in 4/4, tick 40320 is 40320 / 20160 + 1 = 3.
        g.drawText (juce::String ((int) (t / bar) + 1), juce::Rectangle<float> (x + 3.0f, (float) r.getY(), 30.0f, (float) r.getHeight() - 3.0f),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (accent);
    // The end marker is 4 pixels wide and centred on the pattern's end. The shade that follows
    // starts at that centre, and the play line comes last so that it keeps its full strength.
    g.fillRect (endX - 2.0f, (float) r.getY(), 4.0f, (float) r.getHeight());
    shadeBeyond (g, r, length);
    paintPlayhead (g, r, playTick);
}

void PatternPage::paintKeyboard (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& k = keyboardArea;
    if (k.isEmpty())
        return;
    ClipTo clip (g, k);
    const int rh = rowHeight();
    // Walks down from the top row to the last one whose top edge is still within the area,
    // stopping at pitch 24, the lowest on the page. The loops below rely on this range.
    int lowest = topPitch;
    while (lowest - 1 > 23 && yOfPitch (lowest - 1) <= (float) k.getBottom())
        --lowest;
    // Nothing can be drawn when the top row is below the lowest pitch or starts beneath the area.
    if (topPitch < 24 || yOfPitch (topPitch) > (float) k.getBottom())
        return;

    const float keyX = (float) k.getX() + 1.0f, keyW = (float) k.getWidth() - 2.0f;
    // One slab forms the white keys, from the top of the first row to the bottom of the last.
    // Black keys and separators are laid over it.
    g.setColour (p.patternMuted.withAlpha ((juce::uint8) 235));
    g.fillRect (keyX, yOfPitch (topPitch), keyW, yOfPitch (lowest) + (float) rh - yOfPitch (topPitch));

    const float blackLength = std::round (0.6f * keyW);
    for (int pitch = topPitch; pitch >= lowest; --pitch)
    {
        const float y = yOfPitch (pitch);
        // Rows have equal height, so a black key fills its own row and the white keys on either
        // side meet behind it. The line through its middle marks where they meet, and the key then
        // covers the left part of that line.
        if (isBlackKey (pitch))
        {
            g.setColour (p.patternBackdrop.withAlpha ((juce::uint8) 140));
            g.fillRect (keyX, std::round (y + (float) rh / 2.0f), keyW, 1.0f);
            const float r = std::min ((float) rh * 0.3f, p.smallCorner);
            juce::Path key;
            // The four flags round the top right and bottom right corners, leaving the left end
            // square against the keyboard's edge. Radii are capped at half the key's size so that
            // the corners cannot overlap on small rows.
            key.addRoundedRectangle (keyX, y, blackLength, (float) rh, std::min (r, blackLength / 2.0f),
                                     std::min (r, (float) rh / 2.0f), false, true, false, true);
            g.setColour (p.patternBackdrop);
            g.fillPath (key);
        }
        else if (pitch < topPitch && ! isBlackKey (pitch + 1))
        {
            // Two white keys in neighbouring rows, such as 64 and 65, have no black key between
            // them, so the line goes on their shared edge. The top row is left out as its upper
            // neighbour is not shown.
            g.setColour (p.patternBackdrop.withAlpha ((juce::uint8) 140));
            g.fillRect (keyX, std::round (y), keyW, 1.0f);
        }
    }

    // Names need rows of at least 8 pixels to be readable, and go on the C keys. This separate
    // pass puts them over the finished keys.
    if (rh >= 8)
    {
        g.setFont (captionFont());
        g.setColour (p.windowBackground);
        for (int pitch = topPitch; pitch >= lowest; --pitch)
            if (isCPitch (pitch))
                g.drawText (midiNoteName (pitch).toUpperCase(),
                            juce::Rectangle<float> (keyX, yOfPitch (pitch), (float) k.getWidth() - 5.0f, (float) rh),
                            juce::Justification::centredRight, false);
    }
}

void PatternPage::paintNoteGrid (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& grid = noteGridArea;
    draw::fieldBackdrop (g, grid.toFloat(), p.controlCorner);
    ClipTo clip (g, grid);
    const int rh = rowHeight();

    // Covers the same rows as the keyboard, down to pitch 24, so the two stay aligned.
    for (int pitch = topPitch; pitch > 23 && yOfPitch (pitch) <= (float) grid.getBottom(); --pitch)
    {
        const float y = yOfPitch (pitch);
        if (isBlackKey (pitch))
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 41));
            g.fillRect ((float) grid.getX(), y, (float) grid.getWidth(), (float) rh);
        }
        // The line lies at the foot of the row. Under a C it is stronger, which marks the edge
        // between octaves.
        g.setColour (p.outline.withAlpha (isCPitch (pitch) ? 0.7f : 0.2f));
        g.fillRect ((float) grid.getX(), y + (float) rh - 1.0f, (float) grid.getWidth(), 1.0f);
    }
    // Painted over the row shading but before the notes, so that grid lines do not cut across
    // them.
    paintTimeGrid (g, grid);

    const double length = patternLengthTicks();
    const bool on = notesOn();
    const auto gridBox = grid.toFloat();
    // Notes are drawn in pattern order; a run of notes with the same fill and
    // outline is filled, outlined and gripped as one path each.
    juce::Path fills, outlines, grips;
    juce::Colour runFill;
    bool runSelected = false;
    // Paints the collected run and empties its paths. It does nothing when no note has been
    // collected, which covers the first note's change of colour and a grid with no visible notes.
    // Colour and selection must still be those of the old run when it is called.
    const auto flush = [&]
    {
        if (fills.isEmpty())
            return;
        g.setColour (runFill);
        g.fillPath (fills);
        g.setColour (runSelected ? p.modulation : p.windowBackground.withAlpha ((juce::uint8) 178));
        g.strokePath (outlines, juce::PathStrokeType (runSelected ? 1.6f : 1.0f));
        if (! grips.isEmpty())
        {
            g.setColour (p.windowBackground.withAlpha ((juce::uint8) 140));
            g.fillPath (grips);
        }
        fills.clear();
        outlines.clear();
        grips.clear();
    };
    for (size_t i = 0; i < pattern.notes.size(); ++i)
    {
        const auto& note = pattern.notes[i];
        const auto box = noteRect (note);
        if (! box.intersects (gridBox))
            continue;
        // The end tick is excluded, so two notes that touch are not both lit. A note that starts
        // beyond the pattern's end is not lit even if the play position reaches it.
        const bool playing = playTick >= note.start && playTick < note.start + note.len && note.start < length;
        const float factor = on ? 1.0f : 0.4f;
        // Level sets the opacity from 0.35 to 1, so the quietest note still shows, and
        // switched-off notes are cut to 0.4 of that. A level of 0.5 gives 0.675, or 0.27 when off.
        const auto fill = (playing && on ? raisedTowardWhite (p.accentWarm, 5, 7) : p.accentWarm)
                              .withAlpha ((note.level * 0.65f + 0.35f) * factor);
        const bool selected = isSelected ((int) i);
        // Flushes before taking the new values. Joining runs that are not consecutive would change
        // which of two overlapping notes is on top.
        if (fill != runFill || selected != runSelected)
        {
            flush();
            runFill = fill;
            runSelected = selected;
        }
        fills.addRoundedRectangle (box, p.smallCorner);
        // Pulled in by half a pixel so that a 1 pixel stroke stays inside the note's box.
        const auto outline = box.reduced (0.5f).withWidth (std::max (box.getWidth() - 1.0f, 0.0f))
                                 .withHeight (std::max (box.getHeight() - 1.0f, 0.0f));
        outlines.addRoundedRectangle (outline, p.smallCorner);
        // A short upright mark near the right end, over the middle half of the height. Notes of 9
        // pixels or less have no room for it.
        if (box.getWidth() > 9.0f)
            grips.addRectangle (box.getRight() - 3.5f, box.getY() + box.getHeight() * 0.25f, 1.0f, box.getHeight() * 0.5f);
    }
    // The last run has no following note to trigger its flush.
    flush();

    shadeBeyond (g, grid, length);
    paintPlayhead (g, grid, playTick);

    // The band must have some width and height, so a press that has not moved yet shows nothing.
    // It lies over the shade and the play line.
    if (gesture.mode == GestureMode::BandSelect && selectionBand.getWidth() > 0 && selectionBand.getHeight() > 0)
    {
        const auto colour = lookAdjustedColour (p.modulation);
        g.setColour (colour.withAlpha ((juce::uint8) 31));
        g.fillRect (selectionBand);
        g.setColour (colour.withAlpha ((juce::uint8) 178));
        g.drawRect (selectionBand, 1.0f);
    }
}

void PatternPage::paintLevelStrip (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& l = levelStripArea;
    if (l.isEmpty())
        return;
    draw::fieldBackdrop (g, l.toFloat(), p.controlCorner);
    g.setFont (captionFont());
    g.setColour (p.textSecondary);
    // The label is drawn before the clip is set, since it belongs to the corner area and not to
    // the strip.
    const auto& corner = levelCornerArea;
    g.drawText ("LEVEL", juce::Rectangle<int> (corner.getX() + 2, corner.getY(), std::max (corner.getWidth() - 4, 0), corner.getHeight()),
                juce::Justification::centredRight, false);

    ClipTo clip (g, l);
    paintTimeGrid (g, l);
    const float base = levelYOf (0.0f);
    g.setColour (p.outline.withAlpha ((juce::uint8) 128));
    g.fillRect ((float) l.getX(), base, (float) l.getWidth(), 1.0f);

    // Sorts indices by rising level so that taller stems are drawn later and their heads stay on
    // top. The pattern itself is left untouched, which isSelected needs because it takes the
    // note's original index. The stable sort keeps pattern order between equal levels, so the
    // picture does not flicker.
    std::vector<size_t> order (pattern.notes.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::stable_sort (order.begin(), order.end(),
                      [this] (size_t a, size_t b) { return pattern.notes[a].level < pattern.notes[b].level; });
    const bool anySelected = hasSelection();
    // Consecutive stems of one colour are filled as one path.
    juce::Path stems;
    juce::Colour stemColour;
    const auto flush = [&]
    {
        if (stems.isEmpty())
            return;
        g.setColour (stemColour);
        g.fillPath (stems);
        stems.clear();
    };
    for (auto i : order)
    {
        const auto& note = pattern.notes[i];
        // Stems stand 2 pixels right of the note's start, clear of the grid line there. The limits
        // below allow 4 pixels more, so a head of radius 3 is still drawn when it is partly
        // visible.
        const float x = xOfTick (note.start) + 2.0f;
        if (x < (float) l.getX() - 4.0f || x > (float) l.getRight() + 4.0f)
            continue;
        const float y = levelYOf (note.level);
        // Once something is selected, the other stems fade from 0.9 to 0.35 so that the selected
        // levels stand out.
        const auto colour = isSelected ((int) i) ? p.modulation : p.accentWarm.withAlpha (anySelected ? 0.35f : 0.9f);
        if (colour != stemColour)
        {
            flush();
            stemColour = colour;
        }
        stems.addRectangle (x - 0.75f, y, 1.5f, base - y);
        stems.addEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    }
    flush();
    shadeBeyond (g, l, patternLengthTicks());
    paintPlayhead (g, l, playTick);
}

void PatternPage::paintOverviewAndPitchBar (juce::Graphics& g)
{
    const auto accent = inheritedAccent (this);
    const auto o = overviewArea.toFloat();
    rowWell (g, o);
    // Held at one or more because it divides the positions below.
    const double span = std::max (maxPatternTicks(), 1);
    g.setColour (accent.withAlpha (0.4f));
    // Marks the pattern's end on a scale where the bar's full width is the longest pattern. A
    // pattern a quarter of that length puts the mark at 100 on a bar 400 wide.
    g.fillRect (o.getX() + (float) (patternLengthTicks() * o.getWidth() / span), o.getY(), 1.0f, o.getHeight());
    g.setColour (accent.withAlpha (gesture.mode == GestureMode::ScrollOverview ? 0.85f : 0.45f));
    // The thumb's position and width use the same scale, so it covers the stretch of time now in
    // view. It is brighter while being dragged.
    g.fillRoundedRectangle (o.getX() + (float) (viewStartTick * o.getWidth() / span), o.getY() + 1.0f,
                            (float) (viewTicks() * o.getWidth() / span), o.getHeight() - 2.0f, 2.0f);

    if (pitchBarArea.isEmpty())
        return;
    const auto bar = pitchBarArea.toFloat();
    rowWell (g, bar);
    // The share of the 61 pitches the grid shows, in floating point: in whole
    // numbers any grid of fewer than 61 rows would give no thumb at all.
    const float share = std::min ((float) noteGridArea.getHeight() / (float) rowHeight() / 61.0f, 1.0f);
    // The bar runs from pitch 84 at the top to 24 at the bottom. With a bar 610 high, a top pitch
    // of 84 puts the thumb at the top edge and one of 72 puts it 12 * 610 / 61 = 120 lower.
    const float top = bar.getY() + (float) (84 - topPitch) * bar.getHeight() / 61.0f;
    g.setColour (accent.withAlpha (gesture.mode == GestureMode::ScrollPitch ? 0.85f : 0.45f));
    g.fillRoundedRectangle (bar.getX() + 1.0f, top, bar.getWidth() - 2.0f, share * bar.getHeight(), 2.0f);
}
} // namespace brevalon
