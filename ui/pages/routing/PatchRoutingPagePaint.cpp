// What the patch chart paints, in one pass: the banded backdrop with its lane
// captions and column headers, the route lines (dotted when they carry
// nothing, dashed when they feed back, else solid with running flow dashes
// while related to the hovered module), the amount handles of feedback
// routes, the rubber band of a connect drag, the module boxes and the buttons.

#include "engine/effects/EffectTable.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/PatchRoutingPage.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>
#include <cstring>

namespace brevalon
{
namespace
{
    // The array index is the chart column in all three tables, and paintBackdrop walks them with a
    // fixed count of 5, so a new column means changing the tables and that loop together.
    // Positions and widths are in design units and become pixels only through sx().
    constexpr const char* columnHeaders[5] = { "SOURCES", "FILTERS", "FX BUSES", "MASTER", "OUT" };
    constexpr float headerX[5] = { 22.0f, 240.0f, 458.0f, 676.0f, 870.0f };
    constexpr float headerWidth[5] = { 96.0f, 96.0f, 96.0f, 72.0f, 72.0f };

    // A colour at a fractional alpha (0..1) or a byte alpha (above 1).
    juce::Colour atAlpha (juce::Colour c, float alpha)
    {
        // Exactly 1.0 counts as the fraction, so it gives 255, not a byte alpha of 1. For example
        // 0.92 becomes 235, while 255.0 is taken as it stands.
        const int byte = alpha > 1.0f ? (int) alpha : juce::roundToInt (alpha * 255.0f);
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, byte));
    }

    juce::Colour offRule()
    {
        return palette::tinted (13, palette::get().gridLine.darker (0.45f));
    }

    // The bytes are wrapped in CharPointer_UTF8 because the plain char constructor of juce::String
    // expects ASCII text.
    const juce::String arrowJoin { juce::CharPointer_UTF8 (" \xe2\x86\x92 ") };
    const juce::String dash { juce::CharPointer_UTF8 ("\xe2\x80\x94") };
} // namespace

// The case numbers are the module indices that also order the typeIds table in moduleSubtitle.
// Moving or inserting a module means renumbering both, or boxes and routes take on another
// module's colour.
juce::Colour PatchRoutingPage::rawModuleColour (int m)
{
    const auto& p = palette::get();
    switch (m)
    {
        case 0: return p.accentWarm;
        case 1: return p.accentWarm.withRotatedHue (-0.035f);
        case 2: return p.accentWarm.brighter (0.35f);
        case 3: return p.traceLight.darker (0.35f);
        case 4: return p.traceLight.darker (0.12f);
        case 5: return p.traceLight.darker (0.52f);
        case 6: return p.modulation;
        case 7: return p.accentCool;
        case 8: return p.modulation;
        case 9: return p.accentCool.withRotatedHue (0.07f);
        case 10: return p.textBright.darker (0.18f);
        case 11: return p.modulation.brighter (0.15f);
        case 12: return p.accentDefault;
        case 13: return p.textBright;
        default: return p.textPrimary;
    }
}

// Painting code here takes module colours through this method and not the raw one, so a route, its
// source box and the box's sprite key agree on the adjusted colour.
juce::Colour PatchRoutingPage::moduleColour (int m) const
{
    return lookAdjustedColour (rawModuleColour (m));
}

