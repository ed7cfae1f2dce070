// The envelope canvas: grid, the drawn curve with its glow, the curve as
// modulation bends it, the bands, columns and handles of routed targets, the
// highlights of a source drag, the sustain mark, the playhead of the running
// envelope, the time captions and the editable nodes (which every canvas draws).

#include "engine/modulation/CurveStore.h"
#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CanvasPainters.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float dashBlend = 0.35f; // dashes blend this far toward the bright ink

    juce::Font captionFont()
    {
        return fonts::make (9.5f, false, 0.0f, 2);
    }

    juce::Colour dashColour (juce::Colour c)
    {
        return c.interpolatedWith (palette::brightInk(), dashBlend).withAlpha (0.6f);
    }

    // Lays a wide, faint, round-capped stroke under a line. Callers draw their dashes after it,
    // since the other order would veil the dashes.
    void strokeGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float level)
    {
        g.setColour (colour.withAlpha (glowAlpha (level * 0.1f)));
        g.strokePath (path, juce::PathStrokeType (glowWidth (3.5f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // A curve closed down to level 0 under its ends.
    juce::Path areaUnder (const juce::Path& curve, const std::vector<CurveNode>& nodes, juce::Rectangle<float> r)
    {
        juce::Path area (curve);
        // With no nodes, back() and front() below would be undefined, and a single node encloses
        // no area, so the copy goes back unclosed.
        if (nodes.size() < 2)
            return area;
        // Assumes the curve runs from the first node to the last: the outline drops below the last
        // node, returns along level 0 to below the first, and closing it climbs back to the start.
        area.lineTo (canvasPoint (r, nodes.back().x, 0.0f));
        area.lineTo (canvasPoint (r, nodes.front().x, 0.0f));
        area.closeSubPath();
        return area;
    }
} // namespace

juce::Colour ModulatorPanel::curveColour() const
{
    return lookAdjustedColour (panelAccentOf (*this));
}

juce::Colour ModulatorPanel::sourceColour (const juce::String& sourceId)
{
    return lookAdjustedColour (modSourceColour (modSourceIndex (sourceId)));
}

// The empty rectangle stands for "no band"; paintNodes draws a band only from one pixel in both
// directions, so it needs no flag of its own.
juce::Rectangle<int> ModulatorPanel::bandRectangle() const
{
    return bandActive ? juce::Rectangle<int> (bandStart, bandEnd) : juce::Rectangle<int>();
}

juce::Path ModulatorPanel::segmentPath (const std::vector<CurveNode>& nodes, int segment, float curve, juce::Rectangle<float> r) const
{
    return buildSegmentPath (nodes, segment, curve, r);
}

// Tells whether the bands and columns of a destination should pulse: one of its routes is hovered,
// or a source is being dragged and a route is shown. A routed destination can therefore be
// inactive, which is why callers test for routes separately.
bool ModulatorPanel::isRouteActive (const juce::String& destinationId) const
{
    for (const auto& route : collectIncomingModRoutes (&processor, destinationId))
        if (route.hovered || (dropSource.isNotEmpty() && route.shown))
            return true;
    return false;
}

//==============================================================================
void ModulatorPanel::paintEnvelopeCanvas (juce::Graphics& g, juce::Rectangle<float> plot, int envelope)
{
    // Restores the caller's clip region on return; the reduction further down would otherwise
    // outlive this call.
    const juce::Graphics::ScopedSaveState save (g);
    const auto* model = currentModel();
    const auto colour = curveColour();
    const auto nodes = currentNodes();
    // Publishes the address of the local node list for the duration of the paint. It is declared
    // after the list, so the pointer is put back before the list is destroyed and cannot dangle.
    const juce::ScopedValueSetter<const std::vector<CurveNode>*> readOnce (nodesWhilePainting, &nodes);

    // The grid and the drawn curve stay while the envelope runs.
    layerKey.clear();
    // The key is written from the nodes alone. Live modulation, playhead and captions are painted
    // outside the layer, so their movement does not enter the key.
    LayerKeyWriter { layerKey }.nodes (nodes);
    drawCanvasLayer (g, plot,
                     [&] (juce::Graphics& layer)
                     {
                         // Without a model the grid falls back to 8 by 8. The grid gets 1.0
                         // instead of 0.4 while snapping is on, so the snap state shows.
                         paintCurveGrid (layer, plot, false, model != nullptr ? model->gridColumns() : 8,
                                         model != nullptr ? model->gridRows() : 8, 0.42f, isSnapOn() ? 1.0f : 0.4f, isCanvasThemed());
                         const auto curve = buildCurvePath (nodes, plot);
                         paintGlowingCurve (layer, curve, areaUnder (curve, nodes, plot), plot, colour);
                     });
    // Set after the layer is drawn, so it limits only what follows, including nodes and handles at
    // the edges. The container rounds outward: a plot from 10.4 to 200.6 is clipped at 10 and 201,
    // keeping its partly covered edge pixels.
    g.reduceClipRegion (plot.getSmallestIntegerContainer());
    paintModulatedCurve (g, plot);
    paintNodeModulation (g, plot);

    // A negative index means there is no sustain node; the upper bound guards the access to the
    // node list.
    if (const int s = sustainNodeIndex(); s >= 0 && s < (int) nodes.size())
    {
        const float x = plot.getX() + plot.getWidth() * nodes[(size_t) s].x;
        // A node's x is a fraction of the plot and may lie outside it. In a plot 200 wide starting
        // at 10, x = 1.2 lands at 250, beyond the right edge at 210, so neither line nor letter is
        // drawn.
        if (x >= plot.getX() && x <= plot.getRight())
        {
            g.setColour (palette::brightInk().withAlpha (0.35f));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, plot.getY(), 1.0f, plot.getHeight()));
            g.setColour (palette::brightInk().withAlpha (0.45f));
            g.setFont (captionFont());
            g.drawText ("S", juce::Rectangle<float> (x + 2.0f, plot.getY() + 1.0f, 10.0f, 10.0f), juce::Justification::centredLeft, false);
        }
    }
    paintEnvelopePlayhead (g, plot, envelope);
    paintEnvelopeTimes (g, plot);
    paintNodes (g, nodes, colour);
}

// Draws the envelope as its modulated stages shape it, in the colour of the source that drives the
// stage times. It is a second curve over the drawn one, which stays visible for comparison, and
// needs at least two nodes to have a segment.
void ModulatorPanel::paintModulatedCurve (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr || ! model->hasStageModulation())
        return;
    const auto modulated = model->modulatedNodes();
    if (modulated.size() < 2)
        return;
    const auto colour = sourceColour (stageTimeSource());
    const auto path = buildCurvePath (modulated, plot);
    strokeGlow (g, path, colour, canvasGlow);
    paintFlowingDashes (g, path, dashColour (colour), 1.0f, flowPhase(), canvasGlow);
}

