// The canvas geometry of the modulator panel: node and point mapping with the
// phase rotation of a periodic curve, grid snapping, the hit tests that
// painting, mouse editing and source drops rely on, node insertion and the
// modulation targets of an envelope canvas (sustain level, user node levels
// through their node links, segment curves) with their values and bands.
//
// Every call reads the current page afresh: the nodes are a fresh copy of the
// model's list, so a hit test never sees a list that changes under it.

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float plotInset = 4.0f;
    // Level 1 sits 8% of the plot height below the top and level 0 the same distance above the
    // bottom, which leaves a margin for nodes at the extremes.
    constexpr float levelSpan = 0.42f; // half the plot height that levels 0..1 span
    constexpr float nodeReach = 9.0f;
    constexpr float segmentReach = 8.0f;
    // Wider than nodeReach, so a modulation target can be hit from further away than a node can be
    // grabbed.
    constexpr float targetReach = 14.0f;
    constexpr float sustainLineReach = 6.0f;
    constexpr int maxCanvasNodes = 64;

    // Maps a curve x to its shown x by subtracting the phase and wrapping once, so both arguments
    // must lie in 0..1. With phase 0.25, x 0.1 gives -0.15 and is shown at 0.85. With phase 0, x 1
    // stays at the right edge.
    float shownFrom (float x, float phase) noexcept
    {
        const float t = x - phase;
        return t < 0.0f ? t + 1.0f : t;
    }

    // Inverse of shownFrom: with phase 0.25, shown 0.85 gives 1.10 and returns to 0.10. A sum of
    // exactly 1 is not wrapped, so an unrotated plot keeps its right edge at 1 and does not jump
    // to 0.
    float curveFrom (float t, float phase) noexcept
    {
        const float x = t + phase;
        return x > 1.0f ? x - 1.0f : x;
    }

    // The right and bottom edges are outside, so a plot of no width or height contains no point.
    // segmentAt relies on this before it divides by the width.
    bool inside (const juce::Rectangle<float>& r, juce::Point<float> p) noexcept
    {
        return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
    }

    // Reads the normalised 0..1 value, not the one in the parameter's own units. The caller picks
    // the fallback for an id that the state does not know.
    float parameterValue (const juce::AudioProcessorValueTreeState& state, const juce::String& id, float missing)
    {
        auto* p = state.getParameter (id);
        return p != nullptr ? params::finiteOr (p->getValue(), missing) : missing;
    }
} // namespace

//==============================================================================
juce::Rectangle<float> ModulatorPanel::plotArea() const
{
    // A canvas narrower or lower than both insets together gives a size of zero, never a negative
    // one.
    const auto c = canvasBounds().toFloat();
    return { c.getX() + plotInset, c.getY() + plotInset, std::max (0.0f, c.getWidth() - 2.0f * plotInset),
             std::max (0.0f, c.getHeight() - 2.0f * plotInset) };
}

float ModulatorPanel::toShownX (float x) const
{
    return shownFrom (x, shownPhase());
}

float ModulatorPanel::toCurveX (float shownX) const
{
    return curveFrom (shownX, shownPhase());
}

// Zero for a model that is not periodic, which makes shownFrom and curveFrom leave x unchanged.
float ModulatorPanel::shownPhase() const
{
    const auto* model = currentModel();
    return model != nullptr && model->isPeriodic() ? params::finiteOr (model->phaseOffset(), 0.0f) : 0.0f;
}

juce::Point<float> ModulatorPanel::pointAt (const CurveNode& node, const juce::Rectangle<float>& plot, float phase) const
{
    return { plot.getX() + plot.getWidth() * shownFrom (node.x, phase), levelY (node.level, plot) };
}

// Screen y grows downwards, so the level is subtracted from the centre. In a plot at y 0 with
// height 100, level 1 lands at 8, level 0.5 at 50 and level 0 at 92.
float ModulatorPanel::levelY (float level, const juce::Rectangle<float>& plot)
{
    return plot.getY() + plot.getHeight() * 0.5f - (2.0f * level - 1.0f) * levelSpan * plot.getHeight();
}