// The text is read afresh from the parameters on each call. paintModule puts its hash into the
// sprite key, which is how a changed wave, filter type or effect slot reaches the screen.
juce::String PatchRoutingPage::moduleSubtitle (int m) const
{
    // Indexed by module. A nullptr marks a module with no type parameter of its own; the FX buses
    // are answered before this table is looked at.
    static constexpr const char* typeIds[moduleCount] = {
        "osc1-wave", "osc2-wave", "osc3-wave", "noise-type", "noise2-type", "noise3-type", "sub-wave",
        "filter-type", "filter2-type", "filter3-type", nullptr, nullptr, nullptr, "filter4-type", nullptr
    };

    if (m == Graph::fxSeries || m == Graph::fxLaneA || m == Graph::fxLaneB)
    {
        // This needs the three FX modules to have consecutive indices starting at fxSeries, so
        // that the difference is the lane number 0, 1 or 2 compared with below.
        const int laneOfModule = m - Graph::fxSeries;
        juce::StringArray names;
        for (int slot = 1; slot <= 6; ++slot)
        {
            auto* lane = state.getParameter ("fx-slot" + juce::String (slot) + "-lane");
            auto* effect = state.getParameter ("fx-slot" + juce::String (slot));
            if (lane == nullptr || effect == nullptr)
                continue;
            // The normalised lane value is cut into thirds: 0.5 gives 1.5 and so lane 1. A value
            // of 1.0 would give 3, which the min brings back to lane 2.
            if (std::min ((int) (3.0f * std::max (lane->getValue(), 0.0f)), 2) != laneOfModule)
                continue;
            const int type = fxrack::effectFromValue (effect->getValue());
            // Empty slots leave no gap in the chain. A bus with no effects returns an empty
            // string, and its box then centres the title alone.
            if (type != fxrack::effect::empty)
                names.add (fxrack::displayName (type));
        }
        return names.joinIntoString (arrowJoin);
    }

    // The range test must come first, as it keeps the table from being read with a bad index.
    if (! juce::isPositiveAndBelow (m, moduleCount) || typeIds[m] == nullptr)
        return {};
    if (auto* parameter = state.getParameter (typeIds[m]))
        return parameter->getCurrentValueAsText();
    return {};
}

//==============================================================================
void PatchRoutingPage::paintContent (juce::Graphics& g)
{
    if (chartArea.isEmpty())
        return;
    // Later calls cover earlier ones: route ends and the start of the drag band go under the
    // module boxes, and the amount handles lie on top of all the routes.
    paintCachedBackdrop (g);
    // The index is passed instead of the line because lines[i] and graph.routes[i] describe the
    // same route. The two lists must keep the same order and length.
    for (int i = 0; i < (int) lines.size(); ++i)
        paintRoute (g, i);
    paintAmountHandles (g);
    paintConnectDrag (g);
    for (int m = 0; m < moduleCount; ++m)
        paintModule (g, m);
    paintButtons (g);
}

// The backdrop changes only with the size, the pixel scale and the palette;
// the chart repaints on every tick, so it is kept as an image.
void PatchRoutingPage::paintCachedBackdrop (juce::Graphics& g)
{
    const auto& p = palette::get();
    // A palette colour newly used in paintBackdrop or paintLaneCaption has to join this key, or
    // the kept image will not follow a change of that colour.
    const CachedLayer::Key key { p.graphBackground.getARGB(), p.wellLight.getARGB(), palette::tinted (12, p.graphFill).getARGB(),
                                 p.gridLine.getARGB(), p.canvasBackground.getARGB(), p.textSecondary.getARGB() };
    backdrop.draw (g, chartArea, key, [this] (juce::Graphics& layer) { paintBackdrop (layer); });
}