// Works in two passes. The first shows existing routes: a band, a live curve, perhaps a trace and
// a handle for routed segments, then columns for node levels. The second runs only during a source
// drag and covers the first with a veil before lighting up the possible targets.
void ModulatorPanel::paintNodeModulation (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto nodes = currentNodes();
    // A drag is enough to continue without routes, because the drop highlights are wanted even
    // when nothing is routed yet.
    if (currentEnvelopeModel() == nullptr || nodes.size() < 2 || (! hasTargetRoutes() && dropSource.isEmpty()))
        return;
    const float pulse = glowPulse();
    const int n = (int) nodes.size();

    // Segment i joins node i - 1 to node i, so counting starts at 1. The segment number also
    // serves as its target code.
    for (int i = 1; i < n; ++i)
    {
        const auto id = modTargetParameterId (i);
        if (id.isEmpty() || collectIncomingModRoutes (&processor, id).empty())
            continue;
        const auto source = handleSource (i);
        const auto colour = sourceColour (source);
        const auto range = targetRange (i);
        const bool active = isRouteActive (id);
        // The range ends are parameter values and must pass through curveParameter before they can
        // bend a segment; the band fills the space between the two bends.
        const auto band = segmentBandPath (nodes, i, curves::curveParameter (range.low), curves::curveParameter (range.high), plot);
        // An active route adds the pulse to its resting alpha: at a pulse of 0.5 the fill has 0.17
        // instead of 0.1.
        g.setColour (colour.withAlpha (active ? 0.1f + 0.14f * pulse : 0.1f));
        g.fillPath (band);
        g.setColour (colour.withAlpha (active ? 0.28f + 0.22f * pulse : 0.24f));
        g.strokePath (band, juce::PathStrokeType (1.0f));

        // Base value plus current modulation, held to the parameter range: 0.7 + 0.5 gives 1. A
        // modulation that is not finite counts as 0, so the curve falls back to its base instead
        // of passing NaN into the path.
        const float live = juce::jlimit (0.0f, 1.0f, modTargetValue (i) + params::finiteOr (processor.matrix.getModulatedValue (id), 0.0f));
        const auto livePath = segmentPath (nodes, i, curves::curveParameter (live), plot);
        strokeGlow (g, livePath, colour, canvasGlow);
        paintFlowingDashes (g, livePath, dashColour (colour), 1.0f, flowPhase(), canvasGlow);

        // The trace appears for a segment under the pointer or being dragged, and only if the
        // recorded samples belong to its source. Requiring two samples also keeps the division by
        // traceCount - 1 below from being a division by zero.
        const bool targeted = hoveredTarget == i || draggedTarget == i || hoveredSegment == i;
        if (targeted && source == tracedSource && traceCount >= 2)
        {
            const auto& a = nodes[(size_t) i - 1];
            const auto& b = nodes[(size_t) i];
            // The trace swings between the heights that the two range ends give at the middle of
            // the segment. On a falling segment the low end may lie higher on screen; the signed
            // difference used below handles both directions.
            const float yLow = canvasLevelY (plot, a.level + (b.level - a.level) * curves::shape (0.5f, curves::curveParameter (range.low)));
            const float yHigh = canvasLevelY (plot, a.level + (b.level - a.level) * curves::shape (0.5f, curves::curveParameter (range.high)));
            const bool bipolar = isSourceBipolar (&processor, modSourceIndex (source));
            juce::Path trace;
            juce::Point<float> last;
            for (int k = 0; k < traceCount; ++k)
            {
                // Reads the ring from the oldest sample to the newest, which sits just before the
                // write index. Adding two lengths keeps the remainder from going negative: with
                // length 8, write index 2 and 5 samples, k = 0 gives 13 % 8 = 5.
                float v = traceRing[(size_t) ((traceWriteIndex - traceCount + k + 2 * traceLength) % traceLength)];
                // Maps -1 to 1 onto 0 to 1, so -0.5 becomes 0.25; unipolar samples are used as
                // they are.
                if (bipolar)
                    v = (v + 1.0f) * 0.5f;
                // Spreads the samples over the width of the segment, the first at its left node
                // and the last at its right node, whatever their number.
                const float x = plot.getX() + plot.getWidth() * (a.x + (b.x - a.x) * (float) k / (float) (traceCount - 1));
                last = { x, yLow + juce::jlimit (0.0f, 1.0f, v) * (yHigh - yLow) };
                if (k == 0)
                    trace.startNewSubPath (last);
                else
                    trace.lineTo (last);
            }
            g.setColour (colour.withAlpha ((juce::uint8) 140));
            g.strokePath (trace, juce::PathStrokeType (1.2f));
            g.setColour (colour);
            // After the loop, last holds the newest sample, so the dot marks the present value.
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (last));
        }

        // A point at the origin means that there is no handle to draw.
        const auto handle = handlePoint (i);
        if (source.isNotEmpty() && handle != juce::Point<float>())
        {
            const auto& a = nodes[(size_t) i - 1];
            const auto& b = nodes[(size_t) i];
            // The connecting line starts 72 % of the way along the drawn segment, using its stored
            // curve and not the live one, so its foot does not move with the modulation.
            const auto from = canvasPoint (plot, a.x + 0.72f * (b.x - a.x), a.level + (b.level - a.level) * curves::shape (0.72f, b.curve));
            g.setColour (colour.withAlpha ((juce::uint8) 76));
            g.drawLine ({ from, handle }, 1.0f);
            paintModulationHandle (g, handle, colour, hoveredTarget == i || draggedTarget == i, routeRangeWidth (source, id));
        }
    }

    // Node levels use other target codes than segments. The sustain target is passed
    // unconditionally because paintTargetColumn itself returns for a target without parameter,
    // node or route.
    paintTargetColumn (g, plot, sustainTarget);
    for (int i = 1; i < n; ++i)
        if (nodeLinkOf (i) >= 0)
            paintTargetColumn (g, plot, nodeLevelTarget (i));

    if (dropSource.isEmpty())
        return;

    // A source hovers for a drop: every target it could land on lights up.
    const auto& p = palette::get();
    // The veil dims the grid, curves, bands and handles painted so far. The highlights have to
    // come after it, or they would be dimmed too.
    g.setColour ((isCanvasThemed() ? p.toneOverride : palette::wellColour()).withAlpha ((juce::uint8) 158));
    g.fillRect (plot);
    const auto colour = sourceColour (dropSource);
    for (int i = 1; i < n; ++i)
    {
        if (! isModTarget (i))
            continue;
        const bool target = dropTarget == i;
        const auto path = segmentPath (nodes, i, nodes[(size_t) i].curve, plot);
        // A wide soft stroke goes under a narrow strong one. The segment under the drag gets the
        // thicker pair and the pulse; the other candidates stay faint and still.
        g.setColour (colour.withAlpha (target ? juce::jlimit (0.0f, 1.0f, 0.3f + 0.4f * pulse) : 0.18f));
        g.strokePath (path, juce::PathStrokeType (target ? 7.0f : 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (target ? colour : colour.withAlpha ((juce::uint8) 115));
        g.strokePath (path, juce::PathStrokeType (target ? 2.0f : 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        if (target)
        {
            const float c = nodes[(size_t) i].curve;
            // Previews the reach of a new route as half a unit of curve to both sides: a curve of
            // 0.2 gives -0.3 to 0.7. The stored curve is already a bend, so curveParameter is not
            // applied here.
            const auto band = segmentBandPath (nodes, i, c - 0.5f, c + 0.5f, plot);
            g.setColour (colour.withAlpha (0.1f + 0.08f * pulse));
            g.fillPath (band);
            g.setColour (colour.withAlpha ((juce::uint8) 115));
            g.strokePath (band, juce::PathStrokeType (1.0f));
            g.setColour (colour.withAlpha ((juce::uint8) 217));
            g.drawEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (handlePointOf (nodes, i, plot, 0.0f)), 1.6f);
        }
    }
    for (int i = 1; i < n; ++i)
        if (isUserNode (i))
            paintLinkRing (g, canvasPoint (plot, nodes[(size_t) i].x, nodes[(size_t) i].level), colour,
                           dropTarget == nodeLevelTarget (i), pulse);

    const int s = sustainNodeIndex();
    // Unlike the loops above, this accepts node 0. The sustain level is offered for a drop only if
    // it has a destination parameter.
    if (s >= 0 && s < n && sustainDestinationId().isNotEmpty())
    {
        const bool target = dropTarget == sustainTarget;
        const auto point = canvasPoint (plot, nodes[(size_t) s].x, nodes[(size_t) s].level);
        const float width = target ? 7.0f : 3.0f;
        g.setColour (colour.withAlpha (target ? juce::jlimit (0.0f, 1.0f, 0.3f + 0.4f * pulse) : 0.14f));
        g.fillRect (juce::Rectangle<float> (point.x - width * 0.5f, plot.getY(), width, plot.getHeight()));
        g.setColour (target ? colour : colour.withAlpha ((juce::uint8) 102));
        g.fillRect (juce::Rectangle<float> (point.x - 0.5f, plot.getY(), 1.0f, plot.getHeight()));
        paintLinkRing (g, point, colour, target, pulse);
        if (target)
        {
            const float value = sustainValue();
            // Both ends are clamped separately, so the preview shortens at the limits: a value of
            // 0.8 spans 0.3 to 1.0, not 0.3 to 1.3.
            const float top = canvasLevelY (plot, juce::jlimit (0.0f, 1.0f, value + 0.5f));
            const float bottom = canvasLevelY (plot, juce::jlimit (0.0f, 1.0f, value - 0.5f));
            g.setColour (colour.withAlpha (0.12f + 0.08f * pulse));
            g.fillRect (juce::Rectangle<float> (point.x - 5.0f, top, 10.0f, std::max (1.0f, bottom - top)));
        }
    }
}

// Shows modulation of a node's level as an upright column at the node: its ends are the modulation
// range, the bright bar across it the live value. The code selects both the parameter and the
// node, and an unrouted target leaves the canvas untouched.
void ModulatorPanel::paintTargetColumn (juce::Graphics& g, juce::Rectangle<float> plot, int code)
{
    const auto id = modTargetParameterId (code);
    const int k = nodeTargetIndex (code);
    const auto nodes = currentNodes();
    if (id.isEmpty() || k < 0 || k >= (int) nodes.size() || collectIncomingModRoutes (&processor, id).empty())
        return;
    const auto source = handleSource (code);
    const auto colour = sourceColour (source);
    const float pulse = glowPulse();
    const bool active = isRouteActive (id);
    const float base = nodeTargetValue (code);
    const auto range = modulationRange (id, base);
    const float x = plot.getX() + plot.getWidth() * nodes[(size_t) k].x;
    const float top = canvasLevelY (plot, range.high);
    // Screen y grows downward, so the high end of the range is the top edge. The minimum height of
    // one pixel keeps a range of zero depth visible.
    const auto column = juce::Rectangle<float> (x - 3.5f, top, 7.0f, std::max (1.0f, canvasLevelY (plot, range.low) - top));
    const float corner = palette::get().chipCorner;
    g.setColour (colour.withAlpha (active ? 0.12f + 0.14f * pulse : 0.12f));
    g.fillRoundedRectangle (column, corner);
    g.setColour (colour.withAlpha (active ? 0.3f + 0.22f * pulse : 0.26f));
    // Half a pixel of inset keeps the one-pixel outline inside the filled column.
    g.drawRoundedRectangle (column.reduced (0.5f), corner, 1.0f);

    const float live = juce::jlimit (0.0f, 1.0f, base + params::finiteOr (processor.matrix.getModulatedValue (id), 0.0f));
    const float y = canvasLevelY (plot, live);
    g.setColour (colour.withAlpha (0.2f));
    g.fillRect (juce::Rectangle<float> (14.0f, 5.0f).withCentre ({ x, y }));
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (14.0f, 2.0f).withCentre ({ x, y }));

    const auto handle = handlePoint (code);
    // Without a handle the column and its live bar remain; only the connector and the handle are
    // left out.
    if (handle == juce::Point<float>())
        return;
    g.setColour (colour.withAlpha (0.3f));
    // The handle may sit on either side of the node, so the edges are sorted to keep the width
    // from becoming negative.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (x, handle.x), handle.y - 0.5f, std::max (x, handle.x), handle.y + 0.5f));
    paintModulationHandle (g, handle, colour, hoveredTarget == code || draggedTarget == code, routeRangeWidth (source, id));
}

// Places a dot from five atomics of the envelope: field 0 gates the drawing, 2 gives the stage, 4
// the progress within it, 3 the level the stage started from and 1 the height of the dot. Relaxed
// loads promise no common moment for the five, so they are checked one by one.
void ModulatorPanel::paintEnvelopePlayhead (juce::Graphics& g, juce::Rectangle<float> plot, int e)
{
    if (currentEnvelopeModel() == nullptr || e < 0 || e >= envelopeCount)
        return;
    const auto& fields = processor.display.envelopes;
    const float level = fields[0][(size_t) e].load (std::memory_order_relaxed);
    // Written as a negated comparison so that NaN also leaves, along with negative levels.
    if (! (level >= 0.0f))
        return;
    const auto nodes = currentNodes();
    // The stage index becomes an index only when it names a node with a successor.
    const float stage = fields[2][(size_t) e].load (std::memory_order_relaxed);
    // The finite test must precede the cast to int, which is undefined for NaN. The size becomes a
    // float before 1 is subtracted, so an empty list gives -1 and returns instead of wrapping
    // around. With 5 nodes, stages 0 to 3 pass.
    if (! std::isfinite (stage) || stage < 0.0f || stage >= (float) nodes.size() - 1.0f)
        return;
    const int s = (int) stage;
    // One number for stage and envelope, shared by both followers: stage 2 of envelope 1 gives 66.
    // Pairs stay distinct as long as there are no more than 64 stages.
    const int key = s + 64 * e;
    // A progress that is not finite becomes -1, which the next test turns into no playhead.
    const float c = playheadPosition.follow (params::finiteOr (fields[4][(size_t) e].load (std::memory_order_relaxed), -1.0f), key, false);
    if (! (c >= 0.0f))
        return;
    const auto& a = nodes[(size_t) s];
    const auto& b = nodes[(size_t) s + 1];
    const float x = a.x + (b.x - a.x) * c;
    // The stage may be running outside the visible part of the envelope; then neither its line nor
    // its live segment is drawn.
    if (! (x >= 0.0f && x <= 1.0f))
        return;

    const auto colour = curveColour();
    const float px = plot.getX() + plot.getWidth() * x;
    g.setColour (colour.withAlpha (0.25f));
    g.fillRect (juce::Rectangle<float> (px, plot.getY(), 1.0f, plot.getHeight()));

    // If the starting level is not finite, the node's own level takes its place, and
    // paintLiveSegment then finds no difference to draw.
    const float stageValue = juce::jlimit (0.0f, 1.0f, params::finiteOr (fields[3][(size_t) e].load (std::memory_order_relaxed), a.level));
    paintLiveSegment (g, plot, nodes, s, stageValue);

    const float overGain = juce::jlimit (0.0f, 1.0f, params::finiteOr (fields[1][(size_t) e].load (std::memory_order_relaxed), 0.0f));
    const float shown = playheadLevel.follow (overGain, key, false);
    const auto dot = juce::Point<float> (px, canvasLevelY (plot, juce::jlimit (0.0f, 1.0f, shown)));
    // A disc two pixels wider in the background colour leaves a one-pixel rim, which separates the
    // dot from the curve behind it.
    g.setColour (isCanvasThemed() ? palette::get().toneOverride : palette::get().graphBackground);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dot));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (dot));
}