juce::Point<float> ModulatorPanel::nodeToPoint (const CurveNode& node) const
{
    return pointAt (node, plotArea(), shownPhase());
}

float ModulatorPanel::yForLevel (float level) const
{
    return levelY (level, plotArea());
}

// Inverse of levelY: with height 100, y 8 gives 42 / 84 + 0.5 = 1. Points in the margins clamp to
// level 0 or 1, and the divisor of at least 1 covers a collapsed plot.
float ModulatorPanel::levelAtY (float y) const
{
    const auto plot = plotArea();
    const float centre = plot.getY() + plot.getHeight() * 0.5f;
    return juce::jlimit (0.0f, 1.0f, (centre - y) / std::max (1.0f, 2.0f * levelSpan * plot.getHeight()) + 0.5f);
}

CurveNode ModulatorPanel::pointToNode (juce::Point<float> point, bool snap) const
{
    const auto plot = plotArea();
    // A plot of no width holds only its left edge.
    const float t = plot.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (point.x - plot.getX()) / plot.getWidth()) : 0.0f;
    CurveNode node;
    // The rotation is undone before snapping, so nodes snap to the curve's own grid whatever the
    // shown phase is.
    node.x = toCurveX (t);
    node.level = levelAtY (point.y);
    if (snap)
    {
        const float columns = (float) std::max (1, gridColumnsNow());
        const float rows = (float) std::max (1, gridRowsNow());
        // With 8 columns, x 0.30 becomes 2.4, rounds to 2 and lands at 0.25. As x is already in
        // 0..1, rounding cannot push it outside.
        node.x = std::round (node.x * columns) / columns;
        node.level = juce::jlimit (0.0f, 1.0f, std::round (node.level * rows) / rows);
    }
    node.curve = 0.0f;
    node.link = -1;
    return node;
}

int ModulatorPanel::gridColumnsNow() const
{
    const auto* model = currentModel();
    return model != nullptr ? model->gridColumns() : 8;
}

int ModulatorPanel::gridRowsNow() const
{
    const auto* model = currentModel();
    return model != nullptr ? model->gridRows() : 8;
}

juce::Point<float> ModulatorPanel::segmentHandlePoint (int i) const
{
    return handlePointOf (currentNodes(), i, plotArea(), shownPhase());
}

// Node i carries the curve of the segment that ends at it, so node 0 has no handle and an index
// out of range gives the origin.
juce::Point<float> ModulatorPanel::handlePointOf (const std::vector<CurveNode>& nodes, int i, const juce::Rectangle<float>& plot,
                                                  float phase) const
{
    if (i <= 0 || i >= (int) nodes.size())
        return {};
    const auto& a = nodes[(size_t) i - 1];
    const auto& b = nodes[(size_t) i];
    const float ya = levelY (a.level, plot), yb = levelY (b.level, plot);
    // The midpoint is taken in curve x and rotated afterwards, which keeps the handle on its
    // segment even when the segment wraps round the plot edge. Averaging the two shown positions
    // would put it on the wrong side. The height is the shaped fraction of the way from ya to yb.
    return { plot.getX() + plot.getWidth() * shownFrom ((a.x + b.x) * 0.5f, phase), ya + curves::shape (0.5f, b.curve) * (yb - ya) };
}

//==============================================================================
std::vector<CurveNode> ModulatorPanel::currentNodes() const
{
    // While a paint has set this list, callers share it and the model is not asked to build its
    // nodes again.
    if (nodesWhilePainting != nullptr)
        return *nodesWhilePainting;
    const auto* model = currentModel();
    return model != nullptr ? model->nodes() : std::vector<CurveNode> {};
}

// Stores the list first, so that the repaint and the readout that follow work from the new nodes.
void ModulatorPanel::commitNodes (const std::vector<CurveNode>& nodes)
{
    auto* model = currentModel();
    if (model == nullptr)
        return;
    model->setNodes (nodes);
    repaintCanvas();
    updateNodeReadout();
}