void PatchRoutingPage::paintBackdrop (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float x = chartArea.getX();
    const float w = chartArea.getWidth();
    // Turns a top and bottom in design units into a full-width strip of the chart: band (18, 36)
    // starts 18 * sy() below the chart's top and is 18 * sy() high.
    const auto band = [&] (float top, float bottom)
    { return juce::Rectangle<float> (x, chartArea.getY() + top * sy(), w, (bottom - top) * sy()); };

    paintGridWell (g, chartArea, 1, 1);

    g.setColour (p.canvasBackground.withAlpha ((juce::uint8) 140));
    g.fillRect (band (0.0f, 18.0f));
    g.fillRect (band (208.0f, designHeight));

    const auto bandFill = p.graphFill.darker (0.4f);
    // The tinted colour is given the alpha of the untinted fill, so tinting changes the hue of the
    // two route lanes but not how much of the grid shows through them.
    g.setColour (palette::tinted (12, bandFill).withAlpha (bandFill.getAlpha()));
    g.fillRect (band (18.0f, 36.0f));
    g.fillRect (band (186.0f, 208.0f));

    g.setColour (p.gridLine.withAlpha ((juce::uint8) 89));
    // Only the position of these rules is scaled; they stay 1 unit thick at any chart size.
    for (float y : { 18.0f, 36.0f, 186.0f, 208.0f, 208.0f })
        g.fillRect (juce::Rectangle<float> (x, chartArea.getY() + y * sy(), w, 1.0f));

    g.setFont (fonts::forRole (fonts::Caption));
    paintLaneCaption (g, "FWD", "SKIP AHEAD", 31.0f);
    paintLaneCaption (g, "REV", "RETURN / FEEDBACK", 203.0f);

    g.setFont (fonts::forRole (fonts::Tab));
    for (int c = 0; c < 5; ++c)
    {
        g.setColour (p.textSecondary.withAlpha ((juce::uint8) 140));
        // The text box is 60 design units wider than the underline below it, so a header may run
        // past its rule without being cut.
        g.drawText (juce::String (columnHeaders[c]).toUpperCase(),
                    juce::Rectangle<float> (x + headerX[c] * sx(), chartArea.getY() + 2.0f * sy(), (headerWidth[c] + 60.0f) * sx(),
                                            11.0f * sy()),
                    juce::Justification::centredLeft, false);
        g.setColour (p.gridLine.withAlpha ((juce::uint8) 115));
        g.fillRect (juce::Rectangle<float> (x + headerX[c] * sx(), chartArea.getY() + 15.0f * sy(), headerWidth[c] * sx(), 1.0f));
    }
}

void PatchRoutingPage::paintLaneCaption (juce::Graphics& g, const juce::String& shortText, const juce::String& longText, float y)
{
    const auto& p = palette::get();
    // The box runs from 9 units above y to 1 below. With y = 31 it covers 22 to 32, inside the
    // band from 18 to 36; with y = 203 it covers 194 to 204, inside 186 to 208. Both texts share
    // it, one at each end.
    const juce::Rectangle<float> box (chartArea.getX() + 6.0f * sx(), chartArea.getY() + (y - 9.0f) * sy(),
                                      chartArea.getWidth() - 12.0f * sx(), 10.0f * sy());
    g.setColour (p.gridLine.brighter (0.25f));
    g.drawText (shortText, box, juce::Justification::centredLeft, false);
    g.setColour (p.gridLine);
    g.drawText (longText, box, juce::Justification::centredRight, false);
}