// Draws the running segment as it really goes when its stage began at a level other than its
// node's, with the gap to the drawn segment shaded. Differences below 0.002 are skipped, as the
// two curves would coincide.
void ModulatorPanel::paintLiveSegment (juce::Graphics& g, juce::Rectangle<float> plot, const std::vector<CurveNode>& nodes, int s,
                                       float stageValue)
{
    if (s < 0 || s + 1 >= (int) nodes.size() || std::abs (stageValue - nodes[(size_t) s].level) < 0.002f)
        return;
    // Changes the start level in a copy, so the end node and the bend stay those of the drawn
    // segment and the caller's nodes are untouched.
    auto live = nodes;
    live[(size_t) s].level = stageValue;
    const auto path = buildSegmentPath (live, s + 1, nodes[(size_t) s + 1].curve, plot);

    // The area between the live segment and the drawn one.
    juce::Path between (path);
    const auto& a = nodes[(size_t) s];
    const auto& b = nodes[(size_t) s + 1];
    // Walks the drawn segment backwards, from its end to its start. The outline thus goes out
    // along the live curve and home along the drawn one; walking forwards would make it cross
    // itself.
    for (int k = 24; k >= 0; --k)
    {
        const float t = (float) k / 24.0f;
        between.lineTo (canvasPoint (plot, a.x + (b.x - a.x) * t, a.level + (b.level - a.level) * curves::shape (t, b.curve)));
    }
    between.closeSubPath();

    const auto colour = curveColour();
    const float from = canvasLevelY (plot, stageValue), to = canvasLevelY (plot, nodes[(size_t) s].level);
    // Fades from the live starting level to the drawn one. When they are less than half a pixel
    // apart the end is moved, since a gradient between two equal points has no direction.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (canvasGlow * 0.13f), plot.getX(), from, colour.withAlpha (0.0f), plot.getX(),
                                             std::abs (to - from) < 0.5f ? from + 0.5f : to, false));
    g.fillPath (between);
    strokeGlow (g, path, colour, canvasGlow);
    paintFlowingDashes (g, path, dashColour (colour), 1.0f, flowPhase(), canvasGlow);
}