//==============================================================================
int ModulatorPanel::nodeNear (juce::Point<float> point) const
{
    const auto* model = currentModel();
    if (model == nullptr)
        return -1;
    const auto nodes = model->nodes();
    const auto plot = plotArea();
    const float phase = shownPhase();
    int best = -1;
    float bestDistance = nodeReach;
    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        // Fixed nodes are skipped, so they cannot hide a movable node lying close to them.
        if (! model->canMoveNode (i))
            continue;
        const float d = pointAt (nodes[(size_t) i], plot, phase).getDistanceFrom (point);
        // At equal distance the later node wins, so of two movable nodes stacked on one point the
        // one with the higher index is picked.
        if (d <= bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int ModulatorPanel::segmentAt (juce::Point<float> point) const
{
    const auto* model = currentModel();
    if (model == nullptr)
        return -1;
    const auto nodes = model->nodes();
    const auto plot = plotArea();
    if (nodes.size() < 2 || ! inside (plot, point))
        return -1;
    // The pointer is taken back to curve x, where the nodes can be compared in list order without
    // regard to the phase.
    const float cx = curveFrom (juce::jlimit (0.0f, 1.0f, (point.x - plot.getX()) / plot.getWidth()), shownPhase());
    for (int i = 1; i < (int) nodes.size(); ++i)
    {
        const auto& a = nodes[(size_t) i - 1];
        const auto& b = nodes[(size_t) i];
        if (! model->hasCurveHandle (i) || cx < a.x || cx > b.x)
            continue;
        // The floor prevents a division by zero on a vertical step, where f is then 0 and the
        // tested level is that of the step's first node.
        const float f = (cx - a.x) / std::max (b.x - a.x, 0.0001f);
        const float level = a.level + curves::shape (f, b.curve) * (b.level - a.level);
        // Only the vertical distance counts. A segment that fails here does not end the search,
        // since at a shared x the next one may still match.
        if (std::abs (levelY (level, plot) - point.y) <= segmentReach)
            return i;
    }
    return -1;
}

// Returns the node at the end of the decay stage, or -1 in loop mode. That -1 also disables the
// sustain handle, the sustain line and the sustain destination.
int ModulatorPanel::sustainNodeIndex() const
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return -1;
    constexpr int loopMode = 3;
    const float mode = parameterValue (state, juce::String (envelopeIdTable[model->envelopeIndex()][0]) + "-mode", 0.0f);
    // Splits the normalised mode into four equal bins: 0.70 gives 2 and 0.75 gives 3. A value of
    // 1.0 would give 4, so the result is capped at the last bin.
    if (std::min (loopMode, (int) std::floor (juce::jlimit (0.0f, 1.0f, mode) * 4.0f)) == loopMode)
        return -1;
    const auto display = model->displayNodes();
    const int node = display.marks[4];
    return node >= 0 && node < (int) display.nodes.size() ? node : -1;
}

bool ModulatorPanel::isOnSustainHandle (juce::Point<float> point) const
{
    const int s = sustainNodeIndex();
    const auto nodes = currentNodes();
    // The index comes from the model's display list but is used on currentNodes, which may be the
    // painting list, hence the bounds check.
    if (s < 0 || s >= (int) nodes.size() || ! inside (plotArea(), point))
        return false;
    return nodeToPoint (nodes[(size_t) s]).getDistanceFrom (point) <= targetReach;
}

bool ModulatorPanel::isOnSustainLine (juce::Point<float> point) const
{
    const int s = sustainNodeIndex();
    const auto nodes = currentNodes();
    if (s < 0 || s >= (int) nodes.size() || ! inside (plotArea(), point))
        return false;
    // The height is ignored, so the whole vertical strip through the sustain node counts as a hit.
    return std::abs (point.x - nodeToPoint (nodes[(size_t) s]).x) <= sustainLineReach;
}

// Accepts user nodes whether or not they have a link yet; linkNode can claim one later. The first
// node within reach in list order is returned, not the nearest.
int ModulatorPanel::linkedNodeAt (juce::Point<float> point) const
{
    const auto plot = plotArea();
    if (currentEnvelopeModel() == nullptr || ! inside (plot, point))
        return -1;
    const auto nodes = currentNodes();
    for (int i = 1; i < (int) nodes.size(); ++i)
        if (isUserNode (i) && pointAt (nodes[(size_t) i], plot, 0.0f).getDistanceFrom (point) <= targetReach)
            return i;
    return -1;
}

// Returns a target code: a positive number is the segment ending at that node, -100 or below
// stands for a node level, and sustainTarget for the sustain level. The order is the priority
// where targets overlap. The sustain line comes last because its strip spans the full plot height
// and would otherwise cover the segments crossing it.
int ModulatorPanel::modTargetAt (juce::Point<float> point) const
{
    if (isOnSustainHandle (point))
        return sustainTarget;
    if (const int node = linkedNodeAt (point); node >= 0)
        return nodeLevelTarget (node);
    if (const int segment = segmentAt (point); segment >= 1 && isModTarget (segment))
        return segment;
    if (isOnSustainLine (point))
        return sustainTarget;
    return noTarget;
}

void ModulatorPanel::addNodeAt (juce::Point<float> point, bool snap)
{
    auto* model = currentModel();
    if (model == nullptr)
        return;
    auto nodes = model->nodes();
    if ((int) nodes.size() >= maxCanvasNodes)
        return;
    const auto plot = plotArea();
    const float phase = shownPhase();
    // Unlike nodeNear, this also counts nodes that cannot be moved, so no node is added on top of
    // a fixed one.
    for (const auto& n : nodes)
        if (pointAt (n, plot, phase).getDistanceFrom (point) <= nodeReach)
            return;

    const auto node = pointToNode (point, snap);
    if (! std::isfinite (node.x) || ! std::isfinite (node.level) || ! model->canInsertAt (nodes, node.x))
        return;
    // An end carries one node, an inner x at most two (a vertical step).
    const bool atEnd = node.x <= 0.0f || node.x >= 1.0f;
    // Tested on the final x, because snapping can move a point that was clear of other nodes onto
    // an occupied column.
    if (countNodesAt (nodes, node.x, -1) >= (atEnd ? 1 : 2))
        return;

    // Finds the first node that is not left of the new one, which keeps the list sorted by x.
    // Among nodes at 0, 0.5 and 1, a new node at 0.5 gets index 1 and precedes the existing one.
    const auto at = std::find_if (nodes.begin(), nodes.end(), [&] (const CurveNode& n) { return ! (n.x < node.x); });
    const int index = (int) std::distance (nodes.begin(), at);
    nodes.insert (at, node);
    // Both indexes refer to the list after the insertion and are set before the commit triggers
    // the repaint and readout.
    addedNode = index;
    focusNode = index;
    commitNodes (nodes);
}

//==============================================================================
bool ModulatorPanel::isUserNode (int i) const
{
    // A user node is one that no stage mark points to. With marks 0, 1, 3, 4, 5, 6, node 2 is a
    // user node.
    const auto* model = currentEnvelopeModel();
    if (model == nullptr || i < 1)
        return false;
    const auto display = model->displayNodes();
    if (i >= (int) display.nodes.size())
        return false;
    return std::find (display.marks.begin(), display.marks.end(), i) == display.marks.end();
}

int ModulatorPanel::nodeLinkOf (int i) const
{
    const auto nodes = currentNodes();
    if (i < 0 || i >= (int) nodes.size())
        return -1;
    const int link = nodes[(size_t) i].link;
    return link >= 0 && link < nodeLinkCount ? link : -1;
}

// Slots 0, 1 and 2 are the attack, decay and release curves. Delay and hold have none, and a user
// node inside a stage gives -1 because stageOf does not find it among the marks.
int ModulatorPanel::stageCurveSlot (int i) const
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr || i <= 0 || ! model->hasCurveHandle (i))
        return -1;
    switch (model->stageOf (i))
    {
        case 2: return 0;
        case 4: return 1;
        case 5: return 2;
        default: return -1;
    }
}