// A line's still part (its whole stroke or its still dashes, and its arrow
// head) is kept as a sprite; the running dashes go over it. All of a line is
// one colour at different strengths, so the order of its parts does not
// change the pixels.
void PatchRoutingPage::paintRoute (juce::Graphics& g, int index)
{
    auto& line = lines[(size_t) index];
    // One point makes no segment, and the arrow head below reads the last two points.
    if (line.points.size() < 2)
        return;
    const auto& route = graph.routes[(size_t) index];
    // A negative hoverModule means no module is hovered, and then every route counts as related
    // and is shown at its normal strength.
    const bool related = hoverModule < 0 || hoverModule == route.from || hoverModule == route.to;
    const bool hovered = hoverRoute == index;
    const float thickness = hovered ? 2.6f : (related ? 1.5f : 1.0f);

    juce::Colour colour;
    if (line.dim)
        colour = atAlpha (palette::get().gridLine.brighter (0.05f), hovered ? 0.7f : (related ? 0.45f : 0.12f));
    else
        colour = atAlpha (moduleColour (route.from), hovered ? 255.0f : (related ? 0.92f : 0.17f));

    enum Still : juce::uint32
    {
        dotted,
        feedbackDashes,
        wholeLine,
        underFlow
    };
    // The order of the tests decides: a dim line is dotted even when it feeds back, and a feedback
    // line keeps its dashes whether related or not. Only a related line that is neither gets the
    // flow.
    const auto still = line.dim ? dotted : (line.feedback ? feedbackDashes : (related ? underFlow : wholeLine));
    const bool arrow = still == underFlow || (still == feedbackDashes && related);
    // Under the running dashes the line drops to 30 percent of its alpha, from 235 to about 70, so
    // that the dashes drawn over it at full colour stand out.
    const auto stillColour = still == underFlow
                                 ? colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (colour.getAlpha() * 0.3f)))
                                 : colour;
    const auto arrowColour = colour.withAlpha ((juce::uint8) (hovered ? 255 : 217));

    // This may paint into a kept sprite and not run on each paint, so whatever it uses that can
    // change with hover or palette must also be in the key below.
    const auto paintStill = [&] (juce::Graphics& s)
    {
        s.setColour (stillColour);
        if (still == dotted)
            fillStillDashes (s, line, 6.0f, 2.0f, thickness);
        else if (still == feedbackDashes)
            fillStillDashes (s, line, 7.0f, 4.0f, thickness);
        else
            strokeWholeLine (s, line, thickness);
        if (! arrow)
            return;
        const auto tip = line.points.back();
        const auto before = line.points[line.points.size() - 2];
        const auto d = tip - before;
        // The floor avoids dividing by zero when the last two points coincide. The direction is
        // then zero and the head shrinks to a point at the tip.
        const float size = std::max (std::hypot (d.x, d.y), 0.01f);
        const juce::Point<float> u { d.x / size, d.y / size };
        // For a line arriving to the right, u is (1, 0) and n is (0, 1): the two rear corners lie
        // 5.5 behind the tip and 3 to either side of it.
        const auto base = tip - u * 5.5f;
        const juce::Point<float> n { -u.y, u.x };
        juce::Path head;
        head.addTriangle (base + n * 3.0f, tip, base - n * 3.0f);
        s.setColour (arrowColour);
        s.fillPath (head);
    };
    // Thickness enters the key in thousandths, so 1.5 becomes 1500 and stays distinct from 1.0,
    // which a plain integer cast would not manage. The shape of the route is not part of the key.
    const StrokeSprite::Key key { (juce::uint32) still, stillColour.getARGB(), arrowColour.getARGB(), (juce::uint32) arrow,
                                  (juce::uint32) juce::roundToInt (thickness * 1000.0f) };
    // The margin leaves room for half the stroke, its round joins and the arrow's side corners,
    // which reach beyond the bounds of the bare path.
    line.still.draw (g, line.path.getBounds().expanded (thickness + 7.0f), key, paintStill);

    if (still == underFlow)
    {
        g.setColour (colour);
        paintRouteFlow (g, line, thickness);
    }
}

void PatchRoutingPage::strokeWholeLine (juce::Graphics& g, ChartLine& line, float thickness)
{
    // The outline is kept for the last thickness only, so hovering a line rebuilds it and leaving
    // rebuilds it again. Exact comparison works because paintRoute picks the thickness from three
    // constants.
    if (line.strokeThickness != thickness)
    {
        line.stroke.clear();
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (line.stroke, line.path);
        line.strokeThickness = thickness;
    }
    g.fillPath (line.stroke);
}

// Adds the part of the line between distances a and b as one sub-path that follows the corners.
// With points at distances 0, 10 and 25, a span from 8 to 14 starts at 8, passes the corner at 10
// and ends at 14. The argument first only saves searching; it must not lie beyond the segment that
// holds a.
void PatchRoutingPage::appendRouteSpan (juce::Path& path, const ChartLine& line, float a, float b, size_t first)
{
    if (line.points.size() < 2 || a >= b)
        return;
    bool started = false;
    // Segment j joins points j - 1 and j, so a start index of 0 is raised to 1.
    for (size_t j = std::max (first, (size_t) 1); j < line.points.size(); ++j)
    {
        const float c0 = line.cumulative[j - 1];
        const float c1 = line.cumulative[j];
        // A segment that ends exactly at a is skipped too, so the span does not open with a piece
        // of no length.
        if (c1 <= a)
            continue;
        if (c0 >= b)
            break;
        // Two equal points would make a segment of zero length; the floor keeps the division in
        // the lambda below finite.
        const float segment = std::max (c1 - c0, 0.0001f);
        const auto at = [&] (float distance)
        { return line.points[j - 1] + (line.points[j] - line.points[j - 1]) * ((distance - c0) / segment); };
        if (! started)
        {
            path.startNewSubPath (at (std::max (c0, a)));
            started = true;
        }
        path.lineTo (at (std::min (c1, b)));
    }
}