// Captions the two ends of the visible window, the right one being start plus span: 0.5 and 2 give
// 2.5. A delay takes the place of the left caption, because both would occupy the same spot.
void ModulatorPanel::paintEnvelopeTimes (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return;
    const bool synced = model->isSynced();
    const double bpm = processor.currentTempo();
    const float delay = model->stageTimes().delay;
    const auto row = juce::Rectangle<float> (plot.getX(), plot.getY() + 1.0f, plot.getWidth(), 10.0f);
    g.setFont (captionFont());
    if (delay > 0.0f)
    {
        g.setColour (palette::get().accentWarm.withAlpha (0.75f));
        g.drawText ("DELAY " + formatEnvelopeTime (synced, bpm, delay), row, juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (palette::brightInk().withAlpha (0.35f));
        g.drawText (formatEnvelopeTime (synced, bpm, model->visibleStart()), row, juce::Justification::centredLeft, false);
    }
    g.setColour (palette::brightInk().withAlpha (0.35f));
    g.drawText (formatEnvelopeTime (synced, bpm, model->visibleStart() + model->visibleSpan()), row, juce::Justification::centredRight, false);
}

//==============================================================================
void ModulatorPanel::paintNodes (juce::Graphics& g, const std::vector<CurveNode>& nodes, juce::Colour colour)
{
    const float f = nodeFade;
    // Also returns for a NaN fade. A faded-out canvas skips the selection band as well as the
    // nodes and handles.
    if (! (f > 0.004f))
        return;
    const auto* model = currentModel();
    const auto* envelope = currentEnvelopeModel();
    const auto plot = plotArea();
    const float phase = shownPhase();
    // Without an envelope the marks stay empty, so no node counts as a stage.
    const auto display = envelope != nullptr ? envelope->displayNodes() : EnvelopeCurveModel::Display {};
    const auto isStage = [&] (int i)
    { return envelope != nullptr && std::find (display.marks.begin(), display.marks.end(), i) != display.marks.end(); };
    // Holds -1, which matches no node, unless a source is being dragged and the sustain level can
    // receive it.
    const int sustain = dropSource.isNotEmpty() && sustainDestinationId().isNotEmpty() ? sustainNodeIndex() : -1;
    // Without a drag the id is empty, but the colour is then unused, since no node can be a link
    // target.
    const auto dropColour = sourceColour (dropSource);

    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        // Nodes the model holds fixed get no dot; without a model all of them do.
        if (model != nullptr && ! model->canMoveNode (i))
            continue;
        const auto point = pointAt (nodes[(size_t) i], plot, phase);
        if (std::find (selectedNodes.begin(), selectedNodes.end(), i) != selectedNodes.end())
        {
            g.setColour (palette::brightInk().withAlpha (0.9f * f));
            g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (point), 1.4f);
        }
        const bool stage = isStage (i);
        // During a drag over an envelope, the sustain node and the nodes that are not stages act
        // as drop targets and take the source's colour.
        const bool linkTarget = i == sustain || (dropSource.isNotEmpty() && envelope != nullptr && ! stage);
        bool large = hoveredNode == i || draggedNode == i;
        // For a drop target, size shows where the source would land and replaces the hover state.
        // The sustain node is tested first because it has its own target code.
        if (linkTarget)
            large = dropTarget == (i == sustain ? sustainTarget : nodeLevelTarget (i));
        draw::curveNode (g, point, linkTarget ? dropColour : colour, large, stage, f);
    }

    for (int i = 1; i < (int) nodes.size(); ++i)
    {
        if (model != nullptr && ! model->hasCurveHandle (i))
            continue;
        const auto point = handlePointOf (nodes, i, plot, phase);
        const bool lit = hoveredSegment == i || draggedSegment == i;
        const auto c = lit ? colour : colour.withAlpha ((juce::uint8) 140);
        // Multiplies the fade into the alpha the colour already has: 140 of 255 is about 0.55, and
        // a fade of 0.5 leaves about 0.27.
        g.setColour (c.withAlpha (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * f)));
        const float radius = lit ? 3.5f : 2.5f;
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (point));
    }

    const auto band = bandRectangle().toFloat();
    // A click without movement, or a drag along one axis, has no area yet and draws no band.
    if (band.getWidth() >= 1.0f && band.getHeight() >= 1.0f)
    {
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 31));
        g.fillRect (band);
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 140));
        g.drawRect (band, 1.0f);
    }
}
} // namespace brevalon