bool ModulatorPanel::isModTarget (int i) const
{
    if (stageCurveSlot (i) >= 0)
        return true;
    const auto* model = currentModel();
    return model != nullptr && isUserNode (i) && model->hasCurveHandle (i);
}

juce::String ModulatorPanel::sustainDestinationId() const
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr || sustainNodeIndex() < 0)
        return {};
    // Column 2 is the sustain entry of the envelope's row; -1 there means no destination and
    // yields an empty id.
    const int destination = envelopeStageDestinations()[(size_t) model->envelopeIndex()][2];
    return destination >= 0 && destination < modulationDestinationCount ? juce::String (modulationDestinations[destination]) : juce::String();
}

juce::String ModulatorPanel::modTargetParameterId (int code) const
{
    if (code == sustainTarget)
        return sustainDestinationId();
    if (code <= -100)
    {
        // Decodes a node level target: -103 is node 3.
        const int link = nodeLinkOf (-code - 100);
        // Links count from 0 but the ids from 1, so link 0 gives "node1-level". A node without a
        // link has no id yet.
        return link >= 0 ? "node" + juce::String (link + 1) + "-level" : juce::String();
    }
    if (code < 1)
        return {};
    if (const int slot = stageCurveSlot (code); slot >= 0)
    {
        static const int firstStageCurve = modulationIndex ("modenv1-curve-attack", modulationDestinations);
        // Relies on the table holding three consecutive entries per envelope in slot order.
        // Envelope index 2 with the decay slot 1 is 7 entries after the first. The envelope model
        // is not null here, since stageCurveSlot returned a slot.
        const int destination = firstStageCurve + 3 * currentEnvelopeModel()->envelopeIndex() + slot;
        return firstStageCurve >= 0 && destination < modulationDestinationCount ? juce::String (modulationDestinations[destination]) : juce::String();
    }
    const auto* model = currentModel();
    if (model != nullptr && isUserNode (code) && model->hasCurveHandle (code))
        if (const int link = nodeLinkOf (code); link >= 0)
            return "node" + juce::String (link + 1) + "-curve";
    return {};
}