// The dashes of a line that feed back or carry nothing never move: their
// outline is made once per line and thickness and filled on every paint.
void PatchRoutingPage::fillStillDashes (juce::Graphics& g, ChartLine& line, float period, float dashLength, float thickness)
{
    // The dash length is not compared. That holds while each period is used with a single dash
    // length, as 6 with 2 and 7 with 4 are; another length for the same period would get the old
    // outline.
    if (line.dashThickness != thickness || line.dashPeriod != period)
    {
        juce::Path spans;
        size_t segment = 1;
        for (float d = 0.0f; d < line.length; d += period)
        {
            // The distance d only grows, so segment never has to go back and the points are walked
            // once for all the dashes together.
            while (segment + 1 < line.points.size() && line.cumulative[segment] <= d)
                ++segment;
            // The last dash is cut at the end of the line: a length of 13 with period 6 and dash 2
            // gives 0 to 2, 6 to 8 and 12 to 13.
            appendRouteSpan (spans, line, d, std::min (d + dashLength, line.length), segment);
        }
        line.dashes.clear();
        if (! spans.isEmpty())
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (line.dashes, spans);
        line.dashThickness = thickness;
        line.dashPeriod = period;
    }
    g.fillPath (line.dashes);
}

// The running dashes, 9 of every 14 units, with rounded ends. A dash on one
// straight level or upright piece of the line is exactly a rectangle with
// half-round ends and is filled as one; the rest go into one path, stroked once
// (the dashes of a line never overlap, so this paints what stroking each would).
void PatchRoutingPage::paintRouteFlow (juce::Graphics& g, const ChartLine& line, float thickness)
{
    constexpr float period = 14.0f, dashLength = 9.0f;
    const auto t = (float) flowClock();
    // The pattern moves 12.5 units per 1000 counts of the clock, so it repeats every 1120 counts.
    // All lines read the same clock and so run at the same speed.
    const float phase = std::fmod (t * 12.5f * 0.001f, period);
    const float half = thickness * 0.5f;

    // This path is a member shared by all lines; without clearing, the dashes of the line painted
    // before would be drawn again in this colour.
    flowSpans.clear();
    size_t segment = 1;
    // Starts one period early so that a dash can slide in at the source. At phase 10 the first d
    // is -4 and the visible part runs from 0 to 5; at phase 3 it is -11, ends at -2 and is
    // skipped.
    for (float d = phase - period; d < line.length; d += period)
    {
        const float a = std::max (d, 0.0f);
        const float b = std::min (d + dashLength, line.length);
        if (a >= b)
            continue;
        while (segment + 1 < line.points.size() && line.cumulative[segment] <= a)
            ++segment;
        // The dash must end within the segment it starts in; one that turns a corner needs the
        // path with its curved joins.
        if (segment < line.points.size() && b <= line.cumulative[segment])
        {
            const auto p0 = line.points[segment - 1];
            const auto p1 = line.points[segment];
            if (p0.x == p1.x || p0.y == p1.y)
            {
                const float c0 = line.cumulative[segment - 1];
                const float length = std::max (line.cumulative[segment] - c0, 0.0001f);
                const auto s = p0 + (p1 - p0) * ((a - c0) / length);
                const auto e = p0 + (p1 - p0) * ((b - c0) / length);
                // Growing the bare span by half the thickness on all sides adds the round caps: a
                // dash of 9 at thickness 1.5 becomes 10.5 by 1.5.
                g.fillRoundedRectangle (juce::Rectangle<float> (s, e).expanded (half), half);
                continue;
            }
        }
        appendRouteSpan (flowSpans, line, a, b, segment);
    }
    if (! flowSpans.isEmpty())
        g.strokePath (flowSpans, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PatchRoutingPage::paintAmountHandles (juce::Graphics& g)
{
    const auto accent = palette::get().destructive;
    // Counted ahead of the drawing because the total decides the form of every handle: with more
    // than three feedback routes they shrink to dots, except the one on the hovered route.
    int feedbackCount = 0;
    for (const auto& line : lines)
        feedbackCount += line.feedback ? 1 : 0;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].feedback)
            continue;
        const auto h = lines[i].handle;
        if (feedbackCount > 3 && hoverRoute != (int) i)
        {
            g.setColour (accent);
            g.fillEllipse (h.x - 1.8f, h.y - 1.8f, 3.6f, 3.6f);
            continue;
        }
        const float amount = graph.routes[i].amount;
        const juce::Rectangle<float> box (h.x - 13.0f * sx(), h.y - 5.5f * sy(), 26.0f * sx(), 11.0f * sy());
        g.setColour (palette::get().canvasBackground);
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (box, 2.0f, 0.9f);
        // The amount bar fills its share of the box width less 1.5 at each side: a box 26 wide at
        // amount 0.5 gets a bar of 11.5. A negative amount gives no bar.
        g.fillRect (juce::Rectangle<float> (box.getX() + 1.5f, box.getBottom() - 3.4f,
                                            std::max (std::max (box.getWidth() - 3.0f, 0.0f) * amount, 0.0f), 1.6f));
        g.setFont (fonts::forRole (fonts::Caption));
        g.drawText ("FB " + juce::String (juce::roundToInt (amount * 100.0f)), box, juce::Justification::centred, false);
    }
}

void PatchRoutingPage::paintConnectDrag (juce::Graphics& g)
{
    // A negative source means no drag is under way; it must be ruled out before it is used as an
    // index.
    if (connectSource < 0)
        return;
    const auto start = modules[(size_t) connectSource].output;
    const auto end = dragPoint;
    // The control points sit 45 percent of the horizontal distance away, but at least 24 units:
    // 200 apart gives 90, 20 apart gives 24. The band thus leaves the output to the right even
    // when the pointer is straight above or to its left.
    const float c = std::max (std::abs (end.x - start.x) * 0.45f, 24.0f);
    juce::Path band;
    band.startNewSubPath (start);
    band.cubicTo (start.x + c, start.y, end.x - c, end.y, end.x, end.y);
    juce::Path dashed;
    const float pattern[] = { 5.0f, 3.0f };
    juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createDashedStroke (dashed, band, pattern, 2);
    const auto colour = moduleColour (connectSource).withAlpha ((juce::uint8) 242);
    g.setColour (colour);
    g.fillPath (dashed);
    g.fillEllipse (end.x - 3.0f, end.y - 3.0f, 6.0f, 6.0f);
}

// A module box changes only with what it shows (hover, reach, level, switch,
// subtitle, colours), so each is drawn from a kept sprite.
void PatchRoutingPage::paintModule (juce::Graphics& g, int m)
{
    // Title and subtitle together need 25 units of height, so a lower box gets an empty subtitle
    // and the parameters are not read for it.
    const auto subtitle = modules[(size_t) m].box.getHeight() >= 28.0f ? moduleSubtitle (m) : juce::String();
    bool routeEnds = false;
    bool routeStarts = false;
    for (const auto& route : graph.routes)
    {
        routeEnds = routeEnds || route.to == m;
        routeStarts = routeStarts || route.from == m;
    }
    const float level = juce::jlimit (0.0f, 1.0f, levels[(size_t) m]);
    auto key = CachedLayer::paletteKey();
    const auto box = modules[(size_t) m].box;
    // Copies the bit pattern of the float, so the slightest change gives a new key. A numeric cast
    // would turn nearly all levels between 0 and 1 into 0.
    const auto bits = [] (float v)
    {
        juce::uint32 u = 0;
        std::memcpy (&u, &v, sizeof (u));
        return u;
    };
    // These are the conditions paintModuleBox works from. One added there must be added here as
    // well, or the box keeps its old look when that condition changes.
    const bool flags[] = { reachable[(size_t) m], reachesOut[(size_t) m], hoverModule == m, connectSource >= 0 && connectSource != m,
                           isModuleOff (m), routeEnds, routeStarts };
    juce::uint32 packed = 0;
    // Each flag gets its own bit, the first ending up highest: with only the first and last of the
    // seven set, packed is 64 + 1 = 65.
    for (const bool f : flags)
        packed = (packed << 1) | (f ? 1u : 0u);
    key.insert (key.end(), { packed, bits (level), bits (sy()), moduleColour (m).getARGB(), offRule().getARGB(), (juce::uint32) subtitle.hashCode(),
                             (juce::uint32) subtitle.length() });
    // The connection dots reach outside the box. A hovered output centred on the edge extends 3.4
    // * sy() + 2 with its halo, which this margin covers.
    const float margin = 6.0f * sy() + 4.0f;
    moduleSprites[(size_t) m].draw (g, box.expanded (margin), key, [&] (juce::Graphics& layer) { paintModuleBox (layer, m, subtitle, routeEnds, routeStarts); });
}