float ModulatorPanel::sustainValue() const
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, parameterValue (state, envelopeIdTable[model->envelopeIndex()][3], 1.0f));
}

float ModulatorPanel::modTargetValue (int code) const
{
    if (code == sustainTarget)
        return sustainValue();
    const auto nodes = currentNodes();
    if (code <= -100)
    {
        const int i = -code - 100;
        return i < (int) nodes.size() ? juce::jlimit (0.0f, 1.0f, params::finiteOr (nodes[(size_t) i].level, 0.0f)) : 0.0f;
    }
    // Maps a curve of -1..1 to 0..1, so -0.5 becomes 0.25 and a straight segment 0.5. It is read
    // from the node itself and therefore works before the node has a link.
    if (code >= 1 && isUserNode (code))
        return juce::jlimit (0.0f, 1.0f, params::finiteOr (nodes[(size_t) code].curve * 0.5f + 0.5f, 0.5f));
    const auto id = modTargetParameterId (code);
    if (id.isEmpty())
        return 0.5f;
    return juce::jlimit (0.0f, 1.0f, parameterValue (state, id, 0.5f));
}

float ModulatorPanel::modTargetLiveValue (int code) const
{
    const auto id = modTargetParameterId (code);
    if (id.isEmpty())
        return 0.5f;
    // The matrix supplies an offset that is added to the base value, and the sum is clamped: base
    // 0.9 with offset 0.3 shows 1.
    const float modulation = params::finiteOr (processor.matrix.getModulatedValue (id), 0.0f);
    return juce::jlimit (0.0f, 1.0f, modTargetValue (code) + modulation);
}