void PatchRoutingPage::paintModuleBox (juce::Graphics& g, int m, const juce::String& subtitle, bool routeEnds, bool routeStarts)
{
    const auto& p = palette::get();
    const bool reach = reachable[(size_t) m];
    // A box has three grades besides off: not reached, reached without also reaching out, and
    // live, which needs both. The outline, title and status mark below are chosen from these.
    const bool live = reach && reachesOut[(size_t) m];
    const bool hovered = hoverModule == m;
    const bool candidate = connectSource >= 0 && connectSource != m;
    const bool off = isModuleOff (m);
    const auto colour = moduleColour (m);
    const auto box = modules[(size_t) m].box;
    const float corner = p.controlCorner;

    auto body = hovered ? p.surface.interpolatedWith (juce::Colours::white, 0.08f) : p.surface;
    // Off is tested before reach, here and for the side strip and the title, so a switched-off
    // module looks the same whether reached or not.
    body = body.withMultipliedAlpha (off ? 0.35f : (reach ? 1.0f : 0.55f));
    g.setColour (body);
    g.fillRoundedRectangle (box, corner);

    const float level = juce::jlimit (0.0f, 1.0f, levels[(size_t) m]);
    // The level fills the box from the left, inset by 1: a box 102 wide at level 0.5 gets 50.
    // Levels up to 0.002 draw nothing.
    if (! off && level > 0.002f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 41));
        g.fillRoundedRectangle (box.getX() + 1.0f, box.getY() + 1.0f, std::max (box.getWidth() - 2.0f, 0.0f) * level,
                                std::max (box.getHeight() - 2.0f, 0.0f), corner - 1.0f);
    }

    g.setColour (hovered ? colour : (candidate ? p.accentWarm : (live ? p.gridLine : offRule())));
    g.drawRoundedRectangle (box, corner, hovered || candidate ? 1.4f : 1.0f);

    g.setColour (colour.withAlpha ((juce::uint8) (off ? 76 : (reach ? 255 : 89))));
    g.fillRoundedRectangle (box.getX(), box.getY() + 3.0f, 3.0f, std::max (box.getHeight() - 6.0f, 0.0f), 1.5f);

    const auto titleColour = off ? p.textSecondary.darker (0.3f)
                                 : (live ? p.traceLight : (reach ? p.textSecondary : p.textSecondary.darker (0.45f)));
    const auto title = Graph::moduleLabel (m).toUpperCase();
    const float tx = box.getX() + 9.0f;
    // Leaves 9 units at the left for the colour strip and 24 at the right for the status mark, so
    // a box 100 wide has 67 for text.
    const float tw = std::max (std::max (box.getRight() - tx, 0.0f) - 24.0f, 0.0f);
    g.setFont (fonts::forRole (fonts::Control));
    g.setColour (titleColour);
    if (subtitle.isNotEmpty())
    {
        // Centres a block of 25: 12 for the title, a gap of 1 and 12 for the subtitle. At the
        // minimum height of 28 that leaves 1.5 above and below.
        const float ty = box.getY() + (box.getHeight() - 25.0f) / 2.0f;
        g.drawText (title, juce::Rectangle<float> (tx, ty, tw, 12.0f), juce::Justification::centredLeft, false);
        g.setFont (fonts::forRole (fonts::Caption));
        g.setColour (p.textSecondary.withAlpha (off ? 0.4f : 0.85f));
        // A long effect chain is kept on one line and may be squeezed to 80 percent of its width
        // before it is shortened.
        g.drawFittedText (subtitle, juce::Rectangle<int> (juce::roundToInt (tx), juce::roundToInt (ty + 13.0f), juce::roundToInt (tw), 12),
                          juce::Justification::centredLeft, 1, 0.8f);
    }
    else
    {
        g.drawText (title, juce::Rectangle<float> (tx, box.getY(), tw, box.getHeight()), juce::Justification::centredLeft, false);
    }

    // The dash marks a module that is reached but not live. One that is not reached gets no mark,
    // only the fainter colours.
    const juce::String status = off ? juce::String ("OFF") : (reach && ! live ? dash : juce::String());
    if (status.isNotEmpty())
    {
        g.setFont (fonts::forRole (fonts::Chip));
        g.setColour (off ? p.textSecondary.withAlpha ((juce::uint8) 140) : p.accentWarm);
        g.drawText (status, juce::Rectangle<float> (box.getX(), box.getY(), std::max (box.getWidth() - 7.0f, 0.0f), box.getHeight()),
                    juce::Justification::centredRight, false);
    }

    const auto& module = modules[(size_t) m];
    // Modules up to sub show an input dot only while a route ends at them; later ones always show
    // it. The output module follows the same rule for its output dot below.
    if (m > Graph::sub || routeEnds)
    {
        const float r = (candidate ? 3.2f : 2.2f) * sy();
        g.setColour (candidate ? p.accentWarm : (reach ? p.gridLine : offRule()));
        g.fillEllipse (module.input.x - r, module.input.y - r, 2.0f * r, 2.0f * r);
    }
    if (m != Graph::output || routeStarts)
    {
        const auto dot = routeStarts ? colour : p.gridLine;
        float r = 2.6f * sy();
        if (hovered)
        {
            r = 3.4f * sy();
            const float halo = r + 2.0f;
            g.setColour (colour.withAlpha ((juce::uint8) 71));
            // The halo is filled before the dot, which would otherwise be tinted by it.
            g.fillEllipse (module.output.x - halo, module.output.y - halo, 2.0f * halo, 2.0f * halo);
        }
        g.setColour (dot);
        g.fillEllipse (module.output.x - r, module.output.y - r, 2.0f * r, 2.0f * r);
    }
}

void PatchRoutingPage::paintButtons (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.setFont (fonts::forRole (fonts::Switch));
    for (int i = 0; i < buttonCount; ++i)
    {
        // Undo and redo follow their stacks at paint time, and a disabled button ignores the
        // pointer, so it does not light up when nothing can be undone or redone.
        const bool disabled = (i == undoButton && undoStack.empty()) || (i == redoButton && redoStack.empty());
        const bool hovered = hoverButton == i && ! disabled;
        const auto area = buttons[(size_t) i];
        g.setColour (p.graphEdge);
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (hovered ? p.gridLine.brighter (0.4f) : p.gridLine.withAlpha (disabled ? 0.4f : 1.0f));
        g.drawRoundedRectangle (area, 2.0f, 0.8f);
        g.setColour (hovered ? p.traceLight : p.textSecondary.darker (0.15f).withAlpha (disabled ? 0.4f : 1.0f));
        g.drawText (buttonLabel (i), area, juce::Justification::centred, false);
    }
}
} // namespace brevalon