// The node whose height the target sets, or -1 for a segment target, which changes a curve and no
// level.
int ModulatorPanel::nodeTargetIndex (int code) const
{
    if (code == sustainTarget)
        return sustainNodeIndex();
    if (code <= -100)
    {
        const int i = -code - 100;
        return i < (int) currentNodes().size() ? i : -1;
    }
    return -1;
}

float ModulatorPanel::nodeTargetValue (int code) const
{
    // Sustain is read from its parameter and needs no node, so it has a value even when
    // sustainNodeIndex is -1.
    if (code == sustainTarget)
        return sustainValue();
    const int i = nodeTargetIndex (code);
    const auto nodes = currentNodes();
    if (i < 0 || i >= (int) nodes.size())
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, params::finiteOr (nodes[(size_t) i].level, 0.0f));
}

// Adds up the furthest reach of the routes on each side of the base. high only rises and low only
// falls, so the order of the routes does not matter.
ModulatorPanel::ModulationBand ModulatorPanel::modulationRange (const juce::String& destinationId, float base) const
{
    ModulationBand band { base, base };
    if (destinationId.isEmpty())
        return band;
    for (const auto& route : collectIncomingModRoutes (&processor, destinationId))
    {
        // The route's output range scales its amount: -0.5 over 0.2 to 0.8 gives -0.3. From base
        // 0.6 a bipolar source then covers 0.3 to 0.9, and another source 0.3 to 0.6.
        const float depth = route.amount * juce::jlimit (0.0f, 1.0f, route.max - route.min);
        const int source = modulationIndex (route.source, modulationSources);
        if (source >= 0 && processor.isModSourceBipolar (source))
        {
            band.high += std::abs (depth);
            band.low -= std::abs (depth);
        }
        else
        {
            band.high += std::max (depth, 0.0f);
            band.low += std::min (depth, 0.0f);
        }
    }
    // Clamped after the sum over the routes, so one that overshoots cannot alter what the others
    // contribute.
    band.low = juce::jlimit (0.0f, 1.0f, band.low);
    band.high = juce::jlimit (0.0f, 1.0f, band.high);
    return band;
}

// Gives a user node a link so that its level and curve have parameter ids. An existing link is
// reused, and -1 means that the node is not a user node or that no link is free.
int ModulatorPanel::linkNode (int i)
{
    if (! isUserNode (i))
        return -1;
    if (const int link = nodeLinkOf (i); link >= 0)
        return link;
    // Claimed only after the checks above, so a call that ends early does not take a link.
    const int link = processor.curveStore.claimFreeNodeLink();
    if (link < 0)
        return -1;
    auto nodes = currentNodes();
    nodes[(size_t) i].link = link;
    // nodes is a copy, so without this commit the claimed link would not reach the model.
    commitNodes (nodes);
    return link;
}

//==============================================================================
bool ModulatorPanel::isSnapOn() const
{
    const auto* p = currentPagePointer();
    // A page without a snap parameter snaps by default, whereas an id that the state cannot
    // resolve counts as off.
    if (p == nullptr || p->snapParameterId.isEmpty())
        return true;
    auto* parameter = state.getParameter (p->snapParameterId);
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

bool ModulatorPanel::snapActive (juce::ModifierKeys modifiers) const
{
    // Alt inverts the setting for as long as it is held: it turns snapping off when it is on, and
    // on when it is off.
    return isSnapOn() != modifiers.isAltDown();
}

void ModulatorPanel::zoomView (float factor)
{
    auto* model = currentModel();
    if (model == nullptr || ! model->hasTimeView())
        return;
    // The anchor 0.5 is the middle of the view. The selection is refreshed after the zoom because
    // the nodes' shown positions depend on the time window.
    model->zoomAround (factor, 0.5f);
    refreshSelection();
    repaintCanvas();
}
} // namespace brevalon
